#pragma once

#include "ASDownloaderGlobal.h"

#include <QString>

// Whether a file the download tool left is the media it promised. Only the
// first bytes are read: a container's signature where the extension names a
// known container, and for any extension "not a web page or other text"
// (a server's error page saved under a video's name is the usual failure).
class LINTROW_EXPORT ASDownloadedFile {
public:
    ASDownloadedFile() = delete;

    // Empty when `path` holds media of `extension` ("mp4", "webm" ...); else
    // one sentence on what is wrong with it.
    static QString problem(const QString& path, const QString& extension);
};
