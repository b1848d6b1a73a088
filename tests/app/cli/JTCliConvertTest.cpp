// quenra-cli's presets, probe and convert commands, run as a user runs them.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>

#include "QuenraTestCli.h"
#include "TranscodeTestKit.h"

using namespace transcodetest;

namespace {

using CliRun = QuenraTestCli::Run;

// Every test in this file runs the CLI through this wrapper and checks its exit code and its
// output streams.
CliRun cli(const QStringList& arguments) { return QuenraTestCli::run(arguments); }

// A copy of the standard clip under a name of the test's choosing.
QString clipNamed(const QTemporaryDir& dir, const QString& name)
{
    // Output names are built from the source file name, e.g. clip.mp4 becomes clip.mp4.mkv, so
    // tests copy the clip under the name they want.
    const QString path = dir.filePath(name);
    QFile::copy(QString::fromStdString(QuenraTestMedia::path(QuenraTestMedia::H264AacMp4)), path);
    return path;
}

double durationOf(const QString& path)
{
    // The duration, in seconds, from ffprobe's format section rather than from any single stream.
    return number(probe(path.toStdString()).value("format").toObject(), "duration");
}

} // namespace

TEST(JTCliPresets, ListsEveryPresetWithItsNumber)
{
    const CliRun run = cli({ "presets" });
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // MultilineOption lets ^ match at each line start. A row is two spaces, the preset number, the
    // name, then its codec.
    EXPECT_TRUE(run.out.contains(QRegularExpression("^  0/0 +MP4 Video +H\\.264", QRegularExpression::MultilineOption)))
        << run.out.toStdString();
    // Preset numbers can have three parts, as in 3/1/1.
    EXPECT_TRUE(run.out.contains(QRegularExpression("^  3/1/1 +Android Phone ", QRegularExpression::MultilineOption)));
    // Each container's line lists its video codecs, then its audio codecs after the slash.
    EXPECT_TRUE(run.out.contains("[mkv: h264 h265 vp9 mpeg4 vp8 mjpeg / aac ac3 mp3 vorbis mp2]"));

    // --catalogue pointing at a folder that does not exist must give exit 1 and an error naming
    // format.fcfg.
    const CliRun elsewhere = cli({ "presets", "--catalogue", QDir::tempPath() + "/quenra-no-catalogue-here" });
    EXPECT_EQ(elsewhere.exitCode, 1);
    EXPECT_TRUE(elsewhere.err.contains("there is no preset catalogue (format.fcfg)")) << elsewhere.err.toStdString();
}

TEST(JTCliProbe, DescribesContainerAndStreams)
{
    QTemporaryDir dir;
    const QString clip = clipNamed(dir, "clip.mp4");
    // One readable and one missing file: the clip is still described, but the failure makes the
    // exit status 1.
    const CliRun run = cli({ "probe", clip, dir.filePath("missing.mp4") });
    EXPECT_EQ(run.exitCode, 1) << "one file could not be read";
    EXPECT_TRUE(run.out.contains("  container  mov,mp4,m4a,3gp,3g2,mj2")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("  duration   00:00:03.")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("  bit rate   "));
    // #\d matches the stream index, so the test does not depend on stream order.
    EXPECT_TRUE(run.out.contains(QRegularExpression("#\\d  video  h264  320x240  25 fps"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QRegularExpression("#\\d  audio  aac  48000 Hz  2 channels"))) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains("missing.mp4: No such file or directory")) << run.err.toStdString();
}

TEST(JTCliConvert, NamesOutputsAsTheProgramAndNeverReplacesAFile)
{
    QTemporaryDir dir;
    const QString clip = clipNamed(dir, "clip.mp4");
    const QString out = dir.filePath("out");
    // The same conversion runs twice into one folder. Each run must succeed and report exactly one
    // converted file.
    for (int round = 0; round < 2; ++round) {
        const CliRun run = cli({ "convert", "--preset", "MKV Video", "--out", out, clip });
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        EXPECT_TRUE(run.out.contains("Summary: 1 converted, 0 failed, 0 stopped")) << run.out.toStdString();
    }
    ASSERT_TRUE(QFileInfo::exists(out + "/clip.mp4.mkv"));
    // The first name is taken, so the second output gets " 1" before the extension and the first
    // file is left alone.
    ASSERT_TRUE(QFileInfo::exists(out + "/clip.mp4 1.mkv")) << "the second run takes the next free name";
    const QJsonObject probed = probe((out + "/clip.mp4 1.mkv").toStdString());
    EXPECT_EQ(probed.value("format").toObject().value("format_name").toString(), "matroska,webm");
    EXPECT_EQ(streamOfType(probed, "video").value("codec_name").toString(), "h264");
    EXPECT_EQ(streamOfType(probed, "audio").value("codec_name").toString(), "aac");
    EXPECT_NEAR(durationOf(out + "/clip.mp4.mkv"), 3.0, 0.1);
}

