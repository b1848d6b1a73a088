#include "ASPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#ifdef _WIN32
#include <windows.h>
#endif

QString ASPlatform::executableName(const QString& baseName)
{
#ifdef _WIN32
    return baseName.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) ? baseName : baseName + QLatin1String(".exe");
#else
    return baseName;
#endif
}

QString ASPlatform::programDirectory()
{
    if (!QCoreApplication::instance())
        return QString();
    return QCoreApplication::applicationDirPath();
}

QString ASPlatform::findTool(const QString& baseName)
{
    const QString name = executableName(baseName);
    const QString ownFolder = programDirectory();
    if (!ownFolder.isEmpty()) {
        const QFileInfo local(QDir(ownFolder).filePath(name));
        if (local.isFile() && local.isExecutable())
            return local.absoluteFilePath();
    }
    return QStandardPaths::findExecutable(name);
}

bool ASPlatform::showInFileManager(const QString& path)
{
    const QFileInfo info(path);
#ifdef _WIN32
    return QProcess::startDetached(QStringLiteral("explorer"),
                                   {QStringLiteral("/select,") + QDir::toNativeSeparators(info.absoluteFilePath())});
#else
    // There is no portable "select this file": show the folder that holds it.
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    return QProcess::startDetached(QStringLiteral("xdg-open"), {QUrl::fromLocalFile(folder).toString()});
#endif
}

void ASPlatform::debuggerOutput(const QString& line)
{
#ifdef _WIN32
    OutputDebugStringW(reinterpret_cast<const wchar_t*>((line + QLatin1Char('\n')).utf16()));
#else
    Q_UNUSED(line);
#endif
}
