/*
 * Hands out icons by name from one process-wide instance, building each from resource files on
 * first request and returning the cached copy after.
 */
#include "JTIconMgr.h"

#include <QFile>

JTIconMgr& JTIconMgr::instance()
{
    static JTIconMgr mgr;
    return mgr;
}

QIcon JTIconMgr::icon(const QString& name)
{
    auto found = m_icons.constFind(name);
    if (found != m_icons.constEnd())
        return *found;
    QIcon made;
    // A name with no files still caches an empty icon, so the file checks are not repeated.
    for (int scale = 1; scale <= 3; ++scale) {
        const QString file = QStringLiteral(":/sources/assert/%1@%2.png").arg(name).arg(scale);
        if (QFile::exists(file))
            made.addFile(file);
    }
    m_icons.insert(name, made);
    return made;
}

QIcon JTIconMgr::appIcon() const
{
    return QIcon(QStringLiteral(":/orvane/Orvane Video Converter/orvaneJT.png"));
}
