// The journal of "quenra-cli watch": what was converted, what failed, and
// what a restart decides from it.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "JTCliWatchJournal.h"

namespace {

using Decision = JTCliWatchJournal::Decision;
using Signature = JTCliWatchJournal::Signature;

// Three signatures stand for one file seen at three successive states; each differs from the
// others in both values.
const Signature kFirst{ 100, 1000 };
const Signature kChanged{ 120, 2000 };
const Signature kChangedAgain{ 140, 3000 };

// Done is recorded with recordDone and Failed with recordFailed.
enum class Event { Done, Failed };

struct Step {
    Event event;
    Signature seen;
};

// Turns a decision into text, so that EXPECT_STREQ prints a readable name when a check fails. "?"
// stands for any value outside the four.
const char* name(Decision decision)
{
    switch (decision) {
    case Decision::Convert:
        return "Convert";
    case Decision::Done:
        return "Done";
    case Decision::WaitForChange:
        return "WaitForChange";
    case Decision::GivenUp:
        return "GivenUp";
    }
    return "?";
}

// Every step is recorded against the same input, /in/a.mp4, in order, and each Done step names
// /out/a.mp4.mkv as its output.
void apply(JTCliWatchJournal* journal, const std::vector<Step>& steps)
{
    QString problem;
    for (const Step& step : steps) {
        const bool written = step.event == Event::Done
            ? journal->recordDone("/in/a.mp4", step.seen, "/out/a.mp4.mkv", &problem)
            : journal->recordFailed("/in/a.mp4", step.seen, "broken", &problem);
        // An ASSERT inside a void helper returns only from apply, so a failed write ends the
        // recording while the test itself goes on.
        ASSERT_TRUE(written) << problem.toStdString();
    }
}

} // namespace

// Each history is checked as recorded and again as a restarted watch reads
// it back from the file.
TEST(JTCliWatchJournal, DecidesFromTheHistoryAlsoAfterARestart)
{
    struct Case {
        const char* history;
        std::vector<Step> steps;
        Signature now;
        Decision expected;
    };
    // "converted, then changed" stays Done even at a new signature. "failed, then changed"
    // converts again. Two failures at different signatures end in GivenUp.
    const Case cases[] = {
        { "new file", {}, kFirst, Decision::Convert },
        { "converted", { { Event::Done, kFirst } }, kFirst, Decision::Done },
        { "converted, then changed", { { Event::Done, kFirst } }, kChanged, Decision::Done },
        { "failed, unchanged", { { Event::Failed, kFirst } }, kFirst, Decision::WaitForChange },
        { "failed, then changed", { { Event::Failed, kFirst } }, kChanged, Decision::Convert },
        { "failed twice", { { Event::Failed, kFirst }, { Event::Failed, kChanged } }, kChangedAgain, Decision::GivenUp },
        { "failed, then converted", { { Event::Failed, kFirst }, { Event::Done, kChanged } }, kChanged, Decision::Done },
    };
    for (const Case& c : cases) {
        QTemporaryDir out;
        JTCliWatchJournal journal(out.path());
        QString problem;
        // A folder without a journal file must still load, and it loads as an empty history.
        ASSERT_TRUE(journal.load(&problem)) << "no journal yet is an empty one";
        apply(&journal, c.steps);
        EXPECT_STREQ(name(journal.decide("/in/a.mp4", c.now)), name(c.expected)) << c.history;
        // A path with no history is always Convert, which shows that history is kept per input
        // path.
        EXPECT_STREQ(name(journal.decide("/in/other.mp4", c.now)), "Convert") << c.history;

        // A second journal on the same folder reads the file back, so its decisions rest on what
        // was written and not on the first object's memory.
        JTCliWatchJournal restarted(out.path());
        ASSERT_TRUE(restarted.load(&problem)) << problem.toStdString();
        EXPECT_STREQ(name(restarted.decide("/in/a.mp4", c.now)), name(c.expected)) << c.history << " after a restart";
        // Only the histories that end in Done recorded /out/a.mp4.mkv, and only those should make
        // it a known output.
        EXPECT_EQ(restarted.isOutput("/out/a.mp4.mkv"), c.expected == Decision::Done) << c.history;
    }
}

// A write cut short by a crash leaves half a line: it is ignored, and the
// next record starts a line of its own.
TEST(JTCliWatchJournal, AHalfWrittenLineIsIgnored)
{
    QTemporaryDir out;
    {
        JTCliWatchJournal journal(out.path());
        QString problem;
        ASSERT_TRUE(journal.load(&problem));
        apply(&journal, { { Event::Done, kFirst } });
    }
    QFile file(out.filePath(JTCliWatchJournal::kFileName));
    ASSERT_TRUE(file.open(QIODevice::Append));
    // The record stops mid-value, with no closing brace and no newline, as a crash during a write
    // would leave it.
    file.write(R"({"input":"/in/b.mp4","size":5,"modified":9,"status":"do)");
    file.close();

    JTCliWatchJournal restarted(out.path());
    QString problem;
    ASSERT_TRUE(restarted.load(&problem));
    EXPECT_STREQ(name(restarted.decide("/in/a.mp4", kFirst)), "Done");
    // The input named only in the broken line counts as never seen.
    EXPECT_STREQ(name(restarted.decide("/in/b.mp4", Signature{ 5, 9 })), "Convert");
    // This record follows the broken tail. The third load below finds c.mp4 failed only if this
    // record got a line of its own instead of being joined to the fragment.
    ASSERT_TRUE(restarted.recordFailed("/in/c.mp4", kFirst, "broken", &problem));

    JTCliWatchJournal third(out.path());
    ASSERT_TRUE(third.load(&problem));
    EXPECT_STREQ(name(third.decide("/in/c.mp4", kFirst)), "WaitForChange");
}