TEST(JTCliConvert, AdvancedChoicesPickEntriesByTheirText)
{
    QTemporaryDir dir;
    const QString clip = clipNamed(dir, "clip.mp4");
    // The preset is picked by its number "0/2". The advanced options are picked by the text of
    // their entries, and the output is checked against each choice.
    const CliRun run = cli({ "convert", "--preset", "0/2", "--video-codec", "mpeg4", "--resolution", "640x480",
                             "--fps", "15 FPS", "--quality", "lower", "--audio-codec", "mp3", "--sample-rate",
                             "22.05 khz", "--channels", "mono", "--out", dir.path(), clip });
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    // Preset 0/2 writes Matroska, so the output is clip.mp4.mkv.
    const QJsonObject probed = probe(dir.filePath("clip.mp4.mkv").toStdString());
    const QJsonObject video = streamOfType(probed, "video");
    const QJsonObject audio = streamOfType(probed, "audio");
    EXPECT_EQ(video.value("codec_name").toString(), "mpeg4");
    EXPECT_EQ(number(video, "width"), 640);
    EXPECT_EQ(number(video, "height"), 480);
    EXPECT_EQ(video.value("r_frame_rate").toString(), "15/1");
    EXPECT_EQ(audio.value("codec_name").toString(), "mp3");
    EXPECT_EQ(number(audio, "sample_rate"), 22050);
    EXPECT_EQ(number(audio, "channels"), 1);

    // A frame rate the preset does not offer is a usage error (exit 2). The message lists the
    // rates it does offer.
    const CliRun wrong = cli({ "convert", "--preset", "0/2", "--fps", "17 FPS", "--out", dir.path(), clip });
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.err.contains("frame rate \"17 FPS\" is not offered by this preset; choose one of: \"Auto\", "
                                   "\"15 FPS\""))
        << wrong.err.toStdString();
}

TEST(JTCliConvert, CutWindowAndMerge)
{
    QTemporaryDir dir;
    const QString first = clipNamed(dir, "a.mp4");
    const QString second = clipNamed(dir, "b.mp4");

    // Encoded: a copied cut would start at the key frame before 0.5 s.
    const CliRun cut = cli({ "convert", "--preset", "0/0", "--reencode", "--start", "0.5", "--end", "00:00:02.5",
                             "--out", dir.filePath("cut"), first });
    // With --reencode the cut runs from 0.5 s to 2.5 s, which gives the 2.0 s checked next.
    ASSERT_EQ(cut.exitCode, 0) << cut.out.toStdString();
    EXPECT_NEAR(durationOf(dir.filePath("cut/a.mp4.mp4")), 2.0, 0.1);

    // --merge joins both inputs into one output. The checks below expect a single file.
    const CliRun merged = cli({ "convert", "--merge", "--preset", "0/0", "--out", dir.filePath("merged"), first, second });
    ASSERT_EQ(merged.exitCode, 0) << merged.out.toStdString();
    const QStringList outputs = QDir(dir.filePath("merged")).entryList(QDir::Files);
    ASSERT_EQ(outputs.size(), 1);
    // The merged file gets a generated name: "Merged-", eight digits, six digits, then am or pm.
    EXPECT_TRUE(QRegularExpression("^Merged-\\d{8}-\\d{6}-(am|pm)\\.mp4$").match(outputs.first()).hasMatch())
        << outputs.first().toStdString();
    // Two copies of the 3 s clip make about 6 s.
    EXPECT_NEAR(durationOf(dir.filePath("merged/" + outputs.first())), 6.0, 0.15);
}

