#pragma once

#include <QString>

class JTDVDPath {
public:
    // Whether a dropped or given path is a DVD: an ISO image (any case), a
    // path with "VIDEO_TS" in it, a folder holding "VIDEO_TS", or a disc
    // drive's device (a block device such as /dev/sr0).
    static bool isDVDPath(const QString& path);
};
