#pragma once

// The lines a benchmark prints: progress, said as it happens, and one line
// for each figure, comparing ours with the other tool's against a target.

// printf() to stdout, flushed at once so that the line shows before the
// long step it announces.
void announce(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The columns of a benchmark's ratio lines; each benchmark passes one style
// to all of its lines, so that they stand aligned.
struct BenchRatioStyle {
    int labelWidth = 26;
    int decimals = 2; // of the two figures; the ratio always has three
};

// Prints "<what> quenra <ours> <unit>   <other> <theirs> <unit>   ratio R
// (target <= T: met)", or "MISSED" where the ratio is above the target or the
// other tool gave no figure. Returns whether the target was met.
bool printRatio(const BenchRatioStyle& style, const char* what, const char* other, double ours, double theirs,
                double target, const char* unit);
