// The job list of "quenra-cli convert --job-list": one JSON object per line.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "JTCliJobList.h"

// Each row gives one line and the value every Job field must hold after parsing it; an empty
// expected value stands for a key the line leaves out. The rows also show that key order does not
// matter, that spaces around the object are accepted, that a null "end" reads like an absent one,
// and that numbers given for "start" and "end" come back as text, so 12.5 becomes "12.5" and 90
// becomes "90".
TEST(JTCliJobList, ReadsEachKeyOfALine)
{
    struct Case {
        const char* line;
        const char* input;
        const char* preset;
        const char* folder;
        const char* edit;
        const char* start;
        const char* end;
    };
    const Case cases[] = {
        { R"({"input":"a.mp4"})", "a.mp4", "", "", "", "", "" },
        { R"({"input":"b c.mov","preset":"mp4-video","out":"/srv/out","edit":"b.edit","start":"0:30","end":"1:00"})",
          "b c.mov", "mp4-video", "/srv/out", "b.edit", "0:30", "1:00" },
        { R"({"input":"n.mkv","preset":"0/3","start":12.5,"end":90})", "n.mkv", "0/3", "", "", "12.5", "90" },
        { R"(  {"end":null,"input":"ü:*.mp4"}  )", "ü:*.mp4", "", "", "", "", "" },
    };
    for (const Case& c : cases) {
        JTCliJobList::Job job;
        QString problem;
        ASSERT_TRUE(JTCliJobList::parseLine(QString::fromUtf8(c.line), &job, &problem)) << c.line << ": "
                                                                                        << problem.toStdString();
        // Only the input is built with fromUtf8, because the last row's name holds a non-ASCII
        // letter; the other expected values are plain ASCII.
        EXPECT_EQ(job.input, QString::fromUtf8(c.input)) << c.line;
        EXPECT_EQ(job.preset, c.preset) << c.line;
        EXPECT_EQ(job.folder, c.folder) << c.line;
        EXPECT_EQ(job.edit, c.edit) << c.line;
        EXPECT_EQ(job.start, c.start) << c.line;
        EXPECT_EQ(job.end, c.end) << c.line;
    }
}

// Each row names one way a line can be rejected. The check only needs "says" to be a substring of
// the problem, so the message may add more around it. An empty "input" counts as no input at all,
// and a number is refused for "preset" even though "start" accepts one.
TEST(JTCliJobList, SaysWhatIsWrongWithALine)
{
    struct Case {
        const char* line;
        const char* says;
    };
    const Case cases[] = {
        { R"({"input":"a.mp4",)", "not JSON" },
        { R"(["a.mp4"])", "a job is a JSON object" },
        { R"({"preset":"0/0"})", "no \"input\" file" },
        { R"({"input":""})", "no \"input\" file" },
        { R"({"input":"a.mp4","output":"x"})", "unknown key \"output\"" },
        { R"({"input":"a.mp4","preset":3})", "\"preset\" is a text" },
        { R"({"input":"a.mp4","start":[1]})", "\"start\" and \"end\" are seconds or hh:mm:ss" },
    };
    for (const Case& c : cases) {
        JTCliJobList::Job job;
        QString problem;
        EXPECT_FALSE(JTCliJobList::parseLine(QString::fromUtf8(c.line), &job, &problem)) << c.line;
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.says))) << c.line << ": " << problem.toStdString();
    }
}

// Jobs are numbered over the jobs alone, so that blank and comment lines
// do not move a job to another shard; a bad line is named by its line.
TEST(JTCliJobList, NumbersJobsAndNamesBadLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("jobs.jsonl");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# day one\n{\"input\":\"a.mp4\"}\n\n{\"input\":\"b.mp4\"}\r\n   \n{\"input\":\"c.mp4\"}");
    file.close();

    JTCliJobList list;
    QString problem;
    ASSERT_TRUE(list.read(path, &problem)) << problem.toStdString();
    ASSERT_EQ(list.jobs().size(), 3u);
    const int lines[] = { 2, 4, 6 };
    for (int i = 0; i < 3; ++i) {
        // Job numbers count from 0 over the jobs alone, while line numbers count from 1 over every
        // line of the file.
        EXPECT_EQ(list.jobs()[size_t(i)].number, i);
        EXPECT_EQ(list.jobs()[size_t(i)].line, lines[i]);
    }
    EXPECT_EQ(list.jobs()[1].input, "b.mp4") << "a Windows line end is no part of the job";

    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("\n{\"input\":\"d.mp4\", \"start\": true}\n");
    file.close();
    // One bad line makes the whole read fail, even though the first three jobs are still good.
    EXPECT_FALSE(list.read(path, &problem));
    EXPECT_TRUE(problem.contains("line 7:")) << problem.toStdString();
    // A path that cannot be opened fails with its own message rather than with an empty list.
    EXPECT_FALSE(list.read(dir.filePath("missing.jsonl"), &problem));
    EXPECT_TRUE(problem.contains("cannot read the job list")) << problem.toStdString();
}
