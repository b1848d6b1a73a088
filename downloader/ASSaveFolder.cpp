#include "ASSaveFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>
#include <QTemporaryFile>

namespace {

// Written and removed again: a full disk refuses this much, and the first
// bytes of a download would fail the same way.
const qint64 kProbeBytes = 64 * 1024;

// Empty when a file can be written in the existing folder `folder`; else the
// system's reason.
QString writeProblem(const QString& folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".quenra-write-check-XXXXXX")));
    if (!probe.open())
        return probe.errorString();
    const QByteArray block(kProbeBytes, '\0');
    if (probe.write(block) != block.size() || !probe.flush())
        return probe.errorString();
    return QString();
}

// The nearest folder above `path` that exists, where a missing folder
// would have to be made.
QString existingAncestor(const QString& path)
{
    QString folder = QFileInfo(path).absoluteFilePath();
    while (!QFileInfo(folder).isDir() && !QDir(folder).isRoot())
        folder = QFileInfo(folder).absolutePath();
    return folder;
}

QString size(quint64 bytes)
{
    return QLocale::c().formattedDataSize(qint64(bytes));
}

} // namespace

QString ASSaveFolder::problem(const QString& folder, quint64 expectedBytes)
{
    auto cannot = [&folder](const QString& why) {
        return QStringLiteral("cannot save into %1: %2").arg(QDir::toNativeSeparators(folder), why);
    };
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return cannot(QStringLiteral("it is a file, not a folder"));
    if (!info.exists() && !QDir().mkpath(folder)) {
        const QString why = writeProblem(existingAncestor(folder));
        return cannot(why.isEmpty() ? QStringLiteral("the folder cannot be made") : why);
    }
    const QString why = writeProblem(folder);
    if (!why.isEmpty())
        return cannot(why);
    const qint64 available = QStorageInfo(folder).bytesAvailable();
    if (expectedBytes > 0 && available >= 0 && quint64(available) < expectedBytes)
        return cannot(QStringLiteral("%1 free, the video needs about %2").arg(size(quint64(available)), size(expectedBytes)));
    return QString();
}
