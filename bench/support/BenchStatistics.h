#pragma once

// The figures the benchmarks report over repeated measurements, and the
// processor time they compare.

#include <vector>

// The middle value (the mean of the two middle ones for an even count); 0
// for none.
double median(std::vector<double> values);

// The value below which the share `p` (0.0 to 1.0) of the values lie, the
// nearest rank; 0 for none.
double percentile(std::vector<double> values, double p);

// User plus system time in seconds of this process (`RUSAGE_SELF`) or of its
// children that have ended (`RUSAGE_CHILDREN`).
double cpuSeconds(int who);
