// quenra-cli convert --job-list: a list of jobs split over runs with
// --shard, one result line per job with --json, and --skip-done on a re-run.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <map>

#include "QuenraTestCli.h"
#include "QuenraTestMedia.h"

namespace {

// The MP3 with a cover that every input of these tests is copied from.
QString soundClip()
{
    return QString::fromStdString(QuenraTestMedia::path(QuenraTestMedia::Mp3WithCover));
}

// The result lines (each job's last line, which has a "status") of a --json
// run, by input.
std::map<QString, QJsonObject> results(const QString& out)
{
    std::map<QString, QJsonObject> byInput;
    // Each non-empty line is parsed alone; a line that is not a JSON object gives an empty object,
    // which has no "status" and is dropped.
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        if (object.contains("status"))
            byInput[object.value("input").toString()] = object;
    }
    return byInput;
}

} // namespace

TEST(JTCliJobListConvert, TwoShardsTogetherConvertTheWholeListOnce)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    const QString out = root.filePath("out");
    const QString own = root.filePath("own folder");
    QStringList inputs;
    for (const char* name : { "a.mp3", "b.mp3", "c d.mp3", "e.mp3" }) {
        inputs << root.filePath(name);
        ASSERT_TRUE(QFile::copy(soundClip(), inputs.back()));
    }
    const QString missing = root.filePath("missing.mp3");
    QFile list(root.filePath("jobs.jsonl"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // The comment and blank lines are not jobs: the list holds five jobs, indexed 0 a.mp3, 1 b.mp3
    // with its own folder, 2 c d.mp3 cut from 1 s to 0:02, 3 the missing file with its own preset,
    // and 4 e.mp3.
    list.write("# four files and one that is not there\n");
    list.write(QStringLiteral("{\"input\": \"%1\"}\n").arg(inputs[0]).toUtf8());
    list.write(QStringLiteral("{\"input\": \"%1\", \"out\": \"%2\"}\n").arg(inputs[1], own).toUtf8());
    list.write("\n");
    list.write(QStringLiteral("{\"input\": \"%1\", \"start\": 1, \"end\": \"0:02\"}\n").arg(inputs[2]).toUtf8());
    list.write(QStringLiteral("{\"input\": \"%1\", \"preset\": \"2/0\"}\n").arg(missing).toUtf8());
    list.write(QStringLiteral("{\"input\": \"%1\"}\n").arg(inputs[3]).toUtf8());
    list.close();

    // Jobs 0, 2, 4 and jobs 1, 3; "--jobs FILE" is the same as "--job-list FILE".
    const QuenraTestCli::Run shard0 = QuenraTestCli::run(
        { "convert", "--json", "--preset", "2/0", "--out", out, "--job-list", list.fileName(), "--shard", "0/2" });
    const QuenraTestCli::Run shard1 = QuenraTestCli::run(
        { "convert", "--json", "--preset", "2/0", "--out", out, "--jobs", list.fileName(), "--shard", "1/2" });
    EXPECT_EQ(shard0.exitCode, 0) << shard0.out.toStdString() << shard0.err.toStdString();
    // Shard 1/2 gets jobs 1 and 3, and the missing input makes the run end with 1 while shard 0/2
    // ends with 0.
    EXPECT_EQ(shard1.exitCode, 1) << "the missing input is job 3" << shard1.out.toStdString();

    const auto part0 = results(shard0.out);
    const auto part1 = results(shard1.out);
    EXPECT_EQ(part0.size(), 3u);
    EXPECT_EQ(part1.size(), 2u);
    const QStringList expected0 = { inputs[0], inputs[2], inputs[3] };
    for (const QString& input : expected0)
        EXPECT_EQ(part0.count(input), 1u) << input.toStdString();
    EXPECT_EQ(part1.count(inputs[1]), 1u);
    EXPECT_EQ(part1.count(missing), 1u);

    // Each done result names an existing output, has a null reason and a number of seconds.
    for (const auto& [input, result] : part0) {
        EXPECT_EQ(result.value("status").toString(), "done") << input.toStdString();
        EXPECT_TRUE(QFileInfo::exists(result.value("output").toString())) << input.toStdString();
        EXPECT_TRUE(result.value("reason").isNull());
        EXPECT_TRUE(result.value("seconds").isDouble());
    }
    // The job's "out" overrides the run's --out; the output name is the input name with .mp3
    // added.
    EXPECT_EQ(part1.at(inputs[1]).value("output").toString(), own + "/b.mp3.mp3") << "the job's own folder";
    EXPECT_EQ(part1.at(missing).value("status").toString(), "failed");
    EXPECT_TRUE(part1.at(missing).value("reason").toString().contains("No such file")) << shard1.out.toStdString();

    // A second run of the first shard leaves its jobs out.
    const QuenraTestCli::Run rerun = QuenraTestCli::run({ "convert", "--json", "--preset", "2/0", "--out", out,
                                                          "--job-list", list.fileName(), "--shard", "0/2", "--skip-done" });
    EXPECT_EQ(rerun.exitCode, 0) << rerun.out.toStdString();
    const auto skipped = results(rerun.out);
    ASSERT_EQ(skipped.size(), 3u);
    for (const auto& [input, result] : skipped) {
        EXPECT_EQ(result.value("status").toString(), "skipped") << input.toStdString();
        EXPECT_TRUE(result.value("reason").toString().contains("exists already")) << input.toStdString();
    }
    // Still three files in out, since b.mp3 went to its own folder and nothing was converted
    // again.
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 3) << QDir(out).entryList().join(", ").toStdString();
}

TEST(JTCliJobListConvert, AMistakeAnywhereInTheListStopsEveryShardBeforeWork)
{
    QTemporaryDir dir;
    QFile list(dir.filePath("jobs.jsonl"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("{\"input\": \"a.mp3\"}\n{\"input\": \"b.mp3\", \"preset\": \"no such preset at all\"}\n");
    list.close();
    struct Case {
        QStringList arguments;
        const char* says;
    };
    const Case cases[] = {
        { { "--job-list", list.fileName(), "--shard", "0/2" }, "job list line 2: " },
        { { "--job-list", list.fileName(), "--shard", "2/2" }, "--shard takes I/N" },
        { { "--shard", "0/2", "a.mp3" }, "--shard divides a job list" },
        { { "--job-list", list.fileName(), "a.mp3" }, "give input files or a job list, not both" },
        { { "--job-list", list.fileName(), "--merge" }, "--merge joins the files given" },
        { { "--jobs", "0" }, "--jobs needs a number of 1 or more" },
    };
    for (const Case& c : cases) {
        const QuenraTestCli::Run run = QuenraTestCli::run(QStringList{ "convert", "--out", dir.path() } + c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
    }
    // Only the list is left in the folder, so no case wrote an output.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({ "jobs.jsonl" }));
}
