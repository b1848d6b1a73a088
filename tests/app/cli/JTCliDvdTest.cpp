// quenra-cli dvd info / convert, run as a user runs them.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>

#include "QuenraTestCli.h"
#include "QuenraTestDvd.h"

namespace {

using CliRun = QuenraTestCli::Run;

// Uses QuenraTestCli::run's own default timeout, unlike the calls in the damage tests, which pass
// one explicitly.
CliRun cli(const QStringList& arguments) { return QuenraTestCli::run(arguments); }

QString disc(QuenraTestDvd::Disc which) { return QString::fromStdString(QuenraTestDvd::path(which)); }

// If ffprobe fails or runs past 60 s, stdout does not parse, and an empty object comes back. Later
// lookups then read 0 instead of aborting the test.
QJsonObject probe(const QString& path)
{
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-show_streams", "-show_format", "-of", "json", path});
    ffprobe.waitForFinished(60000);
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}

// Returns the first stream whose codec_type matches, or an empty object when there is none, so a
// missing track shows up as zero fields.
QJsonObject streamOfType(const QJsonObject& probed, const QString& type)
{
    for (const QJsonValue& stream : probed.value("streams").toArray()) {
        if (stream.toObject().value("codec_type").toString() == type)
            return stream.toObject();
    }
    return {};
}

double number(const QJsonObject& object, const char* key) { return object.value(key).toString().toDouble(); }

}  // namespace

TEST(JTCliDvd, InfoListsTheKeptTitlesWithTheirTracks)
{
    // The folder and ISO forms of the same disc must list identical titles.
    for (QuenraTestDvd::Disc which : {QuenraTestDvd::TwoTitleSets, QuenraTestDvd::TwoTitleSetsIso}) {
        const CliRun run = cli({"dvd", "info", disc(which)});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        // One "Volume:" line plus one line per kept title: four titles drawn from two title sets.
        ASSERT_EQ(lines.size(), 5) << run.out.toStdString();
        EXPECT_TRUE(lines[0].startsWith("Volume: ")) << lines[0].toStdString();
        // The size column, which is the fourth field split on double spaces, varies with the
        // encoding. It is copied from the line itself so the rest can be compared exactly, and
        // only its " MB" suffix is checked.
        EXPECT_EQ(lines[1].toStdString(),
                  "1  title 1 in set 1  00:00:35  " + lines[1].section("  ", 3, 3).toStdString() +
                      "  4 chapters  25 fps  audio: English(ac3 2ch), German(ac3 6ch), Unknown(ac3 2ch)  "
                      "subtitles: English, German");
        EXPECT_TRUE(lines[1].section("  ", 3, 3).endsWith(" MB")) << lines[1].toStdString();
        EXPECT_TRUE(lines[2].startsWith("2  title 3 in set 1  00:00:15  "));
        EXPECT_TRUE(lines[3].startsWith("3  title 1 in set 2  00:00:11  "));
        EXPECT_TRUE(lines[3].contains("audio: French(mp2 2ch)  subtitles: none"));
        EXPECT_TRUE(lines[4].startsWith("4  title 2 in set 2  00:00:12  "));
    }
    // Only the ISO form is expected to carry a volume name, and here that name is checked exactly.
    EXPECT_TRUE(cli({"dvd", "info", disc(QuenraTestDvd::TwoTitleSetsIso)}).out.startsWith("Volume: QUENRA_TEST\n"));
}

TEST(JTCliDvd, DiscsWithoutUsableTitlesFailWithTheReason)
{
    struct Case {
        QuenraTestDvd::Disc disc;
        QString reason;
    };
    // The message ends with the disc's own path, so each case below appends it.
    const QString notADvd = "Failed to find any title in dvd ";
    const Case cases[] = {
        {QuenraTestDvd::RandomIso, notADvd + disc(QuenraTestDvd::RandomIso)},
        {QuenraTestDvd::EmptyVideoTs, notADvd + disc(QuenraTestDvd::EmptyVideoTs)},
        {QuenraTestDvd::AllShort, "was rejected (10 s or shorter"},
        {QuenraTestDvd::Encrypted, "this DVD is encrypted and cannot be read without libdvdcss"},
    };
    for (const Case& c : cases) {
        // No --preset is given: the failure must come from reading the disc, before any conversion
        // choice matters.
        const CliRun convert = cli({"dvd", "convert", disc(c.disc), "--title", "1", "--out", QDir::tempPath()});
        EXPECT_EQ(convert.exitCode, 1) << c.reason.toStdString();
        EXPECT_TRUE(convert.err.contains(c.reason)) << convert.err.toStdString();
        const CliRun info = cli({"dvd", "info", disc(c.disc)});
        EXPECT_EQ(info.exitCode, 1);
        EXPECT_TRUE(info.err.contains(c.reason)) << info.err.toStdString();
        // On failure, info prints nothing to stdout; the reason goes to stderr only.
        EXPECT_TRUE(info.out.isEmpty());
    }
}

