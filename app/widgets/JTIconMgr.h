#pragma once

#include <QHash>
#include <QIcon>

// Icons by name from the program's resources, made once and cached.
// GUI thread only.
class JTIconMgr {
public:
    static JTIconMgr& instance();
    // Every scale of ":/sources/assert/<name>@1.png", "@2", "@3" that exists,
    // so Qt picks the best one for the screen.
    QIcon icon(const QString& name);
    QIcon appIcon() const;

private:
    JTIconMgr() = default;
    QHash<QString, QIcon> m_icons;
};
