/*
 * Times a child process with fork, execvp and wait4. Wall time is taken around the run, and
 * processor time and peak memory come from the child's own resource usage. keepFaster and fastest
 * repeat such runs and keep the quickest success.
 */
#include "BenchMeasure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

Measured measure(const QStringList& command, BenchOutput output)
{
    // The strings stay alive in words until the call ends, since argv only points into them.
    // execvp needs the null pointer at the end.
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
        // In the child only: stdout always goes to /dev/null, and stderr too when output is
        // discarded.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        if (output == BenchOutput::Discarded)
            dup2(null, STDERR_FILENO);
        execvp(argv[0], argv.data());
        // Reached only where execvp failed. _exit keeps the child from going on to run the
        // parent's code, and status 127 makes ok false.
        _exit(127);
    }
    Measured result;
    // A failed fork or wait leaves every figure at zero and ok false.
    if (pid < 0)
        return result;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) < 0)
        return result;
    timeval end{};
    gettimeofday(&end, nullptr);
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Wall time includes the fork and the wait. For example, begin 10.900000 and end 13.100000
    // give 3 + (100000 - 900000) / 1e6 = 2.2 s.
    result.seconds = (end.tv_sec - begin.tv_sec) + (end.tv_usec - begin.tv_usec) / 1e6;
    // wait4 reports the usage of this one child, so earlier runs do not add up into it.
    result.peakKiB = usage.ru_maxrss;
    result.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
        + usage.ru_stime.tv_usec / 1e6;
    return result;
}

void keepFaster(Measured* best, const Measured& again)
{
    // A failed run never replaces anything, and a successful one always replaces a failed best.
    if (again.ok && (!best->ok || again.seconds < best->seconds))
        *best = again;
}

Measured fastest(int rounds, const std::function<Measured()>& run)
{
    // The first run is taken unconditionally, so rounds of 0 or 1 still give one run.
    Measured best = run();
    for (int round = 1; round < rounds; ++round)
        keepFaster(&best, run());
    return best;
}

QString programBesideThis(const char* bench, const QString& name, const QString& needed)
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    if (QFileInfo(path).isExecutable())
        return path;
    std::fprintf(stderr, "%s: build %s first (%s)\n", bench, qPrintable(needed.isEmpty() ? name : needed),
                 qPrintable(path));
    return {};
}
