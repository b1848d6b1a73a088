#include "JTCliInputProblem.h"

#include <QFile>

#include "ASLocalFile.h"

extern "C" {
#include <libavutil/error.h>
}

QString JTCliInputProblem(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("an empty name is no file");
    // Opening a FIFO waits for a writer, and a device may stream for ever:
    // what exists is looked at before it is opened.
    const QByteArray name = QFile::encodeName(path);
    if (ASLocalFile::isOtherThanFile(name.constData()))
        return QString::fromStdString(ASLocalFile::problem(name.constData()));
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
