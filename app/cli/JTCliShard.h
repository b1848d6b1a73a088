#pragma once

#include <QString>

// --shard I/N: this run's part of a job list shared by N runs (machines,
// array tasks), the jobs I, I+N, I+2N ... counted from 0, so that the N
// parts together are the whole list and no two share a job. I is counted
// from 0 (a Kubernetes completion index, a Slurm array 0-(N-1)).
struct JTCliShard {
    int index = 0;
    int count = 1;

    // "2/4" -> index 2 of 4. False with the reason when it is not I/N with
    // 0 <= I < N.
    static bool parse(const QString& text, JTCliShard* shard, QString* problem);
    // Whether job number `job` (from 0) belongs to this part.
    bool owns(int job) const { return job >= 0 && job % count == index; }
};
