/*
 * Shows the progress of numbered jobs on one FILE stream in a style fixed at construction: bars
 * redrawn in place on a terminal, a line per percentage step in plain mode, one JSON object per
 * change, or only failures in quiet mode. Every public method takes m_mutex first, and the private
 * helpers (redraw, writeJson, write, barLine) expect to run under that lock. A job's id is its
 * index in m_jobs, and jobs are never removed. findJob hides finished jobs, so calls for them
 * after finish do nothing. On a terminal, m_drawnLines records how many bar rows are on screen so
 * that redraw can climb back over them.
 */
#include "JTCliProgress.h"

#include "JTCliJsonLine.h"

#include <QMutexLocker>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

// Cells inside the brackets of every bar, so the bracketed part is always 22 characters wide.
const int kBarWidth = 20;

// Consulted only when the constructor resolves Mode::Auto to Terminal or Plain.
bool streamIsTerminal(FILE* stream)
{
#ifdef _WIN32
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

// "mm:ss", or "h:mm:ss" from an hour on.
QString clockText(qint64 seconds)
{
    const qint64 hours = seconds / 3600;
    // Minutes wrap at 60 only because hours are shown apart: 3725 s gives "1:02:05", while 125 s
    // gives "02:05".
    const qint64 minutes = seconds / 60 % 60;
    const qint64 secs = seconds % 60;
    if (hours > 0)
        return QString::asprintf("%lld:%02lld:%02lld", hours, minutes, secs);
    return QString::asprintf("%02lld:%02lld", minutes, secs);
}

QString elided(const QString& text, int width)
{
    if (text.size() <= width)
        return text;
    // Keeps width-3 characters and adds "...", so the result is exactly `width` long from a width
    // of 3 up: "holiday.mp4" at width 8 becomes "holid...". Below 3 the result is "..." alone.
    return text.left(std::max(0, width - 3)) + QLatin1String("...");
}

} // namespace

// Auto is resolved once, here. m_terminal caches whether the resolved mode is Terminal, and a
// forced Terminal mode draws bars even on a non-terminal stream.
JTCliProgress::JTCliProgress(FILE* stream, Mode mode)
    : m_stream(stream)
    , m_mode(mode == Mode::Auto ? (streamIsTerminal(stream) ? Mode::Terminal : Mode::Plain) : mode)
    , m_terminal(m_mode == Mode::Terminal)
{
}

JTCliProgress::~JTCliProgress()
{
    QMutexLocker lock(&m_mutex);
    // redraw ends without a newline, leaving the cursor on the last bar, so one newline moves
    // output below it.
    if (m_drawnLines > 0)
        write(QStringLiteral("\n"));
}

void JTCliProgress::setPlainStep(int percent)
{
    QMutexLocker lock(&m_mutex);
    // A percent of 0 or less becomes 1, which keeps the division in update away from zero.
    m_plainStep = std::clamp(percent, 1, 100);
}

int JTCliProgress::addJob(const QString& label, const QString& output)
{
    QMutexLocker lock(&m_mutex);
    Job job;
    job.label = label;
    job.output = output;
    // The clock starts when the job is added, so the ETA and "done in" count from here and not
    // from the first update.
    job.clock.start();
    m_jobs.push_back(job);
    const int id = int(m_jobs.size()) - 1;
    // Plain mode prints nothing here; its first line comes from the first update, because
    // lastPlainStep starts at -1.
    if (m_terminal)
        redraw(QStringList());
    else if (m_mode == Mode::Json)
        writeJson(id, QStringLiteral("started"), QString());
    return id;
}

JTCliProgress::Job* JTCliProgress::findJob(int job)
{
    // This is what makes calls for unknown ids, and for jobs that have already finished, do
    // nothing.
    if (job < 0 || job >= int(m_jobs.size()) || m_jobs[size_t(job)].finished)
        return nullptr;
    return &m_jobs[size_t(job)];
}

