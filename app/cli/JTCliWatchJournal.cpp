/*
 * Keeps, for each watched input path, whether it was converted and how often it failed, backed by
 * an append-only JSON-lines file in the output folder. load replays that file through apply into
 * m_states and m_outputs. decide reads only that in-memory state. recordDone and recordFailed
 * append one line through record, and only after the write and flush succeed do they feed the same
 * apply, so memory matches the file. m_needsBreak carries from load to the first append the fact
 * that the file ended mid-line.
 */
#include "JTCliWatchJournal.h"

#include "JTCliJsonLine.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kDone = QStringLiteral("done");
const QString kFailed = QStringLiteral("failed");

} // namespace

// The folder is made absolute against the current directory at construction, so later directory
// changes do not move the journal.
JTCliWatchJournal::JTCliWatchJournal(const QString& folder)
    : m_path(QDir(QFileInfo(folder).absoluteFilePath()).filePath(QLatin1String(kFileName)))
{
}

bool JTCliWatchJournal::load(QString* problem)
{
    QFile file(m_path);
    // A missing file counts as an empty journal: there is no state, the call succeeds, and
    // m_needsBreak stays false.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("cannot read %1: %2").arg(QDir::toNativeSeparators(m_path), file.errorString());
        return false;
    }
    const QByteArray text = file.readAll();
    // A crash that leaves a fragment such as {"input":"/a with no final newline sets this, so the
    // next append starts on a fresh line instead of joining the fragment.
    m_needsBreak = !text.isEmpty() && !text.endsWith('\n');
    for (const QByteArray& line : text.split('\n')) {
        // A truncated or unparseable line gives an empty object, so input is empty and the line is
        // skipped below. The empty piece after the last newline is skipped the same way.
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        const QString input = entry.value(QLatin1String("input")).toString();
        const QString status = entry.value(QLatin1String("status")).toString();
        if (input.isEmpty() || (status != kDone && status != kFailed))
            continue;
        Signature seen;
        // A missing field reads as -1, the same as a default Signature.
        seen.size = entry.value(QLatin1String("size")).toInteger(-1);
        seen.modified = entry.value(QLatin1String("modified")).toInteger(-1);
        // Lines are replayed in file order, so failures add up: two failed lines for one input
        // give failures == 2.
        apply(input, seen, status == kDone, entry.value(QLatin1String("output")).toString());
    }
    return true;
}

// Done wins over any failure count. After one failure, the file is converted again only if its
// size or time differs from the failed one: failed at 1024 bytes and still 1024 with the same time
// gives WaitForChange; 2048 bytes gives Convert.
JTCliWatchJournal::Decision JTCliWatchJournal::decide(const QString& input, const Signature& now) const
{
    const auto it = m_states.constFind(input);
    if (it == m_states.constEnd())
        return Decision::Convert;
    if (it->done)
        return Decision::Done;
    if (it->failures >= 2)
        return Decision::GivenUp;
    return it->failedAs == now ? Decision::WaitForChange : Decision::Convert;
}

bool JTCliWatchJournal::isOutput(const QString& path) const
{
    // This is an exact string match with no path normalization.
    return m_outputs.contains(path);
}

bool JTCliWatchJournal::recordDone(const QString& input, const Signature& seen, const QString& output,
                                   QString* problem)
{
    return record(input, seen, true, output, problem);
}

bool JTCliWatchJournal::recordFailed(const QString& input, const Signature& seen, const QString& reason,
                                     QString* problem)
{
    return record(input, seen, false, reason, problem);
}

bool JTCliWatchJournal::record(const QString& input, const Signature& seen, bool done,
                               const QString& outputOrReason, QString* problem)
{
    JTCliJsonLine line;
    line.add(QStringLiteral("input"), input);
    line.add(QStringLiteral("size"), static_cast<qint64>(seen.size));
    line.add(QStringLiteral("modified"), static_cast<qint64>(seen.modified));
    line.add(QStringLiteral("status"), done ? kDone : kFailed);
    // Only one of output and reason carries text; the other is written as null.
    line.addOrNull(QStringLiteral("output"), done ? outputOrReason : QString());
    line.addOrNull(QStringLiteral("reason"), done ? QString() : outputOrReason);
    line.add(QStringLiteral("time"), QDateTime::currentDateTime().toString(Qt::ISODate));
    QByteArray bytes = (line.text() + QLatin1Char('\n')).toUtf8();
    if (m_needsBreak)
        bytes.prepend('\n');
    QFile file(m_path);
    // The file is opened for each record. A failed open, a short write or a failed flush leaves
    // the in-memory state untouched, so decide still treats the input as unrecorded.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size() || !file.flush()) {
        *problem = QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(m_path), file.errorString());
        return false;
    }
    // This is cleared only after a successful write, so a failed attempt still prepends the break
    // next time.
    m_needsBreak = false;
    apply(input, seen, done, done ? outputOrReason : QString());
    return true;
}

void JTCliWatchJournal::apply(const QString& input, const Signature& seen, bool done, const QString& output)
{
    // operator[] creates a default State for an input seen for the first time.
    State& state = m_states[input];
    if (done) {
        state.done = true;
        // An empty output is not registered, so isOutput never matches an empty path.
        if (!output.isEmpty())
            m_outputs.insert(output);
        return;
    }
    ++state.failures;
    // Only the latest failure's signature is kept for the change test in decide.
    state.failedAs = seen;
}

JTCliWatchJournal::Signature JTCliWatchJournal::signatureOf(const QString& path)
{
    const QFileInfo info(path);
    Signature signature;
    // A missing file keeps size and modified at -1.
    if (info.exists()) {
        signature.size = info.size();
        signature.modified = info.lastModified().toMSecsSinceEpoch();
    }
    return signature;
}
