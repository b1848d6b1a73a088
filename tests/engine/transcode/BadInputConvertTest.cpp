// Damaged, empty and odd inputs through the decoder, the conversion task
// and quenra-cli: nothing may crash or hang, a damaged packet may cost only
// its own picture, and an output without frames is never a success.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <functional>

#include "ASDemuxerSource.h"
#include "QuenraTestCli.h"
#include "TranscodeTestKit.h"

using namespace transcodetest;

namespace {


// Runs ffmpeg with `arguments`; true when it succeeded.
bool ffmpeg(const QStringList& arguments)
{
    QProcess process;
    process.start("ffmpeg", QStringList{ "-v", "error", "-y" } + arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Byte position and size of every video packet of `path`.
std::vector<std::pair<qint64, qint64>> videoPackets(const QString& path)
{
    const QByteArray csv = runTool("ffprobe", { "-v", "error", "-select_streams", "v", "-show_entries",
                                                "packet=pos,size", "-of", "csv=p=0", path });
    std::vector<std::pair<qint64, qint64>> packets;
    for (const QByteArray& line : csv.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() == 2)
            packets.emplace_back(fields[1].toLongLong(), fields[0].toLongLong());
    }
    return packets;
}

// Makes `name` in the test media folder once: `make` writes the file given to
// it, which is renamed into place only when complete, so that test programs
// running at the same time never see half a fixture.
std::string fixture(const QString& name, const std::function<bool(const QString&)>& make)
{
    const QString path = QString::fromStdString(QuenraTestMedia::directory()) + "/" + name;
    if (QFileInfo::exists(path))
        return path.toStdString();
    const QString partial = path + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    if (!make(partial) || !(QFile::rename(partial, path) || QFileInfo::exists(path))) {
        QFile::remove(partial);
        ADD_FAILURE() << "could not make " << name.toStdString();
        return {};
    }
    return path.toStdString();
}

// 2 s of 160x120 H.264 at 25 fps in one group of pictures (a key frame only
// at the start), optionally with a tone; the length prefix of the video
// packets chosen by `damage` (by packet number) is overwritten so that the
// decoder refuses those packets as invalid.
std::string h264Clip(const QString& name, bool withAudio, const std::function<bool(int)>& damage)
{
    return fixture(name, [&](const QString& out) {
        QStringList arguments{ "-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=2" };
        if (withAudio)
            arguments << QStringList{ "-f", "lavfi", "-i", "sine=d=2", "-c:a", "aac" };
        arguments << QStringList{ "-c:v", "libx264", "-g", "1000", "-bf", "0", "-pix_fmt", "yuv420p", "-f", "mp4", out };
        if (!ffmpeg(arguments))
            return false;
        const auto packets = videoPackets(out);
        QFile file(out);
        if (packets.size() != 50 || !file.open(QIODevice::ReadWrite))
            return false;
        for (int k = 0; k < static_cast<int>(packets.size()); ++k) {
            if (!damage(k))
                continue;
            file.seek(packets[k].first);
            file.write("\xff\xff\xff\xff", 4);
        }
        return true;
    });
}

std::string intactClip() { return h264Clip("badinput-intact.mp4", false, [](int) { return false; }); }
std::string oneDamagedPacket() { return h264Clip("badinput-one-damaged.mp4", false, [](int k) { return k == 12; }); }
std::string allVideoDamaged() { return h264Clip("badinput-all-damaged.mp4", false, [](int) { return true; }); }
std::string videoDamagedWithSound()
{
    return h264Clip("badinput-all-damaged-with-sound.mp4", true, [](int) { return true; });
}

// 2 s of video and sound whose timestamps jump an hour ahead after 1 s: a
// conversion of it runs for a long time.
std::string hourJump()
{
    return fixture("badinput-hour-jump.ts", [](const QString& out) {
        return ffmpeg({ "-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=2", "-f", "lavfi", "-i", "sine=d=2", "-c:v",
                        "mpeg2video", "-c:a", "mp2", "-bsf:v", "setts=ts=TS+if(gte(N\\,25)\\,3600*90000\\,0)",
                        "-bsf:a", "setts=ts=TS+if(gte(N\\,40)\\,3600*90000\\,0)", "-f", "mpegts", out });
    });
}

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

// A damaged packet in the middle of a long group of pictures: the decoder
// skips it and goes on from its reference pictures. Resetting the decoder
// instead lost every picture up to the next key frame.
TEST(BadInputDecode, DamagedPacketsCostOnlyTheirOwnPictures)
{
    struct Case {
        const char* name;
        std::string path;
        size_t minimum;
        size_t maximum;
    };
    const Case cases[] = {
        { "intact", intactClip(), 50, 50 },
        { "packet 12 damaged", oneDamagedPacket(), 48, 50 },
        { "every packet damaged", allVideoDamaged(), 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.path.empty());
        Ref<ASDemuxerSource> source(new ASDemuxerSource(c.path.c_str()));
        testing::internal::CaptureStderr();
        ASSERT_EQ(source->openIOSource(true), 0);
        size_t pictures = 0;
        for (int polls = 0;; ++polls) {
            ASSERT_LT(polls, 10000) << "the video never ends";
            if (Ref<ASVideoFrame> frame{ source->nextVideo() })
                ++pictures;
            else if (source->decodeEnd(ASMediaTypeVideo))
                break;
        }
        testing::internal::GetCapturedStderr();
        EXPECT_GE(pictures, c.minimum);
        EXPECT_LE(pictures, c.maximum);
    }
}

// A job that writes no frame at all (a window past the end, an input of
// which nothing decodes) completes as failed, not as a success.
TEST(BadInputConvert, JobWithoutAnyFrameFails)
{
    struct Case {
        const char* name;
        int64_t start;
        int64_t end;
        int expected;
    };
    const Case cases[] = {
        { "whole input", 0, 0, ASTranscodingCompleteSuccess },
        { "window inside", kSecond / 2, kSecond, ASTranscodingCompleteSuccess },
        { "start past the end", 5 * kSecond, 0, ASTranscodingCompleteFailed },
        { "window past the end", 5 * kSecond, 6 * kSecond, ASTranscodingCompleteFailed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticPlan plan;
        plan.videoLength = plan.audioLength = 2 * kSecond;
        Ref<SyntheticSource> source(new SyntheticSource(plan));
        Ref<ASFormatDescription> preset = makePreset(PresetPlan{});
        testing::internal::CaptureStderr();
        const RunResult run = runConversion(source.get(), preset.get(), QuenraTestMedia::scratchPath("window.mkv"),
                                            c.start, c.end);
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(run.started, 0);
        EXPECT_EQ(run.result, c.expected);
        EXPECT_EQ(run.completions, 1);
    }

    // The same through the decoder: a file whose video never decodes.
    const std::string damaged = allVideoDamaged();
    ASSERT_FALSE(damaged.empty());
    Ref<ASDemuxerSource> source(new ASDemuxerSource(damaged.c_str()));
    Ref<ASFormatDescription> preset = makePreset(PresetPlan{});
    testing::internal::CaptureStderr();
    ASSERT_EQ(source->openIOSource(true), 0);
    const RunResult run = runConversion(source.get(), preset.get(), QuenraTestMedia::scratchPath("undecodable.mkv"));
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(run.started, 0);
    EXPECT_EQ(run.result, ASTranscodingCompleteFailed);
}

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
