/*
 * Prints a benchmark's progress lines and its aligned ratio lines, each ratio judged against a
 * target.
 */
#include "BenchReport.h"

#include <cstdarg>
#include <cstdio>

void announce(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::fflush(stdout);
}

bool printRatio(const BenchRatioStyle& style, const char* what, const char* other, double ours, double theirs,
                double target, const char* unit)
{
    // Where the other tool gave no figure, the ratio is 0 and counts as missed. For example, 3.0
    // against 2.5 gives 1.200, which is missed for a target of 1.10.
    const double ratio = theirs > 0 ? ours / theirs : 0;
    const bool met = theirs > 0 && ratio <= target;
    std::printf("%-*s quenra %9.*f %s   %s %9.*f %s   ratio %.3f  (target <= %.2f: %s)\n", style.labelWidth, what,
                style.decimals, ours, unit, other, style.decimals, theirs, unit, ratio, target, met ? "met" : "MISSED");
    return met;
}
