#pragma once

#include <QSet>
#include <QString>

// The name the program gives a converted file: `base` (an input's file name
// with its extension, or a DVD title's name) with the characters a file name
// cannot hold removed, a dot and the preset's extension; the time when
// nothing is left of the base; a base too long for a file name is cut, the
// extension kept. Any existing entry (a dangling link too) counts as taken:
// "clip.mp4 1.mkv", "clip.mp4 2.mkv" ... are tried in turn, as are names
// already given to another job of this run (`taken`, which gets the result).
QString JTCliOutputPath(const QString& folder, QString base, const QString& extension, QSet<QString>* taken);
