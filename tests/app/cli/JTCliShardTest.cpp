// --shard I/N: which jobs of a list one run takes.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "JTCliShard.h"

namespace {

// Collects, in ascending order, which of the jobs 0 to jobs-1 the shard claims, so the tests
// compare whole selections.
std::vector<int> owned(const JTCliShard& shard, int jobs)
{
    std::vector<int> numbers;
    for (int job = 0; job < jobs; ++job) {
        if (shard.owns(job))
            numbers.push_back(job);
    }
    return numbers;
}

} // namespace

TEST(JTCliShard, TakesEveryNthJobFromI)
{
    struct Case {
        const char* text;
        int jobs;
        std::vector<int> expected;
    };
    // "2/3" over 10 jobs takes 2, 5 and 8, every third job from 2. "3/4" over 3 jobs is empty,
    // because its first job, 3, lies past the end. Spaces around the numbers and the slash are
    // accepted.
    const Case cases[] = {
        { "0/1", 4, { 0, 1, 2, 3 } },
        { "0/2", 5, { 0, 2, 4 } },
        { "1/2", 5, { 1, 3 } },
        { "2/3", 10, { 2, 5, 8 } },
        { "3/4", 3, {} },
        { " 1 / 3 ", 7, { 1, 4 } },
        { "0/5", 0, {} },
    };
    for (const Case& c : cases) {
        JTCliShard shard;
        QString problem;
        ASSERT_TRUE(JTCliShard::parse(c.text, &shard, &problem)) << c.text << ": " << problem.toStdString();
        EXPECT_EQ(owned(shard, c.jobs), c.expected) << c.text;
    }
}

TEST(JTCliShard, PartsTogetherAreTheWholeListOnce)
{
    for (int count = 1; count <= 6; ++count) {
        for (int jobs = 0; jobs <= 13; ++jobs) {
            std::multiset<int> all;
            for (int index = 0; index < count; ++index) {
                // Built directly from index and count, without going through parse.
                const JTCliShard shard{ index, count };
                const std::vector<int> part = owned(shard, jobs);
                // The ceiling of jobs/count: for 13 jobs in 6 parts, (13+5)/6 allows at most 3
                // jobs per part.
                EXPECT_LE(int(part.size()), (jobs + count - 1) / count) << "parts differ by one job at most";
                all.insert(part.begin(), part.end());
            }
            // A multiset keeps duplicates, so a matching size together with a count of one for
            // each job shows that no job is missing or taken twice.
            ASSERT_EQ(int(all.size()), jobs) << count << " parts of " << jobs;
            for (int job = 0; job < jobs; ++job)
                EXPECT_EQ(all.count(job), 1u) << "job " << job << " in " << count << " parts";
        }
    }
}

TEST(JTCliShard, RefusesWhatIsNotIOfN)
{
    // These cover empty text, a missing count, an index not below the count, negatives, a zero
    // count, non-numbers, three parts and fractions. Each refusal must name the I/N form.
    for (const char* text : { "", "1", "2/2", "3/2", "-1/2", "0/0", "a/b", "1/2/3", "1.5/2", "0/-1" }) {
        JTCliShard shard;
        QString problem;
        EXPECT_FALSE(JTCliShard::parse(text, &shard, &problem)) << text;
        EXPECT_TRUE(problem.contains("I/N")) << problem.toStdString();
    }
}
