#pragma once

// Running a command-line tool beside the engine in a benchmark: wall time
// and peak resident memory of one run, its output discarded.

#include <QStringList>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

struct Measured {
    bool ok = false; // exited with status 0
    double seconds = 0;
    long peakKiB = 0;
};

// Runs `command` (program first, looked up on PATH) and waits for it.
inline Measured measure(const QStringList& command)
{
    std::vector<std::string> words;
    for (const QString& word : command)
        words.push_back(word.toStdString());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    timeval begin{};
    gettimeofday(&begin, nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    Measured result;
    if (pid < 0)
        return result;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) < 0)
        return result;
    timeval end{};
    gettimeofday(&end, nullptr);
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.seconds = (end.tv_sec - begin.tv_sec) + (end.tv_usec - begin.tv_usec) / 1e6;
    result.peakKiB = usage.ru_maxrss;
    return result;
}