void JTCliProgress::update(int job, double percent, const QString& rate)
{
    QMutexLocker lock(&m_mutex);
    Job* entry = findJob(job);
    if (!entry)
        return;
    entry->percent = std::clamp(percent, 0.0, 100.0);
    entry->rate = rate;
    if (m_terminal) {
        redraw(QStringList());
        return;
    }
    if (m_mode == Mode::Quiet)
        return;
    // Scripts get a line for every whole percent, people every few.
    const int step = int(entry->percent) / (m_mode == Mode::Json ? 1 : m_plainStep);
    if (step <= entry->lastPlainStep)
        return;
    entry->lastPlainStep = step;
    if (m_mode == Mode::Json)
        writeJson(job, QStringLiteral("running"), QString());
    else
        write(barLine(*entry, INT_MAX / 2) + QLatin1Char('\n'));
}

void JTCliProgress::setOutput(int job, const QString& path)
{
    QMutexLocker lock(&m_mutex);
    if (Job* entry = findJob(job))
        entry->output = path;
}

void JTCliProgress::setInput(int job, const QString& input)
{
    QMutexLocker lock(&m_mutex);
    if (Job* entry = findJob(job))
        entry->input = input;
}

void JTCliProgress::finish(int job, bool succeeded, const QString& message)
{
    finish(job, succeeded ? Outcome::Done : Outcome::Failed, message);
}

void JTCliProgress::finish(int job, Outcome outcome, const QString& message)
{
    QMutexLocker lock(&m_mutex);
    Job* entry = findJob(job);
    if (!entry)
        return;
    const bool succeeded = outcome == Outcome::Done;
    // Only Done sets 100 %. Failed and stopped jobs keep their last percentage, which is the one
    // their JSON line reports.
    if (succeeded)
        entry->percent = 100.0;
    // The job is marked before any output, so redraw already leaves its bar out.
    entry->finished = true;
    if (m_mode == Mode::Json) {
        // Indexed by the Outcome value, so this table must stay in the enum's order: Done, Failed,
        // Stopped, Skipped. Any outcome other than Done passes its message as the reason.
        static const char* const kStates[] = { "done", "failed", "stopped", "skipped" };
        writeJson(job, QLatin1String(kStates[int(outcome)]), succeeded ? QString() : message);
        return;
    }
    // Stopped goes through endLine with succeeded false, so it reads as a failure with the
    // message.
    const QString line = outcome == Outcome::Skipped
        ? entry->label + QLatin1String("  skipped: ") + message
        : endLine(*entry, succeeded, message);
    // In quiet mode only failed and stopped jobs are written, and to the error stream; done and
    // skipped jobs stay silent.
    if (m_mode == Mode::Quiet) {
        if (!succeeded && outcome != Outcome::Skipped) {
            std::fprintf(m_errorStream, "%s\n", line.toLocal8Bit().constData());
            std::fflush(m_errorStream);
        }
        return;
    }
    if (m_terminal)
        redraw({line});
    else
        write(line + QLatin1Char('\n'));
}

void JTCliProgress::writeJson(int job, const QString& state, const QString& reason)
{
    // Expects a valid index. The callers pass only an id just added or one that findJob accepted.
    const Job& entry = m_jobs[size_t(job)];
    JTCliJsonLine line;
    line.add(QStringLiteral("job"), job + 1);
    line.add(QStringLiteral("label"), entry.label);
    line.add(QStringLiteral("state"), state);
    // Rounded to one decimal: 47.26 becomes 47.3.
    line.add(QStringLiteral("percent"), std::round(entry.percent * 10.0) / 10.0);
    line.addOrNull(QStringLiteral("speed"), entry.rate);
    const double left = secondsLeft(entry);
    // Only "running" lines carry an ETA; "started" and the end states get null.
    if (left >= 0 && state == QLatin1String("running"))
        line.add(QStringLiteral("eta"), std::round(left));
    else
        line.addNull(QStringLiteral("eta"));
    line.addOrNull(QStringLiteral("output"), entry.output);
    line.addOrNull(QStringLiteral("reason"), reason);
    // The result keys appear only on the job's last line, and only once setInput has given an
    // input. For the seconds, 12345 ms becomes round(123.45) / 10 = 12.3.
    if (!entry.input.isEmpty() && entry.finished) {
        line.add(QStringLiteral("input"), entry.input);
        line.add(QStringLiteral("status"), state);
        line.add(QStringLiteral("seconds"), std::round(entry.clock.elapsed() / 100.0) / 10.0);
    }
    write(line.text() + QLatin1Char('\n'));
}

