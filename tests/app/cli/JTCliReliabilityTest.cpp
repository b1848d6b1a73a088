// quenra-cli under hard conditions: two programs writing one name at once,
// signals, a removed output folder, names that are too long or point
// elsewhere, and the words it uses for what went wrong.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <vector>

#include <sys/stat.h>

#include "QuenraTestCli.h"
#include "TranscodeTestKit.h"

using namespace transcodetest;

namespace {

const QString kCli = QuenraTestCli::program();

struct CliRun {
    int exitCode = -1;
    QString out;
};

// Both streams in one text: the reasons go to standard error.
CliRun merged(const QuenraTestCli::Run& run)
{
    return CliRun{ run.exitCode, run.out + run.err };
}

CliRun finished(QProcess* process)
{
    return merged(QuenraTestCli::finish(process, 180000));
}

CliRun cli(const QStringList& arguments, const QString& folder = QString())
{
    return merged(QuenraTestCli::run(arguments, 180000, folder));
}

// The paths quenra-cli reported as converted ("done  X -> PATH (1.2 s)").
QStringList reportedOutputs(const QString& out)
{
    QStringList paths;
    // A note may follow the time ("; audio copied as it is").
    const QRegularExpression done(QStringLiteral("^  done     .* -> (.*) \\(\\d+\\.\\d s\\)(; .*)?$"),
                                  QRegularExpression::MultilineOption);
    for (auto it = done.globalMatch(out); it.hasNext();)
        paths << it.next().captured(1);
    return paths;
}

QString soundClip()
{
    return QString::fromStdString(QuenraTestMedia::path(QuenraTestMedia::Mp3WithCover));
}

// 20 s of small video and sound: long enough to be caught mid-way.
QString longClip()
{
    const QString path = QString::fromStdString(QuenraTestMedia::directory()) + "/cli-long-clip.mp4";
    if (!QFileInfo::exists(path)) {
        const QString partial = path + ".part.mp4";
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", { "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=20", "-f",
                                 "lavfi", "-i", "sine=d=20", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac",
                                 partial });
        ffmpeg.waitForFinished(120000);
        QFile::rename(partial, path);
    }
    return path;
}

// Starts a conversion of the long clip into `folder` and returns once its
// progress shows.
void startLongConversion(QProcess* process, const QString& folder)
{
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(kCli, { "convert", "--preset", "0/0", "--out", folder, longClip() });
    ASSERT_TRUE(process->waitForStarted());
    QByteArray seen;
    while (!seen.contains("%") && process->state() == QProcess::Running) {
        process->waitForReadyRead(1000);
        seen += process->peek(1 << 20);
    }
    ASSERT_EQ(process->state(), QProcess::Running) << "the conversion ended before it could be disturbed";
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// Two programs converting the same file into one folder, twenty times:
// every success they report is a file of its own that plays.
TEST(JTCliReliability, TwoProgramsNeverShareAnOutput)
{
    QTemporaryDir dir;
    const QString input = soundClip();
    QSet<QString> reported;
    for (int round = 0; round < 20; ++round) {
        QProcess first, second;
        const QStringList arguments{ "convert", "--preset", "2/0", "--out", dir.path(), input };
        first.start(kCli, arguments);
        second.start(kCli, arguments);
        const CliRun runs[] = { finished(&first), finished(&second) };
        for (const CliRun& run : runs) {
            EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
            for (const QString& path : reportedOutputs(run.out)) {
                EXPECT_FALSE(reported.contains(path)) << "reported twice: " << path.toStdString();
                reported.insert(path);
            }
        }
    }
    ASSERT_EQ(reported.size(), 40);
    EXPECT_EQ(entries(dir.path()).size(), 40) << entries(dir.path()).join(", ").toStdString();
    for (const QString& path : reported)
        EXPECT_GT(number(probe(path.toStdString()).value("format").toObject(), "duration"), 2.5) << path.toStdString();
}

// A stop by signal: SIGTERM and SIGHUP finish the file and name it, saying
// which signal stopped the run; SIGKILL leaves at most a temporary file, never a broken one
// under the output's name.
TEST(JTCliReliability, SignalsNeverLeaveABrokenFileUnderTheOutputName)
{
    enum Left { Named, OnlyTemporary };
    struct Case {
        const char* name;
        std::vector<int> sent;
        int exitCode;
        const char* said;
        Left left;
    };
    const Case cases[] = {
        { "SIGTERM", { SIGTERM }, 130, "Interrupted by SIGTERM", Named },
        { "SIGHUP", { SIGHUP }, 130, "Interrupted by SIGHUP", Named },
        { "SIGKILL", { SIGKILL }, -1, "", OnlyTemporary },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        QProcess process;
        startLongConversion(&process, dir.path());
        for (int signal : c.sent)
            ::kill(static_cast<pid_t>(process.processId()), signal);
        const CliRun run = finished(&process);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(c.said)) << run.out.toStdString();
        const QString output = dir.filePath("cli-long-clip.mp4.mp4");
        EXPECT_EQ(QFileInfo::exists(output), c.left == Named);
        switch (c.left) {
        case Named:
            EXPECT_GT(number(probe(output.toStdString()).value("format").toObject(), "duration"), 0.0);
            EXPECT_EQ(entries(dir.path()), QStringList{ "cli-long-clip.mp4.mp4" });
            break;
        case OnlyTemporary:
            for (const QString& left : entries(dir.path()))
                EXPECT_TRUE(left.contains(".partial-")) << left.toStdString();
            break;
        }
    }
}

