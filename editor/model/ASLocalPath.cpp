/*
 * Turns a name into an absolute local path, or refuses it with a reason, and prefixes accepted
 * paths with the file protocol for FFmpeg.
 */
#include "ASLocalPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ASLocalFile.h"

QString ASLocalPath::resolve(const QString& name, QString* problem)
{
    QString why;
    QString path;
    if (name.isEmpty()) {
        why = QStringLiteral("an empty name is no file");
    } else {
        // A relative name is taken from the current folder and any "." or ".." parts are removed.
        // ASLocalFile then checks the 8-bit encoded path, and an empty answer means the file is
        // accepted.
        path = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(name).absoluteFilePath()));
        why = QString::fromStdString(ASLocalFile::problem(QFile::encodeName(path).constData()));
    }
    if (why.isEmpty())
        return path;
    if (problem)
        *problem = why;
    return QString();
}

QString ASLocalPath::ffmpegName(const QString& path)
{
    return QStringLiteral("file:") + path;
}
