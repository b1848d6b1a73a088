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
    // The freedesktop file-manager interface selects the file where a file
    // manager offers it; otherwise the folder that holds it is opened.
    if (info.exists() && !info.isDir()) {
        const QString dbusSend = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
        if (!dbusSend.isEmpty()) {
            QProcess call;
            call.start(dbusSend, {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                  QStringLiteral("--reply-timeout=2000"),
                                  QStringLiteral("--dest=org.freedesktop.FileManager1"),
                                  QStringLiteral("--type=method_call"), QStringLiteral("/org/freedesktop/FileManager1"),
                                  QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
                                  QStringLiteral("array:string:") + QUrl::fromLocalFile(info.absoluteFilePath()).toString(),
                                  QStringLiteral("string:")});
            if (call.waitForFinished(2500) && call.exitStatus() == QProcess::NormalExit && call.exitCode() == 0)
                return true;
            call.kill();
            call.waitForFinished(500);
        }
    }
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
