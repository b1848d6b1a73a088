/*
 * Judges a path a DVD by an iso suffix in any case, by "VIDEO_TS" anywhere in it, or by a VIDEO_TS
 * entry inside it.
 */
#include "JTDVDPath.h"

#include <QFileInfo>

bool JTDVDPath::isDVDPath(const QString& path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot >= 1 ? path.mid(dot + 1) : QString();
    if (suffix.toLower() == QLatin1String("iso"))
        return true;
    if (path.contains(QLatin1String("VIDEO_TS")))
        return true;
    return QFileInfo::exists(path + QStringLiteral("/VIDEO_TS"));
}
