#pragma once

#include <QString>

class JTDVDPath {
public:
    // Whether a dropped or given path is a DVD: an ISO image (any case), a
    // path with "VIDEO_TS" in it, or a folder holding "VIDEO_TS".
    static bool isDVDPath(const QString& path);
};
