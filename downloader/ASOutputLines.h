#pragma once

#include "ASDownloaderGlobal.h"

#include <QByteArray>

// Cuts the bytes of a tool's output stream into lines that end at "\n" or
// "\r", keeping at most maxLineBytes of each line and dropping the rest of a
// longer one, so that a tool that prints without a line end cannot fill the
// memory. The kept part of an over-long line still ends with its terminator.
//
//   ASOutputLines lines;
//   parse(lines.append(process.readAllStandardOutput()));  // complete lines
//   parse(lines.finish());                                  // at the end
class LINTROW_EXPORT ASOutputLines {
public:
    static constexpr qsizetype kDefaultMaxLineBytes = 64 * 1024;

    explicit ASOutputLines(qsizetype maxLineBytes = kDefaultMaxLineBytes);

    // The lines that `bytes` completes, terminators kept; empty when none.
    QByteArray append(const QByteArray& bytes);
    // The unfinished last line (without a terminator), then starts afresh.
    QByteArray finish();
    // Whether some line was cut since construction.
    bool wasCut() const { return m_cut; }

private:
    qsizetype m_maxLineBytes;
    QByteArray m_partial;
    bool m_dropping = false;
    bool m_cut = false;
};
