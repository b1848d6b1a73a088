/*
 * Decides whether a path is a DVD. Cheap text checks on its suffix and name come first, then the
 * file system: a VIDEO_TS child, or a block device on systems other than Windows.
 */
#include "JTDVDPath.h"

#include <QFile>
#include <QFileInfo>

#ifndef _WIN32
#include <sys/stat.h>
#endif

bool JTDVDPath::isDVDPath(const QString& path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot >= 1 ? path.mid(dot + 1) : QString();
    if (suffix.toLower() == QLatin1String("iso"))
        return true;
    if (path.contains(QLatin1String("VIDEO_TS")))
        return true;
    if (QFileInfo::exists(path + QStringLiteral("/VIDEO_TS")))
        return true;
#ifndef _WIN32
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISBLK(info.st_mode))
        return true;
#endif
    return false;
}
