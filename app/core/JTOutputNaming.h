#pragma once

#include <QSet>
#include <QString>

// How the product names what it writes, the same in the program and in
// quenra-cli: an input's file name (extension kept), a DVD title's name, or
// "Merged" and the time, then a dot and the preset's extension.
class JTOutputNaming {
public:
    // "-ddMMyyyy-hhmmss-ap" of the current local time ("am"/"pm" in any
    // language).
    static QString timeSuffix();
    // `name` with the characters a file name cannot hold removed (those of
    // "[/:*?<>]" and control characters) and without leading dots, which
    // would hide the file; the time suffix when nothing is left.
    static QString baseName(const QString& name);
    // The name a DVD title's output gets: "VOLUME - title 3", or "title 3"
    // for a disc without a name. `number` counts from 1, as titles are
    // listed.
    static QString dvdTitleName(const QString& volume, int number);
    // The path for `name` in `folder` (made absolute, which also keeps FFmpeg
    // from reading a name as a protocol): folder/base.ext, or when any entry
    // has that name (a dangling link too), or this run already handed it
    // out (`taken`, may be null, gets the result), "base 1.ext",
    // "base 2.ext" ...; a base too long for a file name is cut, the extension
    // kept. Only a prediction: ASOutputFile gives the finished file its name
    // without ever replacing one.
    static QString outputPath(const QString& folder, const QString& name, const QString& extension,
                              QSet<QString>* taken = nullptr);
    // folder/base.ext, the name an output gets when nothing is in its way
    // (whether it exists says whether a conversion was done before).
    static QString firstPath(const QString& folder, const QString& name, const QString& extension);
};
