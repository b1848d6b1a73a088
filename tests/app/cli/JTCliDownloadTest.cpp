// quenra-cli download, run as a user runs it, against the scripted tool.

#include "DownloaderTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

#include "QuenraTestCli.h"

using namespace downloader_test;

namespace {

const QString kCli = QuenraTestCli::program();
const QString kUrl = QStringLiteral("http://127.0.0.1:9/watch?v=abc123");

void answerOneVideo(FakeTool& tool)
{
    // The command asks for the names with the formats, in one run.
    tool.respond(QStringLiteral("formats"), formatsAnswer(QStringLiteral("list-formats-dash.txt"), "My Clip-abc123.mp4"));
    tool.respond(QStringLiteral("duration"), "printf '3:05\\n'\n");
}

using CliRun = QuenraTestCli::Run;

CliRun runCli(const QStringList& arguments)
{
    return QuenraTestCli::run(arguments, 60000);
}

struct CliCase {
    const char* name;
    QByteArray downloadScript;
    QByteArray formatsScript; // replaces the format table when set
    int exitCode;
    const char* expected;     // in the standard output (exit 0) or error output
};

void PrintTo(const CliCase& c, std::ostream* os)
{
    *os << c.name;
}

class JTCliDownloadTest : public testing::TestWithParam<CliCase> {};

TEST_P(JTCliDownloadTest, SaysWhatHappened)
{
    const CliCase& c = GetParam();
    FakeTool tool;
    answerOneVideo(tool);
    tool.respond(QStringLiteral("download"), c.downloadScript);
    if (!c.formatsScript.isEmpty())
        tool.respond(QStringLiteral("formats"), c.formatsScript);
    const CliRun run = runCli({"download", "--out", tool.destination(), kUrl});
    EXPECT_EQ(run.exitCode, c.exitCode) << qPrintable(run.err);
    EXPECT_TRUE((c.exitCode == 0 ? run.out : run.err).contains(QString::fromUtf8(c.expected)))
        << qPrintable(run.out) << qPrintable(run.err);
    EXPECT_FALSE(run.err.contains("please report")) << qPrintable(run.err);
    EXPECT_FALSE(run.err.contains("no downloadable video found")) << qPrintable(run.err);
    EXPECT_FALSE(tool.wasCalled("thumbnail")) << "a terminal shows no thumbnail";
    EXPECT_FALSE(tool.wasCalled("duration"));
    EXPECT_FALSE(tool.wasCalled("filename")) << "the names come with the formats";
    if (tool.wasCalled("download")) {
        EXPECT_EQ(tool.arguments("download").value(0), "--load-info-json") << "the page is not read twice";
    }
    EXPECT_TRUE(QDir(tool.path("tmp")).entryList(QDir::Files).isEmpty()) << "the kept information goes with the run";
    EXPECT_EQ(QDir(tool.destination()).entryList(QDir::Files).size(), c.exitCode == 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    ScriptedTool, JTCliDownloadTest,
    testing::Values(
        CliCase{"Saved", "media \"$out\"\n", "", 0, "Saved: "},
        CliCase{"ToolError",
                "media \"$out\"\nprintf 'ERROR: unable to download video data: HTTP Error 403: Forbidden\\n' >&2\nexit 1\n",
                "", 1, "127.0.0.1:9 answered HTTP error 403 (Forbidden)"},
        CliCase{"WebPage", "printf '<html><body>nope</body></html>' > \"$out\"\n", "", 1,
                "The downloaded file is not mp4 media: it holds a web page"},
        CliCase{"NothingWritten", "exit 0\n", "", 1, "The tool left no downloaded file."},
        CliCase{"ToolKilled", "media \"$out.part\"\nkill -9 $$\n", "", 1, "yt-dlp was killed by signal 9"},
        CliCase{"RefusedPage", "",
                "printf 'ERROR: [generic] None: Unable to download webpage: <urlopen error [Errno 111] Connection "
                "refused> (caused by URLError(x)); please report this issue on  https://github.com/yt-dlp/yt-dlp/issues "
                ", filling out the appropriate issue template.\\n' >&2\nexit 1\n",
                1, "http://127.0.0.1:9/watch?v=abc123: 127.0.0.1:9 refused the connection\n"}),
    [](const testing::TestParamInfo<CliCase>& info) { return std::string(info.param.name); });

TEST(JTCliDownloadCommandTest, MissingToolSaysSo)
{
    FakeTool tool;
    tool.uninstall();
    const CliRun run = runCli({"download", "--formats", kUrl});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("yt-dlp could not be started")) << qPrintable(run.err);
}

TEST(JTCliDownloadCommandTest, FormatTableHasAHeaderAndOneNumberColumn)
{
    FakeTool tool;
    answerOneVideo(tool);
    const CliRun run = runCli({"download", "--formats", kUrl});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    const QStringList expected{
        kUrl,
        "My Clip",
        "  N  EXT  RESOLUTION  VIDEO  AUDIO  BITRATE  SIZE",
        "  0  mp4  640x360     avc1   mp4a      400k     -",
        "  1  mp4  320x180     avc1   mp4a      150k     -",
        "  2  m4a  audio only  -      mp4a       64k     -",
    };
    EXPECT_EQ(lines.join('\n').toStdString(), expected.join('\n').toStdString());
}

TEST(JTCliDownloadCommandTest, InterruptStopsTheToolAndRemovesItsFiles)
{
    FakeTool tool;
    answerOneVideo(tool);
    tool.respond(QStringLiteral("download"),
                 "echo $$ > \"$here/download.pid\"\n"
                 "printf '[download]   5.0%% of 10.00MiB at 1.00MiB/s ETA 00:09\\n'\n"
                 "media \"$out.part\"\nexec sleep 60\n");
    for (int signal : {SIGINT, SIGTERM}) {
        QFile::remove(tool.path("download.pid"));
        QProcess cli;
        cli.start(kCli, {"download", "--out", tool.destination(), kUrl});
        ASSERT_TRUE(cli.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(tool.path("download.pid")) && clock.elapsed() < 30000)
            QThread::msleep(20);
        QThread::msleep(300);
        QFile pidFile(tool.path("download.pid"));
        ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
        const qint64 toolPid = pidFile.readAll().trimmed().toLongLong();
        ASSERT_GT(toolPid, 0);
        ::kill(pid_t(cli.processId()), signal);
        ASSERT_TRUE(cli.waitForFinished(20000));
        EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(cli.exitCode(), 130) << signal;
        EXPECT_TRUE(QString::fromUtf8(cli.readAllStandardError()).contains("interrupted"));
        EXPECT_NE(::kill(pid_t(toolPid), 0), 0) << "yt-dlp still runs after signal " << signal;
        EXPECT_TRUE(QDir(tool.cacheFolder()).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(QDir(tool.destination()).entryList(QDir::Files).isEmpty());
    }
}

} // namespace
