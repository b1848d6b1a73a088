#pragma once

#include <QString>

#include <vector>

// A job list for "quenra-cli convert --job-list FILE": one JSON object per
// line, one conversion each, in the order of the file:
//
//   {"input": "talks/day1.mov", "preset": "mp4-video", "out": "/srv/out",
//    "edit": "day1.edit", "start": "0:30", "end": 3600}
//
// "input" is required; "preset" is an address ("0/3"), key or name as
// --preset takes it; "out" the output folder; "edit" a saved editing context
// (as --edit); "start" and "end" seconds or hh:mm:ss, as text or number.
// A missing key leaves that setting to the command line. Empty lines and
// lines starting with "#" are no jobs.
class JTCliJobList {
public:
    struct Job {
        // Counted from 0 over the jobs of the file (what --shard divides).
        int number = 0;
        // The line of the file, from 1, for messages.
        int line = 0;
        QString input;
        QString preset;
        QString folder;
        QString edit;
        QString start;
        QString end;
    };

    // Reads `file`. False with the reason (naming the line) when the file
    // cannot be read or a line is not a job.
    bool read(const QString& file, QString* problem);
    const std::vector<Job>& jobs() const { return m_jobs; }

    // One line of the file to `job` (number and line left as they are).
    // False with the reason when the line is not a job.
    static bool parseLine(const QString& text, Job* job, QString* problem);
    // Whether a line holds no job (empty or a comment).
    static bool isBlank(const QString& text);

private:
    std::vector<Job> m_jobs;
};
