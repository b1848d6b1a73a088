/*
 * Runs the download tool as a child process and turns its two streams into state. Standard output
 * is cut into lines and either passed to a handler or kept. Error output is scanned for the last
 * error, login and plain lines. The finished signal records how the run ended. start must come
 * before waitAll, which spins this thread's event loop so the process signals arrive; stop and the
 * destructor end the tool together with its children.
 */
#include "ASToolRun.h"

#include "ASDownloaderLog.h"
#include "ASPlatform.h"
#include "ASUtility.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace {

// How often waitAll's timer wakes the loop to ask its check.
const int kCheckIntervalMs = 100;
// A tool asked to stop gets this long before it is killed.
const int kStopGraceMs = 2000;

// Trimmed, so lines of only spaces or terminators come out empty and are skipped by the caller.
QString decodedLine(const QByteArray& line)
{
    int usedFallback = 0;
    return ASUtility::toUnicode(line, usedFallback).trimmed();
}

// The port is added only when the URL names one: a host h with port 8080 gives "h:8080". A URL
// without a host gives "the server".
QString serverOf(const QString& url)
{
    const QUrl parsed(url);
    if (parsed.host().isEmpty())
        return QStringLiteral("the server");
    return parsed.port() < 0 ? parsed.host() : QStringLiteral("%1:%2").arg(parsed.host()).arg(parsed.port());
}

} // namespace

ASToolRun::ASToolRun(const QString& program, const QStringList& arguments, QObject* parent)
    : QObject(parent)
    , m_program(program)
    , m_arguments(arguments)
{
    // These slots run only while this thread processes events, which is waitAll's job.
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &ASToolRun::readOutput);
    connect(&m_process, &QProcess::readyReadStandardError, this, &ASToolRun::readErrorOutput);
    connect(&m_process, &QProcess::finished, this, &ASToolRun::onFinished);
}

ASToolRun::~ASToolRun()
{
    stop(Ending::Stopped);
}

void ASToolRun::setOutputHandler(std::function<void(const QByteArray&)> handler)
{
    m_handler = std::move(handler);
}

bool ASToolRun::start(int startWaitMs)
{
    // Starting the clock here lets idleMs count from the start even before the tool writes
    // anything.
    m_activity.start();
    // yt-dlp runs ffmpeg for merges; a stop must reach that too, and
    // neither may outlive us.
    ASPlatform::makeChildTool(m_process);
    m_process.start(m_program, m_arguments, QIODevice::ReadWrite);
    // A failed start is killed and reaped so that no half-started process stays behind. The ending
    // leaves Running, so waitAll will not wait on it.
    if (!m_process.waitForStarted(startWaitMs)) {
        m_startError = m_process.errorString();
        qCDebug(lcLintrow).noquote() << "cannot start" << m_program << ":" << m_startError;
        m_process.kill();
        m_process.waitForFinished();
        m_ending = Ending::FailedToStart;
        return false;
    }
    // A tool that reads its input then gets end of file instead of waiting.
    m_process.closeWriteChannel();
    return true;
}

void ASToolRun::stop(Ending why)
{
    // Repeated calls, and the destructor after a normal end, do nothing. Setting m_ending before
    // waiting matters: onFinished can run during waitForFinished and keeps an ending other than
    // Running.
    if (m_ending != Ending::Running || m_process.state() == QProcess::NotRunning)
        return;
    m_ending = why;
    // Read before the process ends, since the id is no longer available afterwards.
    const qint64 leader = m_process.processId();
    // false asks the group to end; when the group cannot be reached, only the tool itself is
    // asked.
    if (!ASPlatform::endProcessGroup(leader, false))
        m_process.terminate();
    // After the grace period the group, or else the tool, is killed and then waited for without
    // limit.
    if (!m_process.waitForFinished(kStopGraceMs)) {
        if (!ASPlatform::endProcessGroup(leader, true))
            m_process.kill();
        m_process.waitForFinished();
    }
    // A program the tool started may ignore the request and outlive it.
    ASPlatform::endProcessGroup(leader, true);
}

void ASToolRun::readOutput()
{
    const QByteArray bytes = m_process.readAllStandardOutput();
    // Empty reads do not count as activity.
    if (bytes.isEmpty())
        return;
    m_activity.start();
    deliver(m_outputLines.append(bytes));
}

void ASToolRun::readErrorOutput()
{
    const QByteArray bytes = m_process.readAllStandardError();
    if (bytes.isEmpty())
        return;
    m_activity.start();
    noteErrorLines(m_errorLines.append(bytes));
}

void ASToolRun::noteErrorLines(const QByteArray& lines)
{
    for (const QByteArray& raw : lines.split('\n')) {
        const QString line = decodedLine(raw);
        if (line.isEmpty())
            continue;
        qCDebug(lcLintrow).noquote() << "tool error output: " + line;
        // Every non-empty line updates the last output line; "ERROR:" and "--username" lines also
        // update their own fields, so the last output line can be newer than the last error line.
        m_lastErrorOutputLine = line;
        if (line.startsWith(QLatin1String("ERROR:")))
            m_lastErrorLine = line;
        if (line.contains(QLatin1String("--username")))
            m_loginLine = line;
    }
}

