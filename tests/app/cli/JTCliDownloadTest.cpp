// quenra-cli download, run as a user runs it, against the scripted tool.

#include "DownloaderTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

#include "QuenraTestCli.h"
#include "QuenraTestPageServer.h"

using namespace downloader_test;

namespace {

const QString kCli = QuenraTestCli::program();
const QString kUrl = QStringLiteral("http://127.0.0.1:9/watch?v=abc123");

void answerOneVideo(FakeTool& tool)
{
    // The command asks for the names with the formats, in one run.
    tool.respond(QStringLiteral("formats"), formatsAnswer(QStringLiteral("list-formats-dash.txt"), "My Clip-abc123.mp4"));
    // The duration is answered as well, yet the parameterised test expects the command never to
    // ask for it.
    tool.respond(QStringLiteral("duration"), "printf '3:05\\n'\n");
}

using CliRun = QuenraTestCli::Run;

// The id the scripted tool wrote to `path` once it runs (it then gets a
// moment to get on with its work); 0 when it never did.
qint64 waitForPidFile(const QString& path)
{
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(path) && clock.elapsed() < 30000)
        QThread::msleep(20);
    QThread::msleep(300);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

CliRun runCli(const QStringList& arguments)
{
    // Every download run here gets a 60 s limit.
    return QuenraTestCli::run(arguments, 60000);
}

// One scripted outcome of a download, with the exit code and message the CLI must give for it.
struct CliCase {
    const char* name;
    // Shell text that answers the tool's "download" request.
    QByteArray downloadScript;
    QByteArray formatsScript; // replaces the format table when set
    int exitCode;
    const char* expected;     // in the standard output (exit 0) or error output
    // Extra command-line options placed before the web address.
    QStringList options = {};
};

// GoogleTest prints the parameter through this overload, so failures show the case name.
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
    // Registered after answerOneVideo's answer, so the case's own format script is the one used.
    if (!c.formatsScript.isEmpty())
        tool.respond(QStringLiteral("formats"), c.formatsScript);
    const CliRun run = runCli(QStringList{"download", "--out", tool.destination()} + c.options + QStringList{kUrl});
    EXPECT_EQ(run.exitCode, c.exitCode) << qPrintable(run.err);
    // The expected text is looked for on standard output when the run should succeed, and on
    // standard error otherwise.
    EXPECT_TRUE((c.exitCode == 0 ? run.out : run.err).contains(QString::fromUtf8(c.expected)))
        << qPrintable(run.out) << qPrintable(run.err);
    // The tool's own "please report" wording, and the generic no-video message, must never reach
    // the user.
    EXPECT_FALSE(run.err.contains("please report")) << qPrintable(run.err);
    EXPECT_FALSE(run.err.contains("no downloadable video found")) << qPrintable(run.err);
    EXPECT_FALSE(tool.wasCalled("thumbnail")) << "a terminal shows no thumbnail";
    EXPECT_FALSE(tool.wasCalled("duration"));
    EXPECT_FALSE(tool.wasCalled("filename")) << "the names come with the formats";
    if (tool.wasCalled("download")) {
        // The download gets --load-info-json first, so it reuses the information from the formats
        // run instead of reading the page again.
        EXPECT_EQ(tool.arguments("download").value(0), "--load-info-json") << "the page is not read twice";
    }
    EXPECT_TRUE(QDir(tool.path("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        << "the kept information goes with the run, and nothing else lands there";
    EXPECT_TRUE(runFolders(tool.path("cache")).isEmpty());
    // Hidden files are listed too, so a leftover partial file would fail the check. A success
    // leaves exactly "My Clip.mp4".
    const QStringList saved = QDir(tool.destination()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(saved, c.exitCode == 0 ? QStringList({"My Clip.mp4"}) : QStringList());
}

// The test names come from each case's name field.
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
        // A file cut short opens as MP4 and still holds its index.
        CliCase{"CutShort", "partial \"$out\" 40\n", "", 1, "the downloaded file is incomplete: it breaks off after "},
        // The tool's names and extensions never lead out of the folder.
        CliCase{"NameOfDots", "media \"$out\"\n",
                formatsAnswer(QStringLiteral("list-formats-dash.txt"), "...mp4"), 1,
                "yt-dlp names the video \"..\", which cannot be a file name"},
        CliCase{"RowsOfOtherExtensionsOrGarbage", "media \"$out\"\n",
                formatsAnswer(QStringLiteral("list-formats-dash.txt"), "My Clip-abc123.mp4",
                              "7  ../../../../tmp/evil 800x600 | 900k https | avc1.64001e mp4a.40.2\\n"
                              "8  .. 900x700 | 900k https | avc1.64001e mp4a.40.2\\n"
                              "invalid garbage, not a format | of any | kind at all"),
                0, "Saved: "},
        CliCase{"StallsWhileChattering",
                "media \"$out.part\"\n"
                "while :; do printf '[download]   5.0%% of 10.00MiB at 1.00MiB/s ETA 00:09\\n'; sleep 0.2; done\n",
                "", 1, "The download stalled: yt-dlp made no progress for 5 seconds.", {"--timeout", "5"}},
        CliCase{"RefusedPage", "",
                "printf 'ERROR: [generic] None: Unable to download webpage: <urlopen error [Errno 111] Connection "
                "refused> (caused by URLError(x)); please report this issue on  https://github.com/yt-dlp/yt-dlp/issues "
                ", filling out the appropriate issue template.\\n' >&2\nexit 1\n",
                1, "http://127.0.0.1:9/watch?v=abc123: 127.0.0.1:9 refused the connection\n"}),
    [](const testing::TestParamInfo<CliCase>& info) { return std::string(info.param.name); });

TEST(JTCliDownloadCommandTest, MissingToolSaysSo)
{
    FakeTool tool;
    // With the tool removed, starting it fails, which gives exit 1 and a message that says so.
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
    // The whole table is compared as one string, so a failure shows every line. Only the N column
    // numbers the rows.
    EXPECT_EQ(lines.join('\n').toStdString(), expected.join('\n').toStdString());
}

TEST(JTCliDownloadCommandTest, InterruptStopsTheToolAndRemovesItsFiles)
{
    FakeTool tool;
    answerOneVideo(tool);
    // The script records its process id, prints one progress line and writes a partial file. It
    // then execs sleep, so the recorded id stays that of the running process.
    tool.respond(QStringLiteral("download"),
                 "echo $$ > \"$here/download.pid\"\n"
                 "printf '[download]   5.0%% of 10.00MiB at 1.00MiB/s ETA 00:09\\n'\n"
                 "media \"$out.part\"\nexec sleep 60\n");
    // SIGINT and SIGTERM must both lead to a normal exit with status 130.
    for (int signal : {SIGINT, SIGTERM}) {
        // Removing the previous round's id file makes the wait see this round's tool only.
        QFile::remove(tool.path("download.pid"));
        QProcess cli;
        cli.start(kCli, {"download", "--out", tool.destination(), kUrl});
        ASSERT_TRUE(cli.waitForStarted());
        const qint64 toolPid = waitForPidFile(tool.path("download.pid"));
        ASSERT_GT(toolPid, 0);
        ::kill(pid_t(cli.processId()), signal);
        ASSERT_TRUE(cli.waitForFinished(20000));
        EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(cli.exitCode(), 130) << signal;
        EXPECT_TRUE(QString::fromUtf8(cli.readAllStandardError()).contains("interrupted"));
        // kill with signal 0 only tests for the process. A non-zero result means the tool no
        // longer runs.
        EXPECT_NE(::kill(pid_t(toolPid), 0), 0) << "yt-dlp still runs after signal " << signal;
        // Neither the cache folder nor the destination may keep any file of the stopped download.
        EXPECT_TRUE(QDir(tool.cacheFolder()).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(QDir(tool.destination()).entryList(QDir::Files).isEmpty());
    }
}

} // namespace

TEST(JTCliDownloadCommandTest, NotAWebAddressSaysSoInOurWords)
{
    FakeTool tool;
    answerOneVideo(tool);
    // Text that is not a web address is refused before the tool is asked anything.
    const CliRun run = runCli({"download", "--formats", "harbour walk"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.toStdString(),
              "quenra-cli download: harbour walk: not a web address (a web address starts with http:// or https://)\n");
    EXPECT_FALSE(tool.wasCalled("formats"));
}

// Killed outright, quenra-cli takes yt-dlp with it; what the tool left is
// removed by the next download.
TEST(JTCliDownloadCommandTest, KilledCliTakesTheToolAlongAndTheNextRunCleansUp)
{
    FakeTool tool;
    answerOneVideo(tool);
    tool.respond(QStringLiteral("download"),
                 "echo $$ > \"$here/download.pid\"\n"
                 "printf '[download]   5.0%% of 10.00MiB at 1.00MiB/s ETA 00:09\\n'\n"
                 "partial \"$out.part\" 10\nexec sleep 60\n");
    QProcess cli;
    cli.start(kCli, {"download", "--out", tool.destination(), kUrl});
    ASSERT_TRUE(cli.waitForStarted());
    const qint64 toolPid = waitForPidFile(tool.path("download.pid"));
    ASSERT_GT(toolPid, 0);
    ::kill(pid_t(cli.processId()), SIGKILL);
    ASSERT_TRUE(cli.waitForFinished(20000));
    QElapsedTimer clock;
    clock.start();
    // Waits up to 10 s for the tool's process to disappear.
    while (!processGone(toolPid) && clock.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_TRUE(processGone(toolPid)) << "yt-dlp outlived the killed quenra-cli";
    const QStringList left = runFolders(tool.path("cache"));
    // The killed run leaves exactly one run folder in the cache, holding the partial file.
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(left.first() + "/video.mp4.part"));

    tool.respond(QStringLiteral("download"), "media \"$out\"\n");
    const CliRun next = runCli({"download", "--out", tool.destination(), kUrl});
    EXPECT_EQ(next.exitCode, 0) << qPrintable(next.err);
    // The next successful download must also remove the folder the killed run left.
    EXPECT_TRUE(runFolders(tool.path("cache")).isEmpty()) << qPrintable(runFolders(tool.path("cache")).join(' '));
    EXPECT_EQ(QDir(tool.destination()).entryList(QDir::Files), QStringList({"My Clip.mp4"}));
}

// A folder that cannot take the video says why, in the system's words,
// before any page is read: a read-only file system and a full one, each made
// for quenra-cli alone in a mount namespace of its own.
TEST(JTCliDownloadCommandTest, FolderThatCannotTakeTheVideoSaysWhyFirst)
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    QProcess probe;
    // unshare -rm maps the user to root inside a new user and mount namespace. If even "true"
    // cannot run that way, the test is skipped.
    probe.start(unshare, {"-rm", "true"});
    if (unshare.isEmpty() || !probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit
        || probe.exitCode() != 0)
        GTEST_SKIP() << "this system gives no mount namespace to make a read-only or full folder in";
    // The scripted tool's PATH holds nothing else; the system's programs
    // mount the folder, quenra-cli runs with the tool's PATH.
    const QString script = QStringLiteral("tool=$PATH; PATH=/usr/sbin:/usr/bin:/sbin:/bin; %1 && PATH=$tool exec \"$2\" "
                                          "download --out \"$1\" \"$3\"");
    FakeTool tool;
    answerOneVideo(tool);
    tool.respond(QStringLiteral("download"), "media \"$out\"\n");
    const struct {
        const char* name;
        const char* mount;
        const char* reason;
    } cases[] = {
        {"read-only", "mount -t tmpfs -o ro tmpfs \"$1\"", "Read-only file system"},
        {"full", "mount -t tmpfs -o size=64k tmpfs \"$1\" && { head -c 1048576 /dev/zero > \"$1/filler\" 2>/dev/null; true; }",
         "No space left on device"},
    };
    for (const auto& c : cases) {
        const QString folder = tool.path(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        const CliRun run = QuenraTestCli::runProgram(
            unshare, {"-rm", "/bin/sh", "-c", script.arg(QString::fromLatin1(c.mount)), "sh", folder, kCli, kUrl}, 60000);
        // Either folder problem is exit 2, with the system's own error text.
        EXPECT_EQ(run.exitCode, 2) << c.name << ": " << qPrintable(run.err);
        EXPECT_EQ(run.err.toStdString(), QStringLiteral("quenra-cli download: cannot save into %1: %2\n")
                                             .arg(folder, QString::fromLatin1(c.reason))
                                             .toStdString());
    }
    // The folder is checked before any formats are asked for.
    EXPECT_FALSE(tool.wasCalled("formats"));
}

// The real yt-dlp against a page served on 127.0.0.1 with one video: whole,
// it is saved under the page's title; cut short by the server, it is not
// saved at all.
TEST(JTCliDownloadPageTest, VideoOfAPageIsSavedWholeOrNotAtAll)
{
    // Skipped when either program is missing.
    for (const char* program : {"yt-dlp", "python3"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            GTEST_SKIP() << program << " is not installed";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString site = dir.filePath("site");
    const QString destination = dir.filePath("dest");
    QDir().mkpath(site);
    QuenraTestPageServer server(site);
    ASSERT_TRUE(server.isRunning());
    // Neither the tool nor the program reads the user's configuration or cache.
    EnvGuard env;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR"}) {
        const QString folder = dir.filePath(QString::fromLatin1(name));
        QDir().mkpath(folder);
        env.set(name, QFile::encodeName(folder));
    }
    const struct {
        const char* name;
        QuenraTestMedia::Fixture video;
        const char* extension;
        int exitCode;
        const char* said;
    } cases[] = {
        {"whole", QuenraTestMedia::Mp4IndexAtEnd, "mp4", 0, "Saved: %1/Harbour Walk.mp4\n"},
        {"first 100 kB of 300 kB", QuenraTestMedia::Mp4WithoutIndex, "mp4", 1,
         "%2: the downloaded file is incomplete: it cannot be opened as media ("},
        {"first 40 % of a Matroska file", QuenraTestMedia::TruncatedMkv, "mkv", 1,
         "%2: the downloaded file is incomplete: its streams end at "},
    };
    for (const auto& c : cases) {
        // The destination is emptied each round, so the file list reflects this case only.
        QDir(destination).removeRecursively();
        const QString video = QStringLiteral("walk.%1").arg(QString::fromLatin1(c.extension));
        // QFile::copy does not overwrite an existing file, so the old copy is removed first.
        QFile::remove(site + "/" + video);
        ASSERT_TRUE(QFile::copy(QString::fromStdString(QuenraTestMedia::path(c.video)), site + "/" + video));
        QFile page(site + "/walk.html");
        ASSERT_TRUE(page.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The page's title, "Harbour Walk", is the name the saved video must get.
        page.write("<!DOCTYPE html><html><head><title>Harbour Walk</title></head><body>\n<video src=\"" + video.toUtf8()
                   + "\"></video>\n</body></html>\n");
        page.close();
        const QString url = server.url("walk.html");
        const CliRun run = runCli({"download", "--out", destination, url});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << qPrintable(run.err);
        // %1 becomes the destination folder and %2 the page's web address in the expected text.
        const QString said = QString::fromLatin1(c.said).replace("%1", destination).replace("%2", url);
        EXPECT_TRUE((c.exitCode == 0 ? run.out : run.err).contains(said)) << c.name << ": " << qPrintable(run.out)
                                                                           << qPrintable(run.err);
        const QStringList saved = QDir(destination).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(saved, c.exitCode == 0 ? QStringList({"Harbour Walk.mp4"}) : QStringList()) << c.name;
    }
}
