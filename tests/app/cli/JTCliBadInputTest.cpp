// Damaged inputs through quenra-cli: it says why a job gave nothing usable,
// and a stop still leaves a playable file.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include "BadInputFixtures.h"
#include "QuenraTestCli.h"
#include "TranscodeTestKit.h"

using namespace transcodetest;
using namespace badinput;

namespace {

struct CliRun {
    int exitCode = -1;
    QString out;
};

// Both streams in one text: the reasons go to standard error.
CliRun cli(const QStringList& arguments)
{
    const QuenraTestCli::Run run = QuenraTestCli::run(arguments, 120000);
    return CliRun{ run.exitCode, run.out + run.err };
}

} // namespace

// quenra-cli says why a job gave nothing usable instead of reporting it
// converted, and leaves no empty file behind.
TEST(BadInputCli, JobsWithNothingUsableFailWithTheReason)
{
    struct Case {
        const char* name;
        std::string input;
        QStringList options;
        int exitCode;
        const char* said;
        bool outputKept;
    };
    const Case cases[] = {
        { "intact", intactClip(), {}, 0, "Summary: 1 converted, 0 failed", true },
        { "start past the end", intactClip(), { "--start", "5" }, 1,
          "--start 5.0 s lies past the end of badinput-intact.mp4, which is 2.0 s long", false },
        { "nothing decodes", allVideoDamaged(), {}, 1, "nothing in the input could be decoded", false },
        { "only the sound decodes", videoDamagedWithSound(), {}, 1,
          "no picture of the input's video could be decoded; the output holds only sound", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.input.empty());
        QTemporaryDir dir;
        const CliRun run = cli(QStringList{ "convert", "--preset", "0/0", "--out", dir.path() } + c.options
                               + QStringList{ QString::fromStdString(c.input) });
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(c.said)) << run.out.toStdString();
        const QString output = dir.filePath(QFileInfo(QString::fromStdString(c.input)).fileName() + ".mp4");
        EXPECT_EQ(QFileInfo::exists(output), c.outputKept);
    }
}

// Two jobs failing side by side: the summary gives each its own reason.
TEST(BadInputCli, TwoFailingJobsAtOnceEachSayWhy)
{
    const std::string nothing = allVideoDamaged();
    const std::string onlySound = videoDamagedWithSound();
    ASSERT_FALSE(nothing.empty());
    ASSERT_FALSE(onlySound.empty());
    QTemporaryDir dir;
    const CliRun run = cli({ "convert", "--preset", "0/0", "--jobs", "2", "--out", dir.path(),
                             QString::fromStdString(nothing), QString::fromStdString(onlySound) });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains("Summary: 0 converted, 2 failed, 0 stopped")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("failed   badinput-all-damaged.mp4: nothing in the input could be decoded"))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("failed   badinput-all-damaged-with-sound.mp4: no picture of the input's video could "
                                 "be decoded; the output holds only sound"))
        << run.out.toStdString();
}

// SIGTERM (a job runner, `timeout`) ends conversions as Ctrl-C does: the
// file gets its index and plays. Killed outright, an MP4 had none.
TEST(BadInputCli, TerminateFinishesTheOutput)
{
    const std::string input = hourJump();
    ASSERT_FALSE(input.empty());
    QTemporaryDir dir;
    QProcess process;
    process.start(QuenraTestCli::program(), { "convert", "--preset", "0/0", "--out", dir.path(), QString::fromStdString(input) });
    ASSERT_TRUE(process.waitForStarted());
    QByteArray seen;
    while (!seen.contains("%") && process.state() == QProcess::Running) {
        process.waitForReadyRead(1000);
        seen += process.readAllStandardOutput();
    }
    ASSERT_EQ(process.state(), QProcess::Running) << "the conversion ended before it could be stopped";
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(60000));
    seen += process.readAllStandardOutput();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 130);
    EXPECT_TRUE(seen.contains("Summary: 0 converted, 0 failed, 1 stopped")) << seen.toStdString();
    const QJsonObject probed = probe(dir.filePath("badinput-hour-jump.ts.mp4").toStdString());
    EXPECT_GT(number(probed.value("format").toObject(), "duration"), 0.0);
}
