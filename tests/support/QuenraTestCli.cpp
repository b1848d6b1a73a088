/*
 * Runs quenra-cli or any other program as a child process and gathers its exit code and both
 * output streams into a Run. A missing program or a run past its time limit fails the current
 * test. run and runProgram start the process and hand it to finish, which also collects processes
 * a test started itself. pressCtrlC sends SIGINT several times, reading Linux's /proc between
 * presses to wait until the previous one has been taken.
 */
#include "QuenraTestCli.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/types.h>

// The path is fixed at compile time from QUENRA_BINARY_DIR, so a cli that was never built shows up
// as a missing file, not a failed start.
QString QuenraTestCli::program() { return QStringLiteral(QUENRA_BINARY_DIR "/bin/quenra-cli"); }

QuenraTestCli::Run QuenraTestCli::run(const QStringList& arguments, int timeoutMs, const QString& folder)
{
    const QString cli = program();
    if (!QFileInfo::exists(cli)) {
        ADD_FAILURE() << "build quenra-cli first: " << cli.toStdString();
        return Run();
    }
    return runProgram(cli, arguments, timeoutMs, folder);
}

QuenraTestCli::Run QuenraTestCli::runProgram(const QString& program, const QStringList& arguments, int timeoutMs,
                                             const QString& folder)
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    return finish(&process, timeoutMs);
}

QuenraTestCli::Run QuenraTestCli::finish(QProcess* process, int timeoutMs)
{
    Run result;
    // On timeout the process is killed and reaped, and a default Run returns: exit code -1 and
    // empty output.
    if (!process->waitForFinished(timeoutMs)) {
        ADD_FAILURE() << process->program().toStdString() << " did not finish: "
                      << process->arguments().join(' ').toStdString();
        process->kill();
        process->waitForFinished();
        return result;
    }
    // A crash reports -1 instead of whatever exitCode() holds, so it never passes for a real code.
    result.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    result.outBytes = process->readAllStandardOutput();
    result.out = QString::fromUtf8(result.outBytes);
    result.err = QString::fromUtf8(process->readAllStandardError());
    return result;
}

namespace {

// Whether `signal` still waits to be taken by process `pid`, for the process
// as a whole (ShdPnd) or for its main thread (SigPnd).
bool signalPending(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // Bit n-1 of the hex mask stands for signal n. SIGINT is 2, so the bit is 0x2, and a line
    // "SigPnd: 0000000000000002" counts as pending.
    const quint64 bit = quint64(1) << (signal - 1);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("ShdPnd:") || line.startsWith("SigPnd:")) {
            if (line.mid(7).trimmed().toULongLong(nullptr, 16) & bit)
                return true;
        }
    }
    return false;
}

} // namespace

void QuenraTestCli::pressCtrlC(QProcess* process, int presses)
{
    const qint64 pid = process->processId();
    for (int i = 0; i < presses; ++i) {
        ::kill(static_cast<pid_t>(pid), SIGINT);
        QElapsedTimer waited;
        waited.start();
        // Polls every 0.1 ms, for at most 5 s per press. A process without a /proc entry ends the
        // wait at once. Sending the next SIGINT while one is still pending would merge the two.
        while (signalPending(pid, SIGINT) && waited.elapsed() < 5000)
            QThread::usleep(100);
    }
}