// A second Ctrl-C while the first one finishes the file (draining a 1080p
// encoder takes seconds) gives the conversion up: the program ends and
// leaves nothing, neither the file nor a temporary one.
TEST(JTCliReliability, SecondInterruptGivesTheConversionUp)
{
    const QString clip = QString::fromStdString(QuenraTestMedia::directory()) + "/cli-1080p-clip.mp4";
    if (!QFileInfo::exists(clip)) {
        const QString partial = clip + ".part.mp4";
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", { "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25:d=3", "-c:v",
                                 "libx264", "-preset", "ultrafast", partial });
        ASSERT_TRUE(ffmpeg.waitForFinished(120000));
        ASSERT_TRUE(QFile::rename(partial, clip) || QFileInfo::exists(clip));
    }
    QTemporaryDir dir;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Encoded, not copied: the clip already is what the preset asks for.
    process.start(kCli, { "convert", "--preset", "0/0", "--reencode", "--out", dir.path(), clip });
    ASSERT_TRUE(process.waitForStarted());
    QByteArray seen;
    while (!seen.contains("%") && process.state() == QProcess::Running) {
        process.waitForReadyRead(1000);
        seen += process.peek(1 << 20);
    }
    ASSERT_EQ(process.state(), QProcess::Running);
    QuenraTestCli::pressCtrlC(&process, 2);
    const CliRun run = finished(&process);
    EXPECT_EQ(run.exitCode, 130) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("Interrupted twice by Ctrl-C")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("given up after a second Ctrl-C; nothing was kept")) << run.out.toStdString();
    EXPECT_TRUE(entries(dir.path()).isEmpty()) << entries(dir.path()).join(", ").toStdString();
}

// The output folder removed while the file is written: a failure that says
// so, not "done" with no file.
TEST(JTCliReliability, RemovedOutputFolderIsAFailure)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("out");
    QProcess process;
    startLongConversion(&process, folder);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    const CliRun run = finished(&process);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains("the output folder " + folder + " no longer exists")) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains("  done "));
}