void ASToolRun::deliver(const QByteArray& lines)
{
    if (lines.isEmpty())
        return;
    // With a handler nothing is kept, so output() stays empty.
    if (m_handler) {
        m_handler(lines);
        return;
    }
    // Nothing the tool answers a query with comes near the limit; a tool
    // that runs wild keeps its first part only.
    if (m_output.size() < m_outputLimit)
        m_output.append(lines.left(m_outputLimit - m_output.size()));
}

void ASToolRun::onFinished(int exitCode, QProcess::ExitStatus status)
{
    // Bytes still buffered are read first; only then are the unfinished last lines flushed.
    // Flushing first would cut them off from their start.
    readOutput();
    readErrorOutput();
    deliver(m_outputLines.finish());
    noteErrorLines(m_errorLines.finish());
    m_exitCode = exitCode;
    // An ending set by stop, such as TimedOut or Stopped, is kept.
    if (m_ending == Ending::Running)
        m_ending = status == QProcess::NormalExit ? Ending::Exited : Ending::Crashed;
}

QString ASToolRun::failureReason() const
{
    const QString tool = QStringLiteral("yt-dlp");
    switch (m_ending) {
    case Ending::FailedToStart:
        return QStringLiteral("%1 could not be started (%2)").arg(tool, m_startError);
    case Ending::Crashed:
        return QStringLiteral("%1 was killed by signal %2").arg(tool).arg(m_exitCode);
    // Exit status 0 is success. Otherwise the last "ERROR:" line is preferred, then the last error
    // output line with the status, then the status alone.
    case Ending::Exited:
        if (m_exitCode == 0)
            return QString();
        if (!m_lastErrorLine.isEmpty())
            return m_lastErrorLine;
        return m_lastErrorOutputLine.isEmpty()
            ? QStringLiteral("%1 ended with exit status %2").arg(tool).arg(m_exitCode)
            : QStringLiteral("%1 ended with exit status %2: %3").arg(tool).arg(m_exitCode).arg(m_lastErrorOutputLine);
    // Running, TimedOut and Stopped give an empty reason.
    default:
        return QString();
    }
}

void ASToolRun::waitAll(const QList<ASToolRun*>& runs, const std::function<Ending()>& check)
{
    auto anyRunning = [&runs] {
        for (const ASToolRun* run : runs) {
            if (run->isRunning())
                return true;
        }
        return false;
    };
    // Wakes the wait below even when no tool says anything.
    QTimer tick;
    // The timer's events make the wait below return every 100 ms, so the check runs even while the
    // tools are silent.
    tick.start(kCheckIntervalMs);
    while (anyRunning()) {
        const Ending verdict = check();
        // The same verdict stops every run; runs that have already ended ignore it.
        if (verdict != Ending::Running) {
            for (ASToolRun* run : runs)
                run->stop(verdict);
            return;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

QString ASToolRun::plainError(const QString& line, const QString& url)
{
    // "ERROR: x: HTTP Error 404: Not Found (caused by <E>); please report this issue ..." is cut
    // at the plea, then at " (caused by ". That leaves "ERROR: x: HTTP Error 404: Not Found",
    // which becomes "host answered HTTP error 404 (Not Found)".
    QString text = line.trimmed();
    const qsizetype plea = text.indexOf(QLatin1String("please report this issue"), 0, Qt::CaseInsensitive);
    if (plea >= 0)
        text = text.left(plea);
    const qsizetype cause = text.indexOf(QLatin1String(" (caused by "));
    if (cause >= 0)
        text = text.left(cause);
    // Strips the "; " that the cuts leave at the end.
    while (text.endsWith(QLatin1Char(';')) || text.endsWith(QLatin1Char(' ')))
        text.chop(1);

    // Checked before the HTTP pattern, in any case.
    if (text.contains(QLatin1String("Connection refused"), Qt::CaseInsensitive))
        return QStringLiteral("%1 refused the connection").arg(serverOf(url));
    // The reason stops at an angle bracket; an empty reason gets no parentheses.
    static const QRegularExpression http(QStringLiteral("HTTP Error (\\d+): ?([^<>]*)"));
    const QRegularExpressionMatch match = http.match(text);
    if (match.hasMatch()) {
        const QString words = match.captured(2).trimmed();
        return QStringLiteral("%1 answered HTTP error %2%3")
            .arg(serverOf(url), match.captured(1), words.isEmpty() ? QString() : QLatin1String(" (") + words + QLatin1Char(')'));
    }
    // Any other line comes back trimmed and cut, "ERROR:" prefix included.
    return text;
}
