/*
 * Turns convert's arguments into inputs with output folders. A folder argument is scanned by
 * JTFolderScan, whose callbacks add media files, report DVDs as skipped jobs and throttle a
 * counting status line; a summary line follows each folder.
 */
#include "JTCliFolderInputs.h"

#include "JTCliProgress.h"
#include "JTFolderScan.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

// How often the counting line on a terminal is redrawn.
constexpr qint64 kStatusEveryMs = 100;

// Paths in messages use the platform's separators, so a/b reads a\b on Windows.
QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

JTCliFolderInputs::JTCliFolderInputs(JTCliProgress* progress)
    : m_progress(progress)
{
}

std::vector<JTCliFolderInputs::Input> JTCliFolderInputs::expand(const QStringList& arguments, bool recursive,
                                                                const QString& outputRoot)
{
    std::vector<Input> inputs;
    // Arguments keep their order, and a folder's files take its place in the list. Anything that
    // is not an existing folder, including a missing file or an empty argument, stays as one input
    // for later checks.
    for (const QString& argument : arguments) {
        if (QFileInfo(argument).isDir() && !argument.isEmpty())
            lookThrough(argument, recursive, outputRoot, &inputs);
        else
            inputs.push_back({ argument, outputRoot });
    }
    return inputs;
}

void JTCliFolderInputs::lookThrough(const QString& folder, bool recursive, const QString& outputRoot,
                                    std::vector<Input>* inputs)
{
    JTFolderScan scan(folder, recursive);
    scan.exclude(outputRoot);
    // The size before the scan lets the summary count only this folder's files: 40 before and 52
    // after gives 12.
    const size_t before = inputs->size();
    scan.onFile = [&](const JTFolderScan::Entry& entry) {
        inputs->push_back({ entry.path, entry.outputFolder(outputRoot) });
    };
    scan.onDvd = [this](const QString& dvd) {
        const QString why = QStringLiteral("a DVD; \"quenra-cli dvd convert %1\" converts its titles").arg(shown(dvd));
        // The counting line is cleared first so that the DVD's job line is not drawn over it.
        m_progress->status(QString());
        const int line = m_progress->addJob(shown(dvd));
        m_progress->setInput(line, shown(dvd));
        m_progress->finish(line, JTCliProgress::Outcome::Skipped, why);
    };
    QElapsedTimer sinceStatus;
    sinceStatus.start();
    scan.onProgress = [&](int looked, int media) {
        // Redraws at most every 100 ms, so a scan that reports each file does not flood the
        // terminal.
        if (sinceStatus.elapsed() < kStatusEveryMs)
            return;
        sinceStatus.restart();
        m_progress->status(QStringLiteral("Looking through %1: %2 files, %3 media").arg(shown(folder)).arg(looked).arg(media));
    };
    scan.scan();
    // Clears the counting line before the summary message.
    m_progress->status(QString());
    QString line = QStringLiteral("%1: %2 media file(s)").arg(shown(folder)).arg(inputs->size() - before);
    if (scan.skippedCount() > 0)
        line += QStringLiteral(", %1 other file(s) skipped (not media)").arg(scan.skippedCount());
    m_progress->message(line);
}
