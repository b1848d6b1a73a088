#pragma once

// Running a command-line tool beside the engine in a benchmark: wall time,
// processor time and peak resident memory of one run, its output discarded.

#include <QString>
#include <QStringList>

#include <functional>

struct Measured {
    bool ok = false; // exited with status 0
    double seconds = 0;
    // User plus system time of the tool and all its threads.
    double cpuSeconds = 0;
    long peakKiB = 0;
};

enum class BenchOutput {
    Discarded,
    // The tool's error stream reaches ours, so that a failure says why.
    ErrorsShown,
};

// Runs `command` (program first, looked up on PATH) and waits for it.
Measured measure(const QStringList& command, BenchOutput output = BenchOutput::Discarded);

// Takes `again` in place of `*best` where it succeeded and was faster, or
// where `*best` failed.
void keepFaster(Measured* best, const Measured& again);

// The fastest of `rounds` calls of `run` (at least one), one after the other.
Measured fastest(int rounds, const std::function<Measured()>& run);

// The path of our program `name`, built into the same folder as this one.
// Where it is not there, says "<bench>: build <needed> first (<path>)" on
// stderr and returns an empty string; `needed` defaults to `name`.
QString programBesideThis(const char* bench, const QString& name, const QString& needed = {});