// The clip already is H.264 and AAC as the preset wants them: its streams
// are copied, and a cut from 1.5 s starts at the key frame at 1.0 s, unless
// --reencode asks for encoding.
TEST(JTCliConvert, StreamsThatFitAreCopiedUnlessReencodeIsAsked)
{
    QTemporaryDir dir;
    const QString clip = clipNamed(dir, "clip.mp4");
    // Copied streams from 1.5 s start at the key frame at 1.0 s, so 3.0 − 1.0 gives about 2.0 s.
    const CliRun copied = cli({ "convert", "--preset", "MKV Video", "--start", "1.5", "--out", dir.filePath("copied"), clip });
    ASSERT_EQ(copied.exitCode, 0) << copied.out.toStdString() << copied.err.toStdString();
    EXPECT_TRUE(copied.out.contains("video and audio copied as they are; the cut starts at the key frame at 1.00 s"))
        << copied.out.toStdString();
    EXPECT_NEAR(durationOf(dir.filePath("copied/clip.mp4.mkv")), 2.0, 0.1);

    const CliRun encoded = cli({ "convert", "--preset", "MKV Video", "--reencode", "--start", "1.5", "--out",
                                 dir.filePath("encoded"), clip });
    ASSERT_EQ(encoded.exitCode, 0) << encoded.out.toStdString() << encoded.err.toStdString();
    // Encoded, the cut starts exactly at 1.5 s, leaving 3.0 − 1.5 = 1.5 s.
    EXPECT_FALSE(encoded.out.contains("copied")) << encoded.out.toStdString();
    EXPECT_NEAR(durationOf(dir.filePath("encoded/clip.mp4.mkv")), 1.5, 0.1);
}

TEST(JTCliConvert, FailuresAreReportedAndMakeTheExitStatusNonZero)
{
    QTemporaryDir dir;
    const QString clip = clipNamed(dir, "clip.mp4");
    // A text file with a media extension, to make one job of the batch fail.
    QFile notMedia(dir.filePath("notes.mp4"));
    ASSERT_TRUE(notMedia.open(QIODevice::WriteOnly));
    notMedia.write("just some words\n");
    notMedia.close();

    // A failed job does not stop the others: one is converted, one fails, and the exit status is
    // 1.
    const CliRun mixed = cli({ "convert", "--preset", "0/0", "--out", dir.filePath("out"), clip, notMedia.fileName() });
    EXPECT_EQ(mixed.exitCode, 1);
    EXPECT_TRUE(mixed.out.contains("Summary: 1 converted, 1 failed, 0 stopped")) << mixed.out.toStdString();
    EXPECT_TRUE(mixed.out.contains("notes.mp4: not a media file the engine can read")) << mixed.out.toStdString();

    // /proc is a folder where no file can be created, so the job fails with that reason.
    const CliRun unwritable = cli({ "convert", "--preset", "0/0", "--out", "/proc", clip });
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_TRUE(unwritable.out.contains("failed   clip.mp4: cannot create a file in /proc: "))
        << unwritable.out.toStdString();
}

