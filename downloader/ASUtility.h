#pragma once

#include "ASDownloaderGlobal.h"

#include <QByteArray>
#include <QString>

// Small text and path helpers of the downloader; static only.
class LINTROW_EXPORT ASUtility {
public:
    ASUtility() = delete;

    // The platform's writable temporary folder.
    static QString cachePath();
    // Trimmed, with every inner run of white space made one blank.
    static QString removeWhiteSpace(const QString& text);
    // Decodes the tool's output as UTF-8; when that finds invalid sequences,
    // sets usedFallback to 1 and decodes the bytes as GBK instead (the tool
    // prints in the system code page on Chinese Windows), else sets it to 0.
    static QString toUnicode(const QByteArray& bytes, int& usedFallback);
    // The text up to its last "."; the whole text when there is none.
    static QString withoutExtension(const QString& text);

    // Whether `name` can be the name of a file in a folder on any system:
    // one path component (no "/" or "\\", not "." or ".."), not hidden
    // (no leading "."), no control characters and none of : * ? " < > |,
    // which the tool itself never leaves in a name it makes.
    static bool isPlainFileName(const QString& name);
    // Whether `extension` (without its dot, any letter case) is one the
    // tool gives audio and video files ("mp4", "webm", "m4a" ...).
    static bool isMediaExtension(const QString& extension);
};