TEST(JTCliDvd, WrongNumbersAreUsageErrors)
{
    const QString path = disc(QuenraTestDvd::TwoTitleSets);
    struct Case {
        QStringList arguments;
        QString message;
    };
    // The limits match the info listing: 4 kept titles, 3 audio tracks in title 1, and no
    // subtitles in title 3.
    const Case cases[] = {
        {{"--title", "5"}, "--title 5: the DVD has 4 titles"},
        {{"--title", "1", "--audio", "4"}, "--audio 4: title 1 has 3 audio tracks"},
        {{"--title", "3", "--subtitle", "1"}, "--subtitle 1: title 3 has 0 subtitle tracks"},
        {{"--title", "0"}, "--title needs a number of 1 or more"},
        {{}, "choose the titles to convert with --title N"},
    };
    for (const Case& c : cases) {
        const CliRun run = cli(QStringList{"dvd", "convert", path, "--out", QDir::tempPath()} + c.arguments);
        // Exit code 2 marks usage errors, while the disc failures tested above exit with 1.
        EXPECT_EQ(run.exitCode, 2) << c.message.toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }
}

// Track 2 of title 2 is the 5.1 one: the output carries it, and sound and
// picture start together and end within a frame of each other.
TEST(JTCliDvd, ConvertTakesTheChosenAudioTrack)
{
    QTemporaryDir dir;
    const CliRun run = cli({"dvd", "convert", disc(QuenraTestDvd::TwoTitleSets), "--title", "2", "--audio", "2",
                            "--preset", "0/0", "--out", dir.path()});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    // The output is named after the disc's folder, "disc", followed by the title number.
    const QString output = dir.filePath("disc - title 2.mp4");
    ASSERT_TRUE(QFileInfo::exists(output)) << run.out.toStdString();
    const QJsonObject probed = probe(output);
    const QJsonObject audio = streamOfType(probed, "audio");
    const QJsonObject video = streamOfType(probed, "video");
    EXPECT_EQ(audio.value("channels").toInt(), 6);
    // Title 2 is the 15-second title 3 of set 1 in the info listing.
    EXPECT_NEAR(number(probed.value("format").toObject(), "duration"), 15.0, 0.1);
    EXPECT_NEAR(number(audio, "start_time"), 0.0, 0.01);
    EXPECT_NEAR(number(video, "start_time"), 0.0, 0.01);
    // The tolerance of 0.04 s is one frame at 25 fps.
    EXPECT_NEAR(number(audio, "duration"), number(video, "duration"), 0.04);
}

// Several titles convert one after the other; an existing file is never
// replaced.
TEST(JTCliDvd, SeveralTitlesInTurnWithoutReplacingFiles)
{
    QTemporaryDir dir;
    const QString path = disc(QuenraTestDvd::TwoTitleSetsIso);
    // --end 2 caps each title at 2 s, so both titles convert quickly in one run.
    const CliRun first = cli({"dvd", "convert", path, "--title", "3", "--title", "4", "--end", "2", "--preset", "0/0",
                              "--out", dir.path()});
    ASSERT_EQ(first.exitCode, 0) << first.out.toStdString() << first.err.toStdString();
    EXPECT_TRUE(first.out.contains("Summary: 2 of 2 titles converted")) << first.out.toStdString();
    // Title 3 is written again at 1 s into the same folder, so the name taken by the first run
    // must be avoided.
    const CliRun again = cli({"dvd", "convert", path, "--title", "3", "--end", "1", "--preset", "0/0", "--out", dir.path()});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    // Named after the image's volume name and the titles' numbers.
    EXPECT_EQ(files, (QStringList{"QUENRA_TEST - title 3 1.mp4", "QUENRA_TEST - title 3.mp4", "QUENRA_TEST - title 4.mp4"}));
    EXPECT_NEAR(number(probe(dir.filePath("QUENRA_TEST - title 3.mp4")).value("format").toObject(), "duration"), 2.0, 0.1);
    EXPECT_NEAR(number(probe(dir.filePath("QUENRA_TEST - title 3 1.mp4")).value("format").toObject(), "duration"), 1.0, 0.1);
}

namespace {

// The luma plane of the picture at `seconds` into `path`, and its size.
QByteArray lumaAt(const QString& path, double seconds, int* width, int* height)
{
    // Width and height come from ffprobe and are handed back through the pointers, so the caller
    // can index the raw plane.
    const QJsonObject video = streamOfType(probe(path), "video");
    *width = video.value("width").toInt();
    *height = video.value("height").toInt();
    QProcess ffmpeg;
    // -ss before -i seeks the input, and one frame is written as raw 8-bit gray to stdout, so a
    // full read is width*height bytes.
    ffmpeg.start("ffmpeg", {"-v", "error", "-ss", QString::number(seconds), "-i", path, "-frames:v", "1", "-f",
                            "rawvideo", "-pix_fmt", "gray", "-"});
    ffmpeg.waitForFinished(60000);
    return ffmpeg.readAllStandardOutput();
}

}  // namespace

