#pragma once

#include "ASDownloaderGlobal.h"
#include "ASOutputLines.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

// One run of the download tool, driven on the thread that created it (a
// Lintrow worker): its standard output in lines of bounded length, the last
// complaints of its error output, and how it ended. Several runs may go at
// once; waitAll drives them until each has ended.
//
//   ASToolRun formats(program, {"--list-formats", url});
//   formats.start();
//   ASToolRun::waitAll({&formats}, [] { return ASToolRun::Ending::Running; });
//   if (formats.succeeded()) parse(formats.output());
//
// Everything here runs on the creating thread. Destroying a run stops a
// tool that still runs.
class LINTROW_EXPORT ASToolRun : public QObject {
    Q_OBJECT
public:
    enum class Ending { Running, FailedToStart, Exited, Crashed, TimedOut, Stopped };

    ASToolRun(const QString& program, const QStringList& arguments, QObject* parent = nullptr);
    ~ASToolRun() override;

    // Receives complete output lines (terminators kept) as they come; without
    // a handler they are kept for output(), up to the output limit.
    void setOutputHandler(std::function<void(const QByteArray& lines)> handler);
    void setOutputLimit(qsizetype bytes) { m_outputLimit = bytes; }

    // Starts the tool with its standard input closed and waits up to
    // startWaitMs for it to run. False when it could not be started.
    bool start(int startWaitMs = 30000);
    // Ends a running tool together with the programs it started (asked
    // first, killed when they do not go) and records `why` as its ending.
    // Does nothing once the tool has ended.
    void stop(Ending why);

    Ending ending() const { return m_ending; }
    bool isRunning() const { return m_ending == Ending::Running; }
    // Exit status for Exited; the signal number for Crashed.
    int exitCode() const { return m_exitCode; }
    bool succeeded() const { return m_ending == Ending::Exited && m_exitCode == 0; }
    // The kept output: complete lines plus the unfinished last one.
    const QByteArray& output() const { return m_output; }
    // Milliseconds since the tool last wrote to either stream (or started).
    qint64 idleMs() const { return m_activity.isValid() ? m_activity.elapsed() : 0; }
    // The last line of the error output that starts with "ERROR:"; empty when none.
    const QString& lastErrorLine() const { return m_lastErrorLine; }
    // The last non-empty line of the error output.
    const QString& lastErrorOutputLine() const { return m_lastErrorOutputLine; }
    // The last error-output line asking for an account ("--username").
    const QString& loginLine() const { return m_loginLine; }
    // Why the run failed in one sentence; empty for a run that succeeded or
    // is still running. Timed-out and stopped runs are for the caller to word.
    QString failureReason() const;

    // Drives the runs on this thread until each has ended. About every 100 ms
    // `check` is asked; once it answers other than Running, every tool still
    // running is stopped with that ending.
    static void waitAll(const QList<ASToolRun*>& runs, const std::function<Ending()>& check);

    // The tool's "ERROR: ..." line as a user should read it: without the
    // "please report this issue" plea and the Python exception behind it; a
    // refused connection or an HTTP error of `url`'s server says so plainly.
    static QString plainError(const QString& line, const QString& url);

private:
    void readOutput();
    void readErrorOutput();
    void noteErrorLines(const QByteArray& lines);
    void deliver(const QByteArray& lines);
    void onFinished(int exitCode, QProcess::ExitStatus status);

    QProcess m_process;
    QString m_program;
    QStringList m_arguments;
    std::function<void(const QByteArray&)> m_handler;
    ASOutputLines m_outputLines;
    ASOutputLines m_errorLines;
    QByteArray m_output;
    qsizetype m_outputLimit = 64 * 1024 * 1024;
    QString m_loginLine;
    QString m_lastErrorLine;
    QString m_lastErrorOutputLine;
    QString m_startError;
    QElapsedTimer m_activity;
    Ending m_ending = Ending::Running;
    int m_exitCode = 0;
};
