#pragma once

#include "ASDownloaderGlobal.h"

#include <QString>

// Whether downloads can be saved into a folder, asked before a download
// starts instead of found out after it: the folder exists or can be made, a
// file can be created and written in it, and it has room for what is
// expected. Any thread.
class LINTROW_EXPORT ASSaveFolder {
public:
    ASSaveFolder() = delete;

    // Empty when `folder` (made when missing) can take a file of about
    // `expectedBytes` (0 when unknown); otherwise "cannot save into FOLDER: "
    // and why, in the system's words where it gives them ("Read-only file
    // system", "No space left on device").
    static QString problem(const QString& folder, quint64 expectedBytes = 0);
};
