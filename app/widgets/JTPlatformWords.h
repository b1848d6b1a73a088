#pragma once

#include <QCoreApplication>
#include <QString>

// Words that name the desktop's own parts: Windows calls its file manager
// Explorer, the Linux desktops call it the folder.
class JTPlatformWords {
    Q_DECLARE_TR_FUNCTIONS(JTPlatformWords)
public:
    // "Show in Folder" ("Show in Explorer" on Windows).
    static QString showInFolder()
    {
#ifdef _WIN32
        return tr("Show in Explorer");
#else
        return tr("Show in Folder");
#endif
    }
    static QString showScreenshots()
    {
#ifdef _WIN32
        return tr("Show Screenshot in Explorer");
#else
        return tr("Show Screenshots in Folder");
#endif
    }
    static QString showLog()
    {
#ifdef _WIN32
        return tr("Show Log in Explorer");
#else
        return tr("Show Log in Folder");
#endif
    }
};
