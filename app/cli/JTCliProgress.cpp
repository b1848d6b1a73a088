#include "JTCliProgress.h"

#include <QMutexLocker>
#include <QStringList>

#include <algorithm>
#include <climits>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

const int kBarWidth = 20;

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
    return text.left(std::max(0, width - 3)) + QLatin1String("...");
}

} // namespace

JTCliProgress::JTCliProgress(FILE* stream, Mode mode)
    : m_stream(stream)
    , m_terminal(mode == Mode::Terminal || (mode == Mode::Auto && streamIsTerminal(stream)))
{
}

JTCliProgress::~JTCliProgress()
{
    QMutexLocker lock(&m_mutex);
    if (m_drawnLines > 0)
        write(QStringLiteral("\n"));
}

void JTCliProgress::setPlainStep(int percent)
{
    QMutexLocker lock(&m_mutex);
    m_plainStep = std::clamp(percent, 1, 100);
}

int JTCliProgress::addJob(const QString& label)
{
    QMutexLocker lock(&m_mutex);
    Job job;
    job.label = label;
    job.clock.start();
    m_jobs.push_back(job);
    if (m_terminal)
        redraw(QStringList());
    return int(m_jobs.size()) - 1;
}

JTCliProgress::Job* JTCliProgress::findJob(int job)
{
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
    const int step = int(entry->percent) / m_plainStep;
    if (step <= entry->lastPlainStep)
        return;
    entry->lastPlainStep = step;
    write(barLine(*entry, INT_MAX / 2) + QLatin1Char('\n'));
}

void JTCliProgress::finish(int job, bool succeeded, const QString& message)
{
    QMutexLocker lock(&m_mutex);
    Job* entry = findJob(job);
    if (!entry)
        return;
    if (succeeded)
        entry->percent = 100.0;
    entry->finished = true;
    const QString line = endLine(*entry, succeeded, message);
    if (m_terminal)
        redraw({line});
    else
        write(line + QLatin1Char('\n'));
}

void JTCliProgress::message(const QString& line)
{
    QMutexLocker lock(&m_mutex);
    if (m_terminal)
        redraw(line.split(QLatin1Char('\n')));
    else
        write(line + QLatin1Char('\n'));
}

QString JTCliProgress::barLine(const Job& job, int width) const
{
    const int filled = int(job.percent / 100.0 * kBarWidth + 0.5);
    QString line = QLatin1String("  [") + QString(filled, QLatin1Char('#'))
        + QString(kBarWidth - filled, QLatin1Char('-')) + QLatin1String("] ")
        + QString::asprintf("%5.1f%%", job.percent);
    if (!job.rate.isEmpty())
        line += QLatin1String("  ") + job.rate;
    const qint64 elapsedMs = job.clock.elapsed();
    // Too early an estimate only jumps around.
    if (job.percent >= 0.5 && job.percent < 100.0 && elapsedMs >= 1000) {
        const double left = double(elapsedMs) / 1000.0 * (100.0 - job.percent) / job.percent;
        line += QLatin1String("  ETA ") + clockText(qint64(left + 0.5));
    }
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
    out += bars.join(QLatin1Char('\n'));
    m_drawnLines = int(bars.size());
    write(out);
}

void JTCliProgress::write(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_stream);
    std::fflush(m_stream);
}

int JTCliProgress::terminalWidth() const
{
#ifndef _WIN32
    winsize size{};
    if (ioctl(fileno(m_stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#endif
    const int columns = qEnvironmentVariableIntValue("COLUMNS");
    return columns > 0 ? columns : 80;
}