// -1 while too early for an estimate that does not jump around.
double JTCliProgress::secondsLeft(const Job& job)
{
    const qint64 elapsedMs = job.clock.elapsed();
    if (job.percent < 0.5 || job.percent >= 100.0 || elapsedMs < 1000)
        return -1;
    // Extrapolates at the pace so far: 20 s elapsed at 25 % gives 20 × 75 / 25 = 60 s left.
    return double(elapsedMs) / 1000.0 * (100.0 - job.percent) / job.percent;
}

void JTCliProgress::message(const QString& line)
{
    QMutexLocker lock(&m_mutex);
    if (m_mode == Mode::Json || m_mode == Mode::Quiet)
        return;
    if (m_terminal)
        redraw(line.split(QLatin1Char('\n')));
    else
        write(line + QLatin1Char('\n'));
}

void JTCliProgress::status(const QString& line)
{
    QMutexLocker lock(&m_mutex);
    // Only when no bars are shown, because the status line would otherwise land on top of a bar.
    if (!m_terminal || m_drawnLines > 0)
        return;
    const int usable = std::max(1, terminalWidth() - 1);
    // The leading \r lets the text overwrite the previous status line, and the padding wipes any
    // longer earlier text, which is why an empty text clears the line. The trailing \r lets the
    // next output start over it.
    write(QLatin1Char('\r') + elided(line, usable).leftJustified(usable) + QLatin1Char('\r'));
}

QString JTCliProgress::barLine(const Job& job, int width) const
{
    // Rounded to the nearest cell: 47.3 % gives 9.46 + 0.5, which is 9 filled cells.
    const int filled = int(job.percent / 100.0 * kBarWidth + 0.5);
    QString line = QLatin1String("  [") + QString(filled, QLatin1Char('#'))
        + QString(kBarWidth - filled, QLatin1Char('-')) + QLatin1String("] ")
        + QString::asprintf("%5.1f%%", job.percent);
    if (!job.rate.isEmpty())
        line += QLatin1String("  ") + job.rate;
    const double left = secondsLeft(job);
    if (left >= 0)
        line += QLatin1String("  ETA ") + clockText(qint64(left + 0.5));
    // The label gives way first when the line is too long for the terminal.
    return elided(job.label, std::max(8, width - int(line.size()))) + line;
}

QString JTCliProgress::endLine(const Job& job, bool succeeded, const QString& message) const
{
    if (!succeeded)
        return job.label + QLatin1String("  failed") + (message.isEmpty() ? QString() : QLatin1String(": ") + message);
    QString line = job.label + QLatin1String("  [") + QString(kBarWidth, QLatin1Char('#')) + QLatin1String("] 100.0%  done in ")
        + clockText(job.clock.elapsed() / 1000);
    if (!message.isEmpty())
        line += QLatin1String("  ") + message;
    return line;
}

void JTCliProgress::redraw(const QStringList& permanent)
{
    const int width = terminalWidth();
    QString out;
    // Back to the start of the first bar on screen.
    if (m_drawnLines > 0)
        out += QLatin1Char('\r');
    if (m_drawnLines > 1)
        out += QStringLiteral("\x1b[%1A").arg(m_drawnLines - 1);
    // Lines written over a bar are padded to the full width, which wipes it.
    const int usable = std::max(1, width - 1);
    int row = 0;
    for (const QString& line : permanent)
        out += (row++ < m_drawnLines ? line.leftJustified(usable) : line) + QLatin1Char('\n');
    QStringList bars;
    for (const Job& job : m_jobs) {
        if (!job.finished)
            bars << elided(barLine(job, usable), usable).leftJustified(usable);
    }
    // No newline after the last bar, which keeps the cursor on it as m_drawnLines assumes.
    out += bars.join(QLatin1Char('\n'));
    m_drawnLines = int(bars.size());
    write(out);
}

void JTCliProgress::write(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_stream);
    // Flushed after every write so a bar shows at once, even when the stream is buffered.
    std::fflush(m_stream);
}

int JTCliProgress::terminalWidth() const
{
#ifndef _WIN32
    winsize size{};
    // POSIX systems ask the stream's terminal first. Otherwise, or when that fails, COLUMNS is
    // used, and 80 when COLUMNS is unset or not positive.
    if (ioctl(fileno(m_stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#endif
    const int columns = qEnvironmentVariableIntValue("COLUMNS");
    return columns > 0 ? columns : 80;
}
