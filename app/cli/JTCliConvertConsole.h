#pragma once

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

// The terminal of "quenra-cli convert" kept for the command's own output.
// The engine and FFmpeg write their diagnostic lines straight to the
// process's standard output and error; while a console exists those lines
// are caught (so that they cannot tear the progress bars) and kept, to be
// shown with a job that fails, or at once in verbose mode.
//
// One per process, on the main thread; the capture ends with the object.
// Where capturing is not possible the streams are simply shared.
class JTCliConvertConsole {
public:
    JTCliConvertConsole();
    ~JTCliConvertConsole();
    JTCliConvertConsole(const JTCliConvertConsole&) = delete;
    JTCliConvertConsole& operator=(const JTCliConvertConsole&) = delete;

    // The real standard output and error.
    FILE* out() const { return m_out; }
    FILE* err() const { return m_err; }

    // Called on the capturing thread with each caught line (verbose mode).
    void setForward(std::function<void(const QString&)> forward);

    // Waits until everything written so far has been caught and returns the
    // number of lines caught: a position for linesSince.
    int sync();
    QStringList linesSince(int position) const;

private:
    void readLoop();

    FILE* m_out = stdout;
    FILE* m_err = stderr;
    int m_savedOut = -1;
    int m_savedErr = -1;
    int m_readEnd = -1;
    std::thread m_reader;
    mutable std::mutex m_mutex;
    std::condition_variable m_synced;
    QStringList m_lines;
    std::function<void(const QString&)> m_forward;
    int m_marksSent = 0;
    int m_marksSeen = 0;
};
