// quenra-cli dvd on discs damaged the ways a hostile tester damages them: no
// abort, no rip beyond the title's own length, no short rip without a word,
// no wait on a FIFO, and nothing of the engine's on --quiet.

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "QuenraTestCli.h"
#include "QuenraTestDvd.h"

namespace {

using CliRun = QuenraTestCli::Run;

QString disc(QuenraTestDvd::Disc which) { return QString::fromStdString(QuenraTestDvd::path(which)); }

// The length of the file at `path` in seconds, -1 when there is none.
double lengthOf(const QString& path)
{
    const CliRun probe = QuenraTestCli::runProgram(
        "ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "json", path}, 60000);
    if (probe.exitCode != 0)
        return -1;
    const QJsonObject format = QJsonDocument::fromJson(probe.outBytes).object().value("format").toObject();
    return format.value("duration").toString().toDouble();
}

}  // namespace

TEST(JTCliDvdDamage, EachDamageEndsAsTheUserIsTold)
{
    using Q = QuenraTestDvd;
    struct Case {
        const char* name;
        QuenraTestDvd::Disc disc;
        QStringList options;
        int exitCode;
        QString said;
        // The length of the file written (seconds); both 0 when none is.
        double shortest;
        double longest;
        bool warned;
    };
    const QString converted = "Summary: 1 of 1 titles converted";
    const QString endedEarly = "warning: the source ended early: ";
    const Case cases[] = {
        {"cut manager IFO", Q::CutManagerIfo, {}, 0, converted, 10.9, 11.1, false},
        {"cut manager IFO and backup", Q::CutManagerIfoAndBackup, {}, 0, converted, 10.9, 11.1, false},
        {"random stamps", Q::RandomStamps, {}, 0, converted, 10.9, 11.1, false},
        {"random audio stamps", Q::RandomAudioStamps, {}, 0, converted, 10.9, 11.1, false},
        {"broken angle pointers", Q::BrokenAnglePointers, {}, 0, converted, 10.9, 11.1, false},
        {"half an image", Q::HalfIso, {}, 0, endedEarly, 5.5, 8.0, true},
        {"zeroed VOB tail", Q::ZeroedVobTail, {}, 0, endedEarly, 5.5, 8.0, true},
        {"nothing readable past the start", Q::CutAfterFirstCell, {"--start", "10"}, 1,
         "failed   1: the disc could not be read beyond 12.0 s of this title (damaged or missing sectors)", 0, 0,
         false},
        {"FIFO for the VOB", Q::FifoVob, {}, 1, "VIDEO_TS/VTS_01_1.VOB is a FIFO, not a regular file", 0, 0, false},
        {"FIFO for the IFO", Q::FifoIfo, {}, 1, "VIDEO_TS/VTS_01_0.IFO is a FIFO, not a regular file", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir out;
        // A rip running on past its title would take minutes.
        const CliRun run = QuenraTestCli::run(QStringList{"dvd", "convert", disc(c.disc), "--title", "1", "--preset",
                                                          "0/0", "--out", out.path()} +
                                                  c.options,
                                              120000);
        const std::string said = (run.out + run.err).toStdString();
        EXPECT_EQ(run.exitCode, c.exitCode) << said;
        EXPECT_TRUE((run.out + run.err).contains(c.said)) << said;
        EXPECT_EQ(run.out.contains("warning:"), c.warned) << said;
        if (c.longest == 0)
            continue;
        // Named after the disc: its folder, or the image's volume name.
        const QStringList written = QDir(out.path()).entryList({"* - title 1.mp4"}, QDir::Files);
        ASSERT_EQ(written.size(), 1) << said;
        const QString output = out.filePath(written[0]);
        const double length = lengthOf(output);
        EXPECT_GE(length, c.shortest) << said;
        EXPECT_LE(length, c.longest) << said;
        if (!c.warned)
            continue;
        // The warning gives both lengths: what was converted, and the title.
        const QRegularExpressionMatch match =
            QRegularExpression("ended early: ([0-9.]+) s of 11.0 s converted").match(run.out);
        ASSERT_TRUE(match.hasMatch()) << said;
        EXPECT_NEAR(match.captured(1).toDouble(), length, 0.15) << said;
    }
}

// FIFOs, devices and sockets are no inputs: each is refused with the reason
// at once instead of waiting for a writer that never comes.
TEST(JTCliDvdDamage, NonRegularFilesAreRefusedBeforeAnyOpen)
{
    QTemporaryDir scratch;
    const QString fifo = scratch.filePath("film.iso");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        QStringList arguments;
        QString said;
    };
    const Case cases[] = {
        {{"dvd", "info", fifo}, "Failed to find any title in dvd " + fifo + ": it is a FIFO"},
        {{"dvd", "info", "/dev/null"}, "it is a character device, not a DVD folder, image or disc device"},
        {{"probe", fifo}, "is a FIFO, not a regular file"},
        {{"convert", "--preset", "0/0", "--out", scratch.path(), fifo}, "is a FIFO, not a regular file"},
    };
    for (const Case& c : cases) {
        const CliRun run = QuenraTestCli::run(c.arguments, 30000);
        EXPECT_EQ(run.exitCode, 1) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.said) || run.out.contains(c.said)) << (run.out + run.err).toStdString();
    }
}

// --quiet leaves nothing but errors: none of the engine's or libdvdread's
// lines, though this disc makes both speak.
TEST(JTCliDvdDamage, QuietDvdCommandsWriteNothingButErrors)
{
    const QString cut = disc(QuenraTestDvd::CutManagerIfo);
    QTemporaryDir out;
    const CliRun info = QuenraTestCli::run({"dvd", "info", "--quiet", cut});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_EQ(info.out, "");
    EXPECT_EQ(info.err, "");
    const CliRun convert = QuenraTestCli::run(
        {"dvd", "convert", "--quiet", cut, "--title", "1", "--end", "1", "--preset", "0/0", "--out", out.path()});
    EXPECT_EQ(convert.exitCode, 0);
    EXPECT_EQ(convert.out, "");
    EXPECT_EQ(convert.err, "");
    const CliRun refused = QuenraTestCli::run({"dvd", "info", "--quiet", disc(QuenraTestDvd::FifoVob)});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err.count('\n'), 1) << refused.err.toStdString();
}
