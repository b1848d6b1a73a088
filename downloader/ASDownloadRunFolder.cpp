/*
 * Names each run's temporary folder after this program's process id, so stale folders can be told
 * apart later. The constructor lets QTemporaryDir make and own "download-<pid>-XXXXXX", bytes sums
 * the files inside it, and removeStale deletes sibling folders whose process has ended.
 */
#include "ASDownloadRunFolder.h"

#include "ASPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const char kPrefix[] = "download-";

} // namespace

ASDownloadRunFolder::ASDownloadRunFolder(const QString& cacheFolder)
    : m_dir(QDir(cacheFolder).filePath(QLatin1String(kPrefix) + QString::number(QCoreApplication::applicationPid())
                                       + QStringLiteral("-XXXXXX")))
{
}

qint64 ASDownloadRunFolder::bytes() const
{
    qint64 total = 0;
    // Symbolic links are skipped, so a link to a large file elsewhere adds nothing. Hidden files
    // still count.
    QDirIterator files(m_dir.path(), QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        total += files.fileInfo().size();
    }
    return total;
}

void ASDownloadRunFolder::removeStale(const QString& cacheFolder)
{
    // Only names of exactly this shape match. For example, "download-4321-a1B2c3" gives owner
    // 4321, while "download-4321" or a longer suffix is left alone.
    static const QRegularExpression runName(QLatin1Char('^') + QLatin1String(kPrefix) + QStringLiteral("(\\d+)-[^/]{6}$"));
    const QDir folder(cacheFolder);
    for (const QString& entry : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QRegularExpressionMatch match = runName.match(entry);
        if (!match.hasMatch())
            continue;
        const qint64 owner = match.captured(1).toLongLong();
        // Our own program's other runs are alive however they look.
        if (owner == QCoreApplication::applicationPid() || ASPlatform::isProcessRunning(owner))
            continue;
        // The whole tree goes, partial downloads included.
        QDir(folder.filePath(entry)).removeRecursively();
    }
}