// Ctrl-C stops the running conversions: their files are finished, only
// shorter, and the exit status says so.
TEST(JTCliConvert, InterruptStopsRunningJobsAndKeepsValidFiles)
{
    QTemporaryDir dir;
    const QString longClip = dir.filePath("long.mp4");
    QProcess make;
    // A 120 s clip keeps the conversions running long enough to interrupt them midway.
    make.start("ffmpeg", { "-v", "error", "-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=120", "-f", "lavfi", "-i",
                           "sine=d=120", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", longClip });
    ASSERT_TRUE(make.waitForFinished(120000));
    ASSERT_EQ(make.exitCode(), 0);

    QProcess process;
    // The same source three times. The expected "not started" line shows that at least one job has
    // not begun when the interrupt comes.
    process.start(QuenraTestCli::program(),
                  { "convert", "--preset", "0/0", "--out", dir.filePath("out"), longClip, longClip, longClip });
    ASSERT_TRUE(process.waitForStarted());
    // The plain progress lines show when the conversions are under way.
    QByteArray seen;
    // Reads output in one-second waits until a progress figure such as "10." or "20." appears, or
    // the process ends on its own.
    while (!seen.contains("10.") && !seen.contains("20.") && process.state() == QProcess::Running) {
        process.waitForReadyRead(1000);
        seen += process.readAllStandardOutput();
    }
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(60000));
    seen += process.readAllStandardOutput();
    // 130 is the conventional status for a process stopped by SIGINT (128 + 2).
    EXPECT_EQ(process.exitCode(), 130);
    const QString out = QString::fromUtf8(seen);
    // Jobs that never started count as stopped, so all three are reported as stopped.
    EXPECT_TRUE(out.contains("Summary: 0 converted, 0 failed, 3 stopped")) << out.toStdString();
    EXPECT_TRUE(out.contains("skipped  long.mp4: not started"));
    EXPECT_TRUE(out.contains("Interrupted"));
    // The first output must be a readable file. Its duration lies between 1 s and 110 s of the 120
    // s source, so it is finished but shorter.
    const double duration = durationOf(dir.filePath("out/long.mp4.mp4"));
    EXPECT_GT(duration, 1.0);
    EXPECT_LT(duration, 110.0);
}

// --audio-tracks and --subtitles choose the tracks an output keeps; the
// first stream of a list is the converted one; wrong values are usage
// errors that say what is taken.
TEST(JTCliConvert, TrackOptionsChooseTheKeptTracks)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("two.mkv");
    QFile::copy(QString::fromStdString(QuenraTestMedia::path(QuenraTestMedia::MkvTwoAudioSubtitle)), source);
    struct Case {
        QStringList options;
        // codec_type:language of each output stream, in order.
        QStringList expected;
    };
    // With no options, only the video and the first audio track are kept. "all" with "keep" keeps
    // every track. With "2,1" the French track is also kept, and the expected order still lists
    // English first.
    const Case cases[] = {
        { {}, { "video:", "audio:eng" } },
        { { "--audio-tracks", "all", "--subtitles", "keep" }, { "video:", "audio:eng", "audio:fre", "subtitle:" } },
        { { "--audio-tracks", "2,1" }, { "video:", "audio:eng", "audio:fre" } },
        { { "--audio-tracks", "2" }, { "video:", "audio:fre" } },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        // Each case names its own output file through -o, so earlier outputs cannot affect later
        // checks.
        const QString output = dir.filePath(QString("out%1.mkv").arg(n++));
        const CliRun run = cli(QStringList{ "convert", "--preset", "MKV Video", "-o", output } + c.options
                               + QStringList{ source });
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        QStringList streams;
        for (const QJsonValue& value : probe(output.toStdString()).value("streams").toArray()) {
            const QJsonObject stream = value.toObject();
            // A stream with no language tag yields, e.g., "video:".
            streams << stream.value("codec_type").toString() + ":"
                    + stream.value("tags").toObject().value("language").toString();
        }
        EXPECT_EQ(streams, c.expected);
    }

    // Each bad value must be a usage error (exit 2) whose message says what the option takes.
    const struct {
        QStringList options;
        const char* message;
    } wrong[] = {
        { { "--audio-tracks", "some" }, "--audio-tracks takes first, all or stream numbers" },
        { { "--subtitles", "burn:x" }, "--subtitles takes none, keep or burn:N" },
        { { "--audio-track", "1", "--audio-tracks", "2,1" }, "name different first tracks" },
    };
    for (const auto& w : wrong) {
        const CliRun run = cli(QStringList{ "convert", "--preset", "MKV Video", "--out", dir.path() } + w.options
                               + QStringList{ source });
        EXPECT_EQ(run.exitCode, 2) << w.message;
        EXPECT_TRUE(run.err.contains(w.message)) << run.err.toStdString();
    }

    // A picture subtitle cannot be kept: the job succeeds and says so.
    const QString pictures = dir.filePath("pictures.mkv");
    // A DVD-style picture subtitle cannot become text. The job still succeeds and the notice may
    // appear on either output stream.
    QFile::copy(QString::fromStdString(QuenraTestMedia::path(QuenraTestMedia::MkvDvdSubtitle)), pictures);
    const CliRun kept = cli({ "convert", "--preset", "MKV Video", "--subtitles", "keep", "--out", dir.path(), pictures });
    EXPECT_EQ(kept.exitCode, 0) << kept.err.toStdString();
    EXPECT_TRUE((kept.out + kept.err).contains("is a picture track and cannot be kept as text"))
        << kept.out.toStdString() << kept.err.toStdString();
}