// Names that once went wrong: a link at the output name whose target is
// missing was written through (outside the folder); a 255-byte input name
// made a name too long for the system.
TEST(JTCliReliability, OutputNamesStayInTheFolderAndFit)
{
    QTemporaryDir dir;
    const QString outside = dir.filePath("outside.mp3");
    const QString folder = dir.filePath("out");
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::link(outside, folder + "/linked.mp3.mp3"));
    ASSERT_TRUE(QFile::copy(soundClip(), dir.filePath("linked.mp3")));
    const QString longName = dir.filePath(QString(251, QLatin1Char('n')) + ".mp3");
    ASSERT_TRUE(QFile::copy(soundClip(), longName));

    const CliRun run = cli({ "convert", "--preset", "2/0", "--out", folder, dir.filePath("linked.mp3"), longName });
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo(folder + "/linked.mp3.mp3").isSymLink());
    const QStringList outputs = reportedOutputs(run.out);
    ASSERT_EQ(outputs.size(), 2) << run.out.toStdString();
    EXPECT_EQ(outputs[0], folder + "/linked.mp3 1.mp3");
    EXPECT_TRUE(outputs[1].endsWith(".mp3"));
    EXPECT_LE(QFile::encodeName(QFileInfo(outputs[1]).fileName()).size(), 255);
    EXPECT_TRUE(QFileInfo::exists(outputs[1]));
}

// What the user is told when the input or the arguments are wrong.
TEST(JTCliReliability, MessagesGiveTheRealReason)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("f.mp4");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile text(dir.filePath("notes.mp4"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just words\n");
    text.close();
    const QString tooLong = dir.filePath(QString(300, QLatin1Char('x')) + ".mp4");
    QFile::copy(soundClip(), dir.filePath("--odd.mp3"));
    struct Case {
        const char* name;
        QStringList arguments;
        int exitCode;
        QString said;
        QString folder = QString();
        QString unsaid = QString();
    };
    const Case cases[] = {
        { "probe missing", { "probe", dir.filePath("missing.mp4") }, 1, "missing.mp4: No such file or directory" },
        { "probe folder", { "probe", dir.path() }, 1, ": is a folder, not a file" },
        { "probe too long", { "probe", tooLong }, 1, ": File name too long" },
        { "probe not media", { "probe", text.fileName() }, 1,
          "notes.mp4: not a media file the engine can read (Invalid data found when processing input)", QString(),
          "open input Error123" },
        { "probe not media, verbose", { "probe", "--verbose", text.fileName() }, 1, "open input Error123" },
        { "convert missing", { "convert", "--out", dir.path(), dir.filePath("missing.mp4") }, 1,
          "cannot open " + dir.filePath("missing.mp4") + ": No such file or directory" },
        // A FIFO would wait for a writer for ever, a device stream for ever.
        { "probe FIFO", { "probe", fifo }, 1, fifo + ": is a FIFO, not a regular file" },
        { "probe device", { "probe", "/dev/zero" }, 1, "/dev/zero: is a character device, not a regular file" },
        { "convert FIFO", { "convert", "--out", dir.path(), fifo }, 1,
          "cannot open " + fifo + ": is a FIFO, not a regular file" },
        { "end out of range", { "convert", "--end", "1e308", "x.mp4" }, 2, "--end 1e308 is out of range" },
        { "empty preset", { "convert", "--preset", "", "x.mp4" }, 2, "--preset needs a value" },
        { "truncated source",
          { "convert", "--preset", "0/0", "--out", dir.path(),
            QString::fromStdString(QuenraTestMedia::path(QuenraTestMedia::TruncatedMp4)) },
          0, "; warning: the source ended early: 1." },
        { "double dash", { "convert", "--preset", "2/0", "--out", dir.path(), "--", "--odd.mp3" }, 0,
          "Summary: 1 converted, 0 failed", dir.path() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = cli(c.arguments, c.folder);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(c.said)) << run.out.toStdString();
        if (!c.unsaid.isEmpty()) {
            EXPECT_FALSE(run.out.contains(c.unsaid)) << run.out.toStdString();
        }
        if (c.exitCode == 0 && !c.said.contains("warning")) {
            EXPECT_FALSE(run.out.contains("warning")) << run.out.toStdString();
        }
    }
}
