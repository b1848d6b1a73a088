#include "JTCliInputProblem.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavutil/error.h>
}

QString JTCliInputProblem(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("an empty name is no file");
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("is a folder, not a file");
    // Opening a FIFO would wait for a writer, and a device or socket never
    // ends: they are refused before any open.
    if (info.exists() && !info.isFile())
        return QStringLiteral("is not a regular file");
    // Opening says why in the system's words: missing, too long, no access.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    return QString();
}

QString JTCliOpenProblem(int error)
{
    if (error >= 0)
        return QStringLiteral("no stream the engine can decode");
    char text[64] = {};
    av_strerror(error, text, sizeof text);
    return QStringLiteral("not a media file the engine can read (%1)").arg(QString::fromUtf8(text));
}