// "--subtitle 1" burns the white block of the "en" track (x 96..255,
// y 224..255 on the 352x288 picture, 2-4 s) into the picture, and nothing
// else changes beyond what encoding twice changes.
TEST(JTCliDvd, ConvertBurnsTheChosenSubtitle)
{
    QTemporaryDir plainDir, burntDir;
    const QString path = disc(QuenraTestDvd::TwoTitleSets);
    const QStringList common = {"dvd", "convert", path, "--title", "1", "--end", "5", "--preset", "0/0", "--out"};
    // The rip without a subtitle serves as the reference each burnt frame is compared against.
    ASSERT_EQ(cli(common + QStringList{plainDir.path()}).exitCode, 0);
    const CliRun burnt = cli(common + QStringList{burntDir.path(), "--subtitle", "1"});
    ASSERT_EQ(burnt.exitCode, 0) << burnt.err.toStdString();

    // 3.0 s falls inside the subtitle's 2-4 s window, and 4.5 s falls after it, when the block
    // must be gone.
    for (const double at : {3.0, 4.5}) {
        int width = 0, height = 0;
        const QByteArray a = lumaAt(plainDir.filePath("disc - title 1.mp4"), at, &width, &height);
        const QByteArray b = lumaAt(burntDir.filePath("disc - title 1.mp4"), at, &width, &height);
        ASSERT_EQ(a.size(), width * height);
        ASSERT_EQ(b.size(), a.size());
        // Scales source coordinates to the output size; for example, a 704x576 output gives sx =
        // sy = 2, so the block spans x 192..511.
        const double sx = width / 352.0, sy = height / 288.0;
        double inside = 0, outside = 0;
        long insideCount = 0, outsideCount = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int d = std::abs(int(uchar(a[y * width + x])) - int(uchar(b[y * width + x])));
                // A margin around the block for the encoder's blocks.
                const bool in = x >= 96 * sx && x < 256 * sx && y >= 224 * sy && y < 256 * sy;
                // The "near" box reaches 16 source pixels beyond the block on each side. Pixels in
                // that ring count toward neither mean, because encoder blocks blur the edge.
                const bool near = x >= 80 * sx && x < 272 * sx && y >= 208 * sy && y < 272 * sy;
                if (in) {
                    inside += d;
                    ++insideCount;
                } else if (!near) {
                    outside += d;
                    ++outsideCount;
                }
            }
        }
        // The white block must raise the mean luma difference above 40 while shown. Afterwards,
        // and everywhere away from it, only re-encoding noise below 4 is allowed.
        if (at < 4.0)
            EXPECT_GT(inside / insideCount, 40.0) << "the block is not shown at " << at;
        else
            EXPECT_LT(inside / insideCount, 4.0) << "the block is still shown at " << at;
        EXPECT_LT(outside / outsideCount, 4.0) << "pixels away from the block changed at " << at;
    }
}

// Ctrl-C during a rip finishes a shorter, playable file; a second one gives
// the rip up at once and keeps nothing, as for files.
TEST(JTCliDvd, InterruptsStopThenGiveTheRipUp)
{
    // One press must stop the rip with a valid file, and two presses must abandon it.
    for (const int presses : {1, 2}) {
        SCOPED_TRACE(presses);
        QTemporaryDir dir;
        QProcess process;
        // With stdout and stderr merged, the progress percentage is seen whichever stream it goes
        // to.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QuenraTestCli::program(), {"dvd", "convert", disc(QuenraTestDvd::TwoTitleSets), "--title", "1",
                                                 "--preset", "0/0", "--out", dir.path()});
        ASSERT_TRUE(process.waitForStarted());
        QByteArray seen;
        // The loop waits until a "%" shows the rip is under way, or until the process exits first.
        while (!seen.contains("%") && process.state() == QProcess::Running) {
            process.waitForReadyRead(1000);
            // peek leaves the bytes buffered, so finish can still read the whole output
            // afterwards. Each pass appends the whole buffer again, so seen is only searched and
            // never compared.
            seen += process.peek(1 << 20);
        }
        // A process that has already ended cannot receive Ctrl-C, so the test stops here with what
        // it printed.
        ASSERT_EQ(process.state(), QProcess::Running) << seen.toStdString();
        QuenraTestCli::pressCtrlC(&process, presses);
        const CliRun run = QuenraTestCli::finish(&process);
        // 130 is the shell convention for a process ended by SIGINT: 128 plus signal 2.
        EXPECT_EQ(run.exitCode, 130) << run.out.toStdString();
        const QStringList files = QDir(dir.path()).entryList(QDir::Files);
        if (presses == 1) {
            EXPECT_TRUE(run.out.contains("stopped by Ctrl-C; the file is valid, only shorter")) << run.out.toStdString();
            ASSERT_EQ(files, QStringList{"disc - title 1.mp4"});
            const double seconds = number(probe(dir.filePath(files[0])).value("format").toObject(), "duration");
            EXPECT_GT(seconds, 0.0);
            // Title 1 runs 35 s, so any stopped file must be shorter than that.
            EXPECT_LT(seconds, 35.0);
        } else {
            EXPECT_TRUE(run.out.contains("given up after a second Ctrl-C; nothing was kept")) << run.out.toStdString();
            EXPECT_TRUE(files.isEmpty()) << files.join(", ").toStdString();
        }
    }
}
