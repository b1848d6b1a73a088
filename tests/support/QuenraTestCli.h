#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QProcess;

// quenra-cli, or any other program a test needs, run as a user runs it: one
// call, one finished process, its exit status and both output streams.
// A missing quenra-cli or a run that does not end in time is a test failure
// (ADD_FAILURE), reported as exit code -1.
class QuenraTestCli {
public:
    struct Run {
        // The process's exit status; -1 when it crashed, hung or never ran.
        int exitCode = -1;
        QByteArray outBytes;
        QString out;
        QString err;
    };

    // The program's path in the build tree.
    static QString program();

    // Runs quenra-cli with `arguments` and waits at most `timeoutMs` for it;
    // a run past that is killed. `folder` is its working directory when given.
    static Run run(const QStringList& arguments, int timeoutMs = 300000, const QString& folder = QString());

    // The same for any program on the PATH or by path.
    static Run runProgram(const QString& program, const QStringList& arguments, int timeoutMs = 300000,
                          const QString& folder = QString());

    // Waits for a process the test started itself and collects it the same way.
    static Run finish(QProcess* process, int timeoutMs = 300000);

    // Presses Ctrl-C `presses` times at the running `process`: each SIGINT
    // goes once the one before has reached the program, so two presses never
    // merge into one signal, yet follow each other as closely as they can.
    static void pressCtrlC(QProcess* process, int presses);
};
