#pragma once

#include <QString>
#include <QStringList>

// quenra-cli run as a user runs it, from the build tree's bin folder: one
// call, one finished process, its exit status and both output streams.
// A missing program or a run that does not end in time is a test failure
// (ADD_FAILURE), reported as exit code -1.
class QuenraTestCli {
public:
    struct Run {
        // The process's exit status; -1 when it crashed, hung or never ran.
        int exitCode = -1;
        QString out;
        QString err;
    };

    // The program's path in the build tree.
    static QString program();

    // Runs quenra-cli with `arguments` and waits at most `timeoutMs` for it;
    // a run past that is killed.
    static Run run(const QStringList& arguments, int timeoutMs = 300000);
};
