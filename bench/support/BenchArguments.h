#pragma once

// A benchmark's command line: a few positional arguments, each a folder or
// a count. Anything else (an option such as "--help", one argument too many,
// a count that is no whole number) is not understood, and the benchmark
// prints its usage instead of running.

#include <QString>
#include <QStringList>

#include <vector>

class BenchArguments {
public:
    enum Kind { Folder, Count };

    // `expected`: the kinds of the positional arguments, in order, all optional.
    BenchArguments(int argc, char** argv, std::vector<Kind> expected);

    bool understood() const;

    // Prints "Usage: <program> <synopsis>" on stderr and returns the exit
    // status for a command line not understood (2).
    int usage(const char* program, const char* synopsis) const;

    // The folder at `index`; empty where it was not given.
    QString folder(int index) const;

    // The count at `index`, `fallback` where it was not given, raised to `least`.
    int count(int index, int fallback, int least) const;

private:
    QStringList m_given;
    std::vector<Kind> m_expected;
};
