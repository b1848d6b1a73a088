/*
 * Redirects the process's standard output and error into a pipe on Unix builds, and keeps
 * duplicates of the real descriptors as m_out and m_err for the command's own writes. A reader
 * thread splits the pipe into lines, stores the trimmed non-empty ones and hands each to the
 * forward callback. sync writes a numbered mark through descriptor 2 and waits until the reader
 * has counted it, so the position it returns covers all earlier output, and linesSince slices from
 * that position. The destructor restores the descriptors, which ends the reader, and then joins
 * it.
 */
#include "JTCliConvertConsole.h"

#include <QtGlobal>

#include <chrono>
#include <cstring>
#include <string>

#if defined(Q_OS_UNIX)
#include <unistd.h>
// Capture is compiled only for Unix; elsewhere each method skips to its unconditional part, and
// m_out and m_err stay stdout and stderr.
#define JT_CLI_CAPTURE 1
#endif

namespace {

// Written into the captured stream by sync() and recognised by the reader,
// also when it lands behind an unfinished line.
constexpr char kMarkText[] = "\x1bquenra-cli-sync";
// kMark ends with a newline so that the reader's line splitting delivers it, while the search uses
// kMarkText, so a mark stuck behind another writer's partial line is still found and cut out.
constexpr char kMark[] = "\x1bquenra-cli-sync\n";

} // namespace

JTCliConvertConsole::JTCliConvertConsole()
{
#ifdef JT_CLI_CAPTURE
    // Flushing first sends anything already buffered to the real terminal rather than into the
    // pipe.
    std::fflush(stdout);
    std::fflush(stderr);
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    m_savedOut = ::dup(STDOUT_FILENO);
    m_savedErr = ::dup(STDERR_FILENO);
    FILE* out = m_savedOut >= 0 ? ::fdopen(m_savedOut, "w") : nullptr;
    FILE* err = m_savedErr >= 0 ? ::fdopen(m_savedErr, "w") : nullptr;
    // On any failure the setup is undone: a FILE closes its own descriptor, a bare duplicate is
    // closed directly, and m_readEnd stays -1, so sync and the destructor do nothing.
    if (!out || !err || ::dup2(fds[1], STDOUT_FILENO) < 0 || ::dup2(fds[1], STDERR_FILENO) < 0) {
        if (out)
            std::fclose(out);
        else if (m_savedOut >= 0)
            ::close(m_savedOut);
        if (err)
            std::fclose(err);
        else if (m_savedErr >= 0)
            ::close(m_savedErr);
        m_savedOut = m_savedErr = -1;
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    ::close(fds[1]);
    // The command's error messages are written unbuffered, as stderr would be.
    std::setvbuf(err, nullptr, _IONBF, 0);
    m_out = out;
    m_err = err;
    m_readEnd = fds[0];
    m_reader = std::thread(&JTCliConvertConsole::readLoop, this);
#endif
}

JTCliConvertConsole::~JTCliConvertConsole()
{
#ifdef JT_CLI_CAPTURE
    if (m_readEnd < 0)
        return;
    std::fflush(stdout);
    std::fflush(stderr);
    std::fflush(m_out);
    // Putting the real streams back closes the pipe's last writers, which
    // ends the reader.
    ::dup2(m_savedOut, STDOUT_FILENO);
    ::dup2(m_savedErr, STDERR_FILENO);
    m_reader.join();
    ::close(m_readEnd);
    // Closing these FILEs also closes the saved descriptors they own.
    std::fclose(m_out);
    std::fclose(m_err);
#endif
}

void JTCliConvertConsole::setForward(std::function<void(const QString&)> forward)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_forward = std::move(forward);
}

int JTCliConvertConsole::sync()
{
#ifdef JT_CLI_CAPTURE
    if (m_readEnd >= 0) {
        std::fflush(stdout);
        std::fflush(stderr);
        int target;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Each sync numbers its mark, and the reader counts marks in arrival order, so waiting
            // for m_marksSeen >= target covers this mark and all earlier ones.
            target = ++m_marksSent;
        }
        // The raw write skips stdio buffering, so the mark follows everything flushed above; the
        // wait ends after 5 seconds even if the mark is never seen.
        if (::write(STDERR_FILENO, kMark, sizeof kMark - 1) == static_cast<ssize_t>(sizeof kMark - 1)) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_synced.wait_for(lock, std::chrono::seconds(5), [&] { return m_marksSeen >= target; });
        }
    }
#endif
    // Without capture m_lines stays empty, so this returns 0.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines.size();
}

QStringList JTCliConvertConsole::linesSince(int position) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A position at or past the end yields an empty list.
    return m_lines.mid(position);
}

void JTCliConvertConsole::readLoop()
{
#ifdef JT_CLI_CAPTURE
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(m_readEnd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        // pending carries the bytes of an unfinished line across reads.
        pending.append(buffer, static_cast<size_t>(got));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            std::unique_lock<std::mutex> lock(m_mutex);
            const size_t mark = line.find(kMarkText);
            if (mark != std::string::npos) {
                line.erase(mark, sizeof kMarkText - 1);
                ++m_marksSeen;
                m_synced.notify_all();
            }
            const QString text = QString::fromLocal8Bit(line.data(), static_cast<int>(line.size())).trimmed();
            // A line holding only a mark becomes empty here and is dropped, but it has already
            // been counted.
            if (text.isEmpty())
                continue;
            m_lines << text;
            // The callback is copied under the lock and called after unlocking, so it may take
            // long or call linesSince without deadlock, and setForward can replace it meanwhile.
            const std::function<void(const QString&)> forward = m_forward;
            lock.unlock();
            if (forward)
                forward(text);
        }
    }
#endif
}
