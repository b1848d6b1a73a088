/*
 * Sorts a copy of the values for the median and for a nearest-rank percentile, and reads processor
 * time from getrusage.
 */
#include "BenchStatistics.h"

#include <algorithm>

#include <sys/resource.h>

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    // For example, the values 4, 1, 3, 2 sort to 1, 2, 3, 4 and give (2 + 3) / 2 = 2.5.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Ten values at p 0.95 give 0.95 * 9 + 0.5 = 9.05, which is index 9, the largest. The min
    // keeps a p above 1 inside the range.
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
