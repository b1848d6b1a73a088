/*
 * Drives the Lintrow downloader end to end against a FakeTool, whose answers are shell snippets
 * keyed by query name ("formats", "filename", "duration", "thumbnail", "download"), and checks the
 * arguments the tool receives, the signals it emits and the files it leaves behind. Each test
 * follows the same order: script the tool, build a Lintrow, attach a Recorder before any work
 * starts, then run loadInfo and optionally downloadToFolder and block on wait. Recorder gathers
 * the signals from the worker thread, so its counters are atomic and its lists sit behind a mutex.
 * Parameterized suites cover many download outcomes with one body, and table-driven loops cover
 * parsing and naming rules.
 */
#include "Lintrow.h"

#include "ASMergeFormat.h"
#include "ASUtility.h"
#include "DownloaderTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>

using namespace downloader_test;

namespace {

// Port 9 on the loopback address is used for every request, and the address ends in the id abc123,
// which the file-name trimming later removes from "My Clip-abc123".
const QString kUrl = QStringLiteral("http://127.0.0.1:9/watch?v=abc123");

// What a Lintrow reported, collected on its worker thread.
struct Recorder {
    // The lambdas are connected without a context object, so Qt calls them directly on whichever
    // thread emits, here the downloader's worker. The Recorder must exist before loadInfo or
    // downloadToFolder is called, or early signals are lost. It must also outlive the downloader's
    // signals, because the lambdas capture this.
    explicit Recorder(Lintrow& downloader)
    {
        QObject::connect(&downloader, &Lintrow::loadInfoCompleteSignal, [this](Lintrow*) { ++infoCompleted; });
        QObject::connect(&downloader, &Lintrow::downloaderStartSignal, [this](Lintrow* self) {
            // Checked inside the start signal itself, so it proves the object already reports a
            // running download by the time listeners hear of the start, not only later.
            startedWhileDownloading = self->isDownloading() && self->state() == ASDownloaderStateDownloading;
            ++started;
        });
        QObject::connect(&downloader, &Lintrow::downloaderProgress,
                         [this](Lintrow*, double value, int index, const QString& info) {
                             // Progress can arrive many times while the test thread reads the
                             // lists, so all three lists are appended under one lock to stay the
                             // same length.
                             QMutexLocker lock(&mutex);
                             progress << value;
                             infos << info;
                             indices << index;
                             ++progressCount;
                         });
        QObject::connect(&downloader, &Lintrow::downloaderCompleteSignal, [this](Lintrow*, ASDownloaderState state) {
            // Only the last completion state is kept; tests that download twice compare against
            // the second run's state.
            code = state;
            ++completed;
        });
    }
    // Returns a copy taken under the lock, so the caller can compare it without racing further
    // progress signals.
    QList<double> progressValues()
    {
        QMutexLocker lock(&mutex);
        return progress;
    }
    QStringList infoTexts()
    {
        QMutexLocker lock(&mutex);
        return infos;
    }

    // Counters start at zero so a test can assert exact signal counts, such as one info completion
    // or two download completions.
    std::atomic<int> infoCompleted{0};
    std::atomic<int> started{0};
    std::atomic<bool> startedWhileDownloading{false};
    std::atomic<int> completed{0};
    std::atomic<int> progressCount{0};
    // -1 is not a state value, so a test that sees it knows downloaderCompleteSignal never fired.
    std::atomic<int> code{-1};
    QMutex mutex;
    QList<double> progress;
    QStringList infos;
    QList<int> indices;
};

// Builds a one-line shell command that prints a fixture file. The path is single-quoted so spaces
// survive, and it is encoded to the local 8-bit form the shell expects.
QByteArray catFixture(const char* name)
{
    return "cat '" + QFile::encodeName(fixturePath(QString::fromLatin1(name))) + "'\n";
}

// A tool whose information answers describe one video with DASH formats:
// "0+2" (640x360 mp4 with m4a audio) comes first in the tidy list.
void answerOneVideo(FakeTool& tool, const QByteArray& duration = "3:00")
{
    // Each respond call binds one query name to the script the fake tool runs when asked that
    // query; a later respond for the same name replaces it, which the tests use to override one
    // answer.
    tool.respond(QStringLiteral("formats"), catFixture("list-formats-dash.txt"));
    tool.respond(QStringLiteral("filename"), "printf 'My Clip-abc123.mp4\\n'\n");
    tool.respond(QStringLiteral("duration"), "printf '" + duration + "\\n'\n");
    // The thumbnail answer mimics the tool's log line, "Writing video thumbnail 0 to: <path>";
    // Lintrow takes the cached file path from that line.
    tool.respond(QStringLiteral("thumbnail"),
                 "printf '[info] Downloading video thumbnail 0 ...\\n'\n"
                 "printf '[info] Writing video thumbnail 0 to: %s\\n' \"$out.jpg\"\n");
}

// The ASSERT inside a void helper returns only from the helper, so the calling test keeps running
// after a timeout and reports its own failures too.
void runInfo(Lintrow& downloader)
{
    downloader.loadInfo();
    ASSERT_TRUE(downloader.wait(60000));
}

void runDownload(Lintrow& downloader, const QString& folder)
{
    ASSERT_TRUE(downloader.downloadToFolder(folder));
    ASSERT_TRUE(downloader.wait(60000));
}

// Sorted by name, so tests can compare against literal lists such as {"My Clip 1.mp4", "My
// Clip.mp4"} no matter the order in which files were made.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

TEST(LintrowTest, InformationPassRunsEveryQuery)
{
    FakeTool tool;
    answerOneVideo(tool, "3:05");
    Lintrow downloader(kUrl, 60000, false);
    Recorder recorder(downloader);
    // A freshly built object is Idle; only a completed information pass moves it to InfoLoaded.
    EXPECT_EQ(downloader.state(), ASDownloaderStateIdle);
    runInfo(downloader);

    EXPECT_EQ(recorder.infoCompleted, 1);
    EXPECT_EQ(downloader.state(), ASDownloaderStateInfoLoaded);
    EXPECT_TRUE(downloader.errorString().isEmpty()) << qPrintable(downloader.errorString());
    ASSERT_TRUE(downloader.hasVideo());
    EXPECT_EQ(downloader.numberOfVideoInPlaylist(), 1);
    // A single video yields one entry whose index, 0, is chosen by default, and without a playlist
    // the playlist name is "unknown".
    EXPECT_EQ(downloader.downloadIndexset(), QSet<int>({0}));
    EXPECT_EQ(downloader.playlistName(), "unknown");

    // With the playlist flag false, each query carries --no-playlist just before the address.
    EXPECT_EQ(tool.arguments("formats"), QStringList({"--list-formats", "--no-playlist", kUrl}));
    EXPECT_EQ(tool.arguments("filename"),
              QStringList({"--get-filename", "--no-playlist", "-o", "%(title)s-%(id)s.%(ext)s", kUrl}));
    EXPECT_EQ(tool.arguments("duration"), QStringList({"--get-duration", "--no-playlist", kUrl}));
    const QStringList thumbnailArgs = tool.arguments("thumbnail");
    ASSERT_EQ(thumbnailArgs.size(), 6);
    EXPECT_EQ(thumbnailArgs.at(0), "--write-thumbnail");
    EXPECT_EQ(thumbnailArgs.at(1), "-o");
    // The thumbnail -o value must be the cache folder followed by 32 lowercase hex digits and
    // .jpg; the escape stops dots or other characters in the cache path from acting as pattern
    // syntax.
    const QString thumbnailTemplate = QRegularExpression::escape(ASUtility::cachePath()) + "/[0-9a-f]{32}\\.jpg";
    EXPECT_TRUE(QRegularExpression("^" + thumbnailTemplate + "$").match(thumbnailArgs.at(2)).hasMatch())
        << qPrintable(thumbnailArgs.at(2));
    EXPECT_EQ(thumbnailArgs.mid(3), QStringList({"--skip-download", "--no-playlist", kUrl}));

    // "My Clip-abc123" loses its "-abc123" tail because the URL ends in the id.
    EXPECT_EQ(downloader.filename(), "My Clip");
    // "3:05" is minutes and seconds: 3 × 60 + 5 = 185.
    EXPECT_EQ(downloader.duration(), 185);
    EXPECT_EQ(downloader.formatDuration(), "3:05");
    // The tool appends its own .jpg to the -o template, so the cached file is the argument plus
    // ".jpg", giving a double extension.
    EXPECT_EQ(downloader.playlistItems().first()->thumbnailCacheFile(), thumbnailArgs.at(2) + ".jpg");
    QStringList codes;
    for (const ASVideoFormat* format : downloader.formatList())
        codes << format->formatCode();
    // The tidy list puts the combined DASH pair "0+2" first, then "1+2", then audio-only "2".
    EXPECT_EQ(codes, QStringList({"0+2", "1+2", "2"}));
    EXPECT_EQ(downloader.videoFormatSelected(), nullptr);
    EXPECT_EQ(downloader.indexOfFormatSelected(), 0);
    EXPECT_EQ(downloader.videoFormatSelected()->formatCode(), "0+2");
    // Items are filled on the worker thread but must belong to the thread that owns the
    // downloader, so the owner can use them after the pass.
    EXPECT_EQ(downloader.playlistItems().first()->thread(), downloader.thread()) << "items belong to the owner";
}

TEST(LintrowTest, PlaylistPassFillsEveryItemAndDownloadsTheChosenEntries)
{
    FakeTool tool;
    tool.respond(QStringLiteral("formats"), catFixture("list-formats-playlist.txt"));
    tool.respond(QStringLiteral("filename"),
                 "printf 'Two Clips (1) [two-1].mp4\\nTwo Clips (2) [two-2].mp4\\nOne too many.mp4\\n'\n");
    // Four duration lines feed two entries: the expected values 45 and 3723 show the blank line is
    // skipped and the trailing "7" is dropped, because only two entries exist.
    tool.respond(QStringLiteral("duration"), "printf '45\\n\\n1:02:03\\n7\\n'\n");
    tool.respond(QStringLiteral("thumbnail"),
                 "for n in 1 2 3; do printf '[info] Writing video thumbnail 0 to: /tmp/thumb-%s.jpg\\n' $n; done\n");
    const QString url = QStringLiteral("http://127.0.0.1:9/two.html");
    // The third argument true makes this a playlist pass: queries lose --no-playlist, and the item
    // count comes from the playlist fixture.
    Lintrow downloader(url, 60000, true);
    Recorder recorder(downloader);
    runInfo(downloader);

    EXPECT_EQ(downloader.state(), ASDownloaderStateInfoLoaded);
    EXPECT_EQ(downloader.playlistName(), "Two Clips");
    EXPECT_EQ(tool.arguments("formats"), QStringList({"--list-formats", url}));
    EXPECT_EQ(tool.arguments("filename"), QStringList({"--get-filename", "-o", "%(title)s-%(id)s.%(ext)s", url}));
    // For playlists the thumbnail template keeps the tool's title and id fields inside the cache
    // folder rather than a random name, because several thumbnails are written in one call.
    EXPECT_EQ(tool.arguments("thumbnail"),
              QStringList({"--write-thumbnail", "-o", ASUtility::cachePath() + "/%(title)s-%(id)s.%(ext)s",
                           "--skip-download", url}));

    const QList<ASPlayListItem*> items = downloader.playlistItems();
    // Three filename lines arrive but only two entries exist, so "One too many.mp4" is never
    // attached to an item.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(downloader.downloadIndexset(), QSet<int>({0, 1}));
    EXPECT_EQ(items[0]->numberOfTidyFormats(), 1);
    EXPECT_EQ(items[1]->tidyFormatList().value(0)->formatCode(), "0+2");
    EXPECT_EQ(items[0]->filename(), "Two Clips (1) [two-1]");
    EXPECT_EQ(items[1]->filename(), "Two Clips (2) [two-2]");
    EXPECT_EQ(items[0]->duration(), 45);
    EXPECT_EQ(items[1]->duration(), 3723);
    EXPECT_EQ(items[1]->formatDuration(), "1:02:03");
    // Each item's thumbnail comes from the matching "Writing video thumbnail" line, in order; the
    // third line has no entry to attach to.
    EXPECT_EQ(items[0]->thumbnailCacheFile(), "/tmp/thumb-1.jpg");
    EXPECT_EQ(items[1]->thumbnailCacheFile(), "/tmp/thumb-2.jpg");

    // Only the second entry is chosen: the tool is asked for that one alone,
    // with the arguments of a single download otherwise.
    tool.respond(QStringLiteral("download"),
                 "printf '[download]  50.0%% of 1.00KiB at 2.00KiB/s ETA 00:01\\n'\n"
                 "media \"$out\"\n");
    // Indexes are zero-based here but the tool's --playlist-items is one-based, so index 1 becomes
    // "2" in the expected arguments.
    downloader.setDownloadIndexset({1});
    runDownload(downloader, tool.destination());
    EXPECT_EQ(recorder.code, ASDownloaderStateCompleted) << qPrintable(downloader.errorString());
    QStringList arguments = tool.arguments("download");
    // Position 4 is the -o value, a per-run file in the cache folder whose name varies, so it is
    // checked by pattern and then replaced with "RUN" before the whole list is compared.
    EXPECT_TRUE(isRunFile(arguments.value(4), tool.cacheFolder(), "mp4")) << qPrintable(arguments.value(4));
    arguments[4] = "RUN";
    EXPECT_EQ(arguments, QStringList({url, "-f", "0+2", "-o", "RUN", "--merge-output-format", "mp4", "--playlist-items", "2"}));
    EXPECT_EQ(recorder.indices, QList<int>({1}));
    EXPECT_EQ(filesIn(tool.destination()), QStringList({"Two Clips (2) [two-2].mp4"}));
    // The entry that was not chosen gets no download path and stays InfoLoaded, while the chosen
    // one alone reaches Completed.
    EXPECT_TRUE(items[0]->GetDownloadPathFile().isEmpty());
    EXPECT_EQ(downloader.entryState(0), ASDownloaderStateInfoLoaded);
    EXPECT_EQ(downloader.entryState(1), ASDownloaderStateCompleted);

    // Nothing chosen: nothing to download.
    downloader.setDownloadIndexset({});
    // An empty index set reports Failed rather than completing with nothing done.
    runDownload(downloader, tool.destination());
    EXPECT_EQ(recorder.code, ASDownloaderStateFailed);
}

// Stopping a playlist download ends the entry that runs and starts no other;
// the tool and what it started (here a sleep standing in for ffmpeg) end, and
// no partial file stays.
TEST(LintrowTest, StopEndsTheEntryTheToolAndWhatItStarted)
{
    FakeTool tool;
    tool.respond(QStringLiteral("formats"), catFixture("list-formats-playlist.txt"));
    // Two file names make two entries, so the loop in the download script would run twice if the
    // stop did not prevent it.
    tool.respond(QStringLiteral("filename"), "printf 'One.mp4\\nTwo.mp4\\n'\n");
    // The script logs each run to order.log, starts a background sleep and records its pid, writes
    // a partial file, prints one progress line, then waits on the sleep, so the download only ends
    // when the stop kills it.
    tool.respond(QStringLiteral("download"),
                 "printf '%s\\n' \"$out\" >> \"$here/order.log\"\n"
                 "sleep 300 &\n"
                 "printf '%s\\n' $! > \"$here/child.pid\"\n"
                 "printf 'partial' > \"$out.part\"\n"
                 "printf '[download]   5.0%% of 10.00MiB at 1.00MiB/s ETA 00:09\\n'\n"
                 "wait\n");
    Lintrow downloader(QStringLiteral("http://127.0.0.1:9/two.html"), 60000, true);
    Recorder recorder(downloader);
    runInfo(downloader);
    ASSERT_EQ(downloader.numberOfVideoInPlaylist(), 2);
    ASSERT_TRUE(downloader.downloadToFolder(tool.destination()));
    // Polls for up to 1000 × 20 ms = 20 s until the first progress line shows the tool is under
    // way and the pid file is written.
    for (int i = 0; i < 1000 && recorder.progressCount == 0; ++i)
        QThread::msleep(20);
    ASSERT_EQ(recorder.progressCount, 1);
    QFile pidFile(tool.path(QStringLiteral("child.pid")));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    // The pid file holds the background sleep's process id; it must still be alive here, or the
    // later check that the stop ended it proves nothing.
    const qint64 child = QString::fromLatin1(pidFile.readAll()).trimmed().toLongLong();
    ASSERT_FALSE(processGone(child));

    downloader.terminateDownload();
    ASSERT_TRUE(downloader.wait(30000));
    EXPECT_EQ(recorder.code, ASDownloaderStateTerminated);
    // The running entry is marked Terminated, and the one that never started keeps InfoLoaded.
    EXPECT_EQ(downloader.entryState(0), ASDownloaderStateTerminated);
    EXPECT_EQ(downloader.entryState(1), ASDownloaderStateInfoLoaded);
    QFile order(tool.path(QStringLiteral("order.log")));
    ASSERT_TRUE(order.open(QIODevice::ReadOnly));
    // order.log gets one line per download the tool started; exactly one line means the second
    // entry was never launched after the stop.
    EXPECT_EQ(QString::fromUtf8(order.readAll()).split('\n', Qt::SkipEmptyParts).size(), 1) << "the second entry never started";
    EXPECT_TRUE(filesIn(tool.destination()).isEmpty());
    EXPECT_TRUE(filesIn(tool.cacheFolder()).isEmpty()) << qPrintable(filesIn(tool.cacheFolder()).join(' '));
    EXPECT_TRUE(runFolders(tool.cacheFolder()).isEmpty());
    // Process ends are asynchronous, so this polls up to 250 × 20 ms = 5 s before asserting the
    // child is gone.
    for (int i = 0; i < 250 && !processGone(child); ++i)
        QThread::msleep(20);
    EXPECT_TRUE(processGone(child)) << "the tool's child outlived the stop";
}

TEST(LintrowTest, DurationLinesGiveSeconds)
{
    const struct {
        const char* line;
        int seconds;
    } cases[] = {{"45", 45}, {"3:05", 185}, {"1:02:03", 3723}, {"1:02:03:04", 3723}, {"7", 7}};
    for (const auto& c : cases) {
        FakeTool tool;
        answerOneVideo(tool, c.line);
        Lintrow downloader(kUrl, 60000, false);
        runInfo(downloader);
        EXPECT_EQ(downloader.duration(), c.seconds) << c.line;
        // formatDuration returns the tool's line exactly as printed, not a text rebuilt from the
        // seconds.
        EXPECT_EQ(downloader.formatDuration(), c.line);
    }
}

TEST(LintrowTest, GbkOutputIsDecoded)
{
    FakeTool tool;
    answerOneVideo(tool);
    // The octal escapes are bytes in the GBK encoding; the name must come out as the two
    // characters the expectation below names, so raw output is decoded as GBK and not read as
    // UTF-8.
    tool.respond(QStringLiteral("filename"), "printf '\\304\\343\\272\\303 Clip.mp4\\n'\n");
    Lintrow downloader(kUrl, 60000, false);
    runInfo(downloader);
    EXPECT_EQ(downloader.filename(), QStringLiteral(u"\u4f60\u597d Clip"));
}

TEST(LintrowTest, FileNameLosesFoldersOfTheUsersTemplate)
{
    FakeTool tool;
    answerOneVideo(tool);
    // Folders in the reported name are dropped along with the extension; "[x1]" stays because the
    // address does not end in x1.
    tool.respond(QStringLiteral("filename"), "printf '/home/someone/Videos/Clip [x1].webm\\n'\n");
    Lintrow downloader(kUrl, 60000, false);
    runInfo(downloader);
    EXPECT_EQ(downloader.filename(), "Clip [x1]");
}

TEST(LintrowTest, MissingToolFindsNothing)
{
    FakeTool tool;
    // With the tool removed, starting it fails, and the information pass reports that failure
    // instead of hanging.
    tool.uninstall();
    Lintrow downloader(kUrl, 60000, false);
    Recorder recorder(downloader);
    runInfo(downloader);
    EXPECT_EQ(recorder.infoCompleted, 1);
    // A failed pass still emits loadInfoCompleteSignal once but leaves the state at LoadingInfo;
    // only success moves it to InfoLoaded.
    EXPECT_EQ(downloader.state(), ASDownloaderStateLoadingInfo);
    EXPECT_FALSE(downloader.hasVideo());
    EXPECT_EQ(downloader.errorString(), "start process failed!");
    EXPECT_TRUE(downloader.filename().isEmpty());
    EXPECT_EQ(downloader.duration(), 0);
    EXPECT_TRUE(downloader.formatList().isEmpty());
    // With no formats, the selected index is -1 and the selected format is null.
    EXPECT_EQ(downloader.indexOfFormatSelected(), -1);
    EXPECT_EQ(downloader.videoFormatSelected(), nullptr);

    // Nothing to download is refused, not dereferenced.
    runDownload(downloader, tool.destination());
    EXPECT_EQ(recorder.completed, 1);
    EXPECT_EQ(recorder.code, ASDownloaderStateFailed);
    EXPECT_FALSE(downloader.errorString().isEmpty());
}

TEST(LintrowTest, ToolComplaintBecomesTheReason)
{
    FakeTool tool;
    // The script writes a WARNING and an ERROR to the error channel and exits 1; only the ERROR
    // line becomes the reason.
    tool.respond(QStringLiteral("formats"),
                 "printf '[generic] Extracting URL\\n'\n"
                 "printf 'WARNING: [generic] Falling back\\nERROR: [generic] Unable to download webpage: HTTP Error 404\\n' >&2\n"
                 "exit 1\n");
    Lintrow downloader(kUrl, 60000, false);
    runInfo(downloader);
    EXPECT_EQ(downloader.state(), ASDownloaderStateLoadingInfo);
    EXPECT_EQ(downloader.errorString(), "ERROR: [generic] Unable to download webpage: HTTP Error 404");
}

TEST(LintrowTest, InformationTimesOut)
{
    FakeTool tool;
    answerOneVideo(tool);
    tool.respond(QStringLiteral("formats"), "exec sleep 30\n");
    // The 300 ms timeout is far below the 30 s sleep of the formats query, so the pass ends by
    // timing out.
    Lintrow downloader(kUrl, 300, false);
    Recorder recorder(downloader);
    runInfo(downloader);
    EXPECT_EQ(recorder.infoCompleted, 1);
    EXPECT_EQ(downloader.state(), ASDownloaderStateLoadingInfo);
    EXPECT_EQ(downloader.errorString(), "The operation timed out!");
    // The other queries ran alongside, but nothing is taken from them.
    EXPECT_TRUE(downloader.filename().isEmpty());
}

TEST(LintrowTest, GarbageAnswersFindNothing)
{
    FakeTool tool;
    QByteArray garbage;
    // A linear congruential generator with a fixed seed gives the same 3 MiB of pseudo-random
    // bytes on every run; the top byte of each step is kept.
    quint32 seed = 12345;
    for (int i = 0; i < 3 * 1024 * 1024; ++i) {
        seed = seed * 1664525u + 1013904223u;
        garbage.append(char(seed >> 24));
    }
    // Four MiB of '|', a line that looks like a format table header, then 2 MiB without a line
    // end, so the table parser must reject text that only resembles a table.
    garbage.append(QByteArray(4 * 1024 * 1024, '|'));
    garbage.append("\nID EXT RESOLUTION | x | y\n");
    garbage.append(QByteArray(2 * 1024 * 1024, 'a'));
    QFile file(tool.path(QStringLiteral("garbage.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(garbage);
    file.close();
    tool.respond(QStringLiteral("formats"), "cat \"$here/garbage.bin\"\n");
    Lintrow downloader(kUrl, 60000, false);
    runInfo(downloader);
    EXPECT_EQ(downloader.state(), ASDownloaderStateLoadingInfo);
    EXPECT_FALSE(downloader.hasVideo());
}

TEST(LintrowTest, EmptyFolderStartsNothing)
{
    FakeTool tool;
    answerOneVideo(tool);
    Lintrow downloader(kUrl, 60000, false);
    Recorder recorder(downloader);
    runInfo(downloader);
    // Both a null and an empty folder string are refused at once; no thread starts and no signal
    // fires.
    EXPECT_FALSE(downloader.downloadToFolder(QString()));
    EXPECT_FALSE(downloader.downloadToFolder(QStringLiteral("")));
    // Nothing was started, so wait must return promptly and true.
    EXPECT_TRUE(downloader.wait(60000));
    EXPECT_EQ(recorder.started, 0);
    EXPECT_FALSE(tool.wasCalled("download"));
}

// One download run of the scripted tool and what it must leave behind.
struct DownloadCase {
    // Name of the case, used as the test name; script is the download answer; code is the expected
    // final state; progress and infos are the expected progress values and speed texts in order;
    // fileArrives tells whether "My Clip.mp4" must land; reason is the expected error text when it
    // does not.
    const char* name;
    QByteArray script;
    ASDownloaderState code;
    QList<double> progress;
    QStringList infos;
    bool fileArrives;
    const char* reason;
};

// Lets Google Test print the case by name in failure output instead of dumping its bytes.
void PrintTo(const DownloadCase& c, std::ostream* os)
{
    *os << c.name;
}

class LintrowDownloadTest : public testing::TestWithParam<DownloadCase> {};

TEST_P(LintrowDownloadTest, ReportsWhatTheToolSays)
{
    const DownloadCase& c = GetParam();
    FakeTool tool;
    answerOneVideo(tool);
    tool.respond(QStringLiteral("download"), c.script);
    Lintrow downloader(kUrl, 60000, false);
    Recorder recorder(downloader);
    runInfo(downloader);
    runDownload(downloader, tool.destination());

    EXPECT_EQ(recorder.started, 1);
    // Each download must emit exactly one start and one completion, whatever the tool printed.
    EXPECT_TRUE(recorder.startedWhileDownloading);
    EXPECT_EQ(recorder.completed, 1);
    EXPECT_EQ(recorder.code, c.code);
    EXPECT_EQ(downloader.state(), c.code);
    EXPECT_FALSE(downloader.isDownloading());
    // Progress values are percentages, e.g. "42.7%" is reported as 42, the expected value in the
    // first case.
    EXPECT_EQ(recorder.progressValues(), c.progress);
    EXPECT_EQ(recorder.infoTexts(), c.infos);
    if (!c.infos.isEmpty()) {
        // downloadSpeed holds the last speed text sent with progress.
        EXPECT_EQ(downloader.downloadSpeed(), c.infos.last());
    }

    QStringList arguments = tool.arguments("download");
    EXPECT_TRUE(isRunFile(arguments.value(4), tool.cacheFolder(), "mp4")) << qPrintable(arguments.value(4));
    arguments[4] = "RUN";
    // A single-video download with the default "0+2" format asks for an mp4 merge and carries no
    // --playlist-items.
    EXPECT_EQ(arguments, QStringList({kUrl, "-f", "0+2", "-o", "RUN", "--merge-output-format", "mp4"}));
    // Every run uses its own folder in the cache, which must be removed whether the run succeeded
    // or failed.
    EXPECT_TRUE(runFolders(tool.cacheFolder()).isEmpty()) << "the temporary files are not left behind";
    ASPlayListItem* item = downloader.playlistItems().first();
    // On success the file is moved to the destination under the cleaned title and the item records
    // that full path; on failure the destination stays empty and the error text matches the case.
    if (c.fileArrives) {
        EXPECT_EQ(filesIn(tool.destination()), QStringList({"My Clip.mp4"}));
        EXPECT_EQ(item->GetDownloadPathFile(), tool.destination() + "/My Clip.mp4");
        EXPECT_TRUE(downloader.errorString().isEmpty());
    } else {
        EXPECT_TRUE(filesIn(tool.destination()).isEmpty());
        EXPECT_TRUE(item->GetDownloadPathFile().isEmpty());
        EXPECT_EQ(downloader.errorString(), c.reason);
    }
}

// In EncoderProgress, ffmpeg's time=00:01:30.50 is 90 s of the 3:00 = 180 s video, so progress is
// 90 / 180 = 50, and the bitrate field is taken as the info text. In ToolProgressRecords, only the
// last record before the line end, 100% at 8.65MiB/s, is reported. An HTTP 404 line is rewritten
// as host, code and phrase, and a "--username and --password" hint gives LoginRequired.
INSTANTIATE_TEST_SUITE_P(
    ScriptedTool, LintrowDownloadTest,
    testing::Values(
        DownloadCase{"ToolProgress",
                     "printf '[generic] abc123: Downloading webpage\\n[download] Destination: %s\\n' \"$out\"\n"
                     "printf '[download]  42.7%% of 10.00MiB at 1.20MiB/s ETA 00:05\\n'\n"
                     "media \"$out\"\n",
                     ASDownloaderStateCompleted, {42}, {"1.20MiB/s"}, true, ""},
        // Without a terminal the tool writes carriage returns between records.
        DownloadCase{"ToolProgressRecords",
                     "printf '[download]   3.2%% of   31.22KiB at  Unknown B/s ETA Unknown\\r"
                     "[download]  48.0%% of   31.22KiB at   14.48MiB/s ETA 00:00\\r"
                     "[download] 100%% of   31.22KiB in 00:00:00 at 8.65MiB/s   \\n'\n"
                     "media \"$out\"\n",
                     ASDownloaderStateCompleted, {100}, {"8.65MiB/s"}, true, ""},
        DownloadCase{"EncoderProgress",
                     "printf 'frame=  100 fps= 25 q=-1.0 size=    1024kB time=00:01:30.50 bitrate= 512.0kbits/s "
                     "speed=1.5x\\n'\n"
                     "media \"$out\"\n",
                     ASDownloaderStateCompleted, {50}, {"512.0kbits/s"}, true, ""},
        DownloadCase{"AlreadyDownloaded",
                     "media \"$out\"\n"
                     "printf '[download] %s has already been downloaded\\n' \"$out\"\n",
                     ASDownloaderStateCompleted, {}, {}, true, ""},
        DownloadCase{"WarningOnErrorChannel",
                     "printf 'WARNING: [generic] Falling back on generic information extractor\\n' >&2\n"
                     "media \"$out\"\n",
                     ASDownloaderStateCompleted, {}, {}, true, ""},
        DownloadCase{"GbkBytes",
                     "printf '[download] Destination: \\304\\343\\272\\303.mp4\\n\\304\\343\\272\\303\\n'\n"
                     "media \"$out\"\n",
                     ASDownloaderStateCompleted, {}, {}, true, ""},
        DownloadCase{"UnableToDownload",
                     "printf '[generic] abc123: Downloading webpage\\n"
                     "ERROR: Unable to download webpage: HTTP Error 404: Not Found\\n'\n",
                     ASDownloaderStateFailed, {}, {}, false,
                     "127.0.0.1:9 answered HTTP error 404 (Not Found)"},
        DownloadCase{"ErrorChannel", "printf 'ERROR: [generic] Unsupported URL\\n' >&2\nexit 1\n",
                     ASDownloaderStateFailed, {}, {}, false, "ERROR: [generic] Unsupported URL"},
        DownloadCase{"LoginPrompt",
                     "printf 'This video is only available for registered users. Use --username and --password\\n'\n",
                     ASDownloaderStateLoginRequired, {}, {}, false,
                     "This video is only available for registered users. Use --username and --password"},
        DownloadCase{"LoginPromptOnErrorChannel",
                     "printf 'ERROR: [site] abc123: Log in first. Use --cookies or --username and --password\\n' >&2\n"
                     "exit 1\n",
                     ASDownloaderStateLoginRequired, {}, {}, false,
                     "ERROR: [site] abc123: Log in first. Use --cookies or --username and --password"},
        DownloadCase{"NoFileLeft", "exit 0\n", ASDownloaderStateFailed, {}, {}, false,
                     "The tool left no downloaded file."}),
    [](const testing::TestParamInfo<DownloadCase>& info) { return std::string(info.param.name); });

// A download the tool does not finish as promised: whatever the tool did,
// the pass fails with the reason, and nothing of it stays behind.
struct FailedDownloadCase {
    const char* name;
    QByteArray script;
    const char* reason;
    // Default stall limit of 60 s; the stall cases lower it to 600 ms so they end quickly.
    quint32 stallMs = 60000;
};

void PrintTo(const FailedDownloadCase& c, std::ostream* os)
{
    *os << c.name;
}

class LintrowFailedDownloadTest : public testing::TestWithParam<FailedDownloadCase> {};

TEST_P(LintrowFailedDownloadTest, FailsWithTheReasonAndLeavesNothing)
{
    const FailedDownloadCase& c = GetParam();
    FakeTool tool;
    answerOneVideo(tool);
    tool.respond(QStringLiteral("download"), c.script);
    Lintrow downloader(kUrl, 60000, false);
    // The stall timeout must be set before the download starts for the run to use it.
    downloader.setStallTimeout(c.stallMs);
    Recorder recorder(downloader);
    runInfo(downloader);
    QElapsedTimer clock;
    clock.start();
    runDownload(downloader, tool.destination());

    // Every failure, stalls included, must end the download in well under 20 s, even though some
    // scripts would sleep for 30 s.
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_EQ(recorder.completed, 1);
    EXPECT_EQ(recorder.code, ASDownloaderStateFailed);
    EXPECT_EQ(downloader.errorString().toStdString(), c.reason);
    EXPECT_TRUE(downloader.playlistItems().first()->GetDownloadPathFile().isEmpty());
    EXPECT_TRUE(filesIn(tool.destination()).isEmpty());
    // Both the cache folder itself and any per-run folder must be empty: partial, temporary and
    // moved files all count as leftovers.
    EXPECT_TRUE(filesIn(tool.cacheFolder()).isEmpty()) << qPrintable(filesIn(tool.cacheFolder()).join(", "));
    EXPECT_TRUE(runFolders(tool.cacheFolder()).isEmpty()) << qPrintable(runFolders(tool.cacheFolder()).join(", "));
}

// In WebPageInsteadOfVideo the HTML line is 48 characters plus the line end, the "49 bytes" the
// reason names. The stall reason prints the 600 ms limit as 0.6 seconds. KilledMidway and
// ExitStatusWithoutErrorLine show that a signal or a nonzero exit becomes the reason even after a
// file was written, and that the last error-channel line is appended when no ERROR line exists.
INSTANTIATE_TEST_SUITE_P(
    ScriptedTool, LintrowFailedDownloadTest,
    testing::Values(
        FailedDownloadCase{"ExitsOneAfterAFragment",
                           "media \"$out.part\"; head -c 3000 /dev/zero >> \"$out.part\"; mv \"$out.part\" \"$out\"\n"
                           "printf 'ERROR: unable to download video data: HTTP Error 500: Internal Server Error\\n' >&2\n"
                           "exit 1\n",
                           "127.0.0.1:9 answered HTTP error 500 (Internal Server Error)"},
        FailedDownloadCase{"KilledMidway", "media \"$out.part\"\nkill -9 $$\n", "yt-dlp was killed by signal 9"},
        FailedDownloadCase{"ExitStatusWithoutErrorLine", "media \"$out\"\nprintf 'Traceback: it broke\\n' >&2\nexit 2\n",
                           "yt-dlp ended with exit status 2: Traceback: it broke"},
        FailedDownloadCase{"EmptyFile", ": > \"$out\"\n", "The tool left an empty file."},
        FailedDownloadCase{"WebPageInsteadOfVideo",
                           "printf '<!DOCTYPE html><html><body>Sign in</body></html>\\n' > \"$out\"\n",
                           "The downloaded file is not mp4 media: it holds a web page (49 bytes)."},
        FailedDownloadCase{"ConnectionRefused",
                           "printf 'ERROR: [generic] None: Unable to download webpage: <urlopen error [Errno 111] "
                           "Connection refused> (caused by URLError(ConnectionRefusedError(111, '\"'\"'Connection "
                           "refused'\"'\"'))); please report this issue on  https://github.com/yt-dlp/yt-dlp/issues?q= , "
                           "filling out the appropriate issue template.\\n' >&2\nexit 1\n",
                           "127.0.0.1:9 refused the connection"},
        FailedDownloadCase{"StallsWithoutProgress",
                           "printf '[download]   5.0%% of 10.00MiB at 1.00MiB/s ETA 00:09\\n'\n"
                           "media \"$out.part\"\nexec sleep 30\n",
                           "The download stalled: yt-dlp made no progress for 0.6 seconds.", 600},
        // Progress said is no progress made: the file never grows.
        FailedDownloadCase{"StallsWhileChattering",
                           "media \"$out.part\"\n"
                           "while :; do printf '[download]   5.0%% of 10.00MiB at 1.00MiB/s ETA 00:09\\n'; sleep 0.1; done\n",
                           "The download stalled: yt-dlp made no progress for 0.6 seconds.", 600}),
    [](const testing::TestParamInfo<FailedDownloadCase>& info) { return std::string(info.param.name); });

TEST(LintrowTest, GrowingFileIsProgressEvenWhenTheToolIsQuiet)
{
    FakeTool tool;
    answerOneVideo(tool);
    // Like a merge by ffmpeg: no output for longer than the stall limit, but
    // the file keeps growing.
    tool.respond(QStringLiteral("download"),
                 "media \"$out.temp\"\n"
                 "for i in 1 2 3 4 5 6 7 8 9 10; do head -c 100 /dev/zero >> \"$out.temp\"; sleep 0.2; done\n"
                 "mv \"$out.temp\" \"$out\"\n");
    Lintrow downloader(kUrl, 60000, false);
    // The tool prints nothing, but the file grows by 100 bytes every 200 ms, well within the 800
    // ms limit, so growth alone must keep the stall timer from firing over the 2 s run.
    downloader.setStallTimeout(800);
    Recorder recorder(downloader);
    runInfo(downloader);
    runDownload(downloader, tool.destination());
    EXPECT_EQ(recorder.code, ASDownloaderStateCompleted) << qPrintable(downloader.errorString());
    EXPECT_EQ(filesIn(tool.destination()), QStringList({"My Clip.mp4"}));
}

// A name the tool gives becomes a file name only when it names a file in the
// folder; otherwise the entry fails before anything is downloaded.
TEST(LintrowTest, NameThatIsNoFileNameFailsTheEntry)
{
    // Each line gives the name the tool reports and the title Lintrow derives from it: ".." and
    // "." name folder entries, a leading dot hides the file, and a backslash or tab is refused as
    // well.
    const struct {
        QByteArray line;
        QString name;
    } cases[] = {
        {"...mp4", ".."},
        {"..", "."},
        {".hidden-abc123.mp4", ".hidden"},
        {"AC\\DC.mp4", "AC\\DC"},
        {"Tab\there.mp4", "Tab\there"},
    };
    for (const auto& c : cases) {
        FakeTool tool;
        answerOneVideo(tool);
        // printf '%s' prints the name as is, so the backslash and tab reach Lintrow unchanged.
        tool.respond(QStringLiteral("filename"), "printf '%s\\n' '" + c.line + "'\n");
        tool.respond(QStringLiteral("download"), "media \"$out\"\n");
        Lintrow downloader(kUrl, 60000, false);
        runInfo(downloader);
        // The information pass still succeeds with these names; the refusal happens when
        // downloading.
        ASSERT_EQ(downloader.filename(), c.name);
        runDownload(downloader, tool.destination());
        EXPECT_EQ(downloader.state(), ASDownloaderStateFailed) << c.line.constData();
        EXPECT_EQ(downloader.errorString(), QStringLiteral("yt-dlp names the video \"%1\", which cannot be a file name").arg(c.name));
        // The name is checked before the tool runs, so the download query must never be called.
        EXPECT_FALSE(tool.wasCalled("download"));
        // Hidden entries are listed too, so a stray ".hidden" file would be caught.
        EXPECT_TRUE(QDir(tool.destination()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
}

// The tool's generic extractor calls the one video of a page "Title (1)".
TEST(LintrowTest, OneVideoOfAPageKeepsThePageTitle)
{
    // Only a single video whose name has "(1)" followed by the address's id tail loses both;
    // "(2)", "Song (1)-walk", and a page with two videos keep the full name.
    const struct {
        QByteArray line;
        int videos;
        QStringList names;
    } cases[] = {
        {"Harbour Walk (1)-walk-1.mp4", 1, {"Harbour Walk"}},
        {"Harbour Walk (1)-harbour-walk-1.mp4", 1, {"Harbour Walk"}},
        {"Harbour Walk (2)-walk-1.mp4", 1, {"Harbour Walk (2)-walk-1"}},
        {"Song (1)-walk.mp4", 1, {"Song (1)-walk"}},
        {"Harbour Walk (1)-walk-1.mp4\\nHarbour Walk (2)-walk-2.mp4", 2, {"Harbour Walk (1)-walk-1", "Harbour Walk (2)-walk-2"}},
    };
    for (const auto& c : cases) {
        FakeTool tool;
        answerOneVideo(tool);
        // The two-video cases switch to the playlist fixture so there are two entries to name.
        if (c.videos == 2)
            tool.respond(QStringLiteral("formats"), catFixture("list-formats-playlist.txt"));
        tool.respond(QStringLiteral("filename"), "printf '" + c.line + "\\n'\n");
        Lintrow downloader(QStringLiteral("http://127.0.0.1:9/walk.html"), 60000, c.videos > 1);
        runInfo(downloader);
        QStringList names;
        for (const ASPlayListItem* item : downloader.playlistItems())
            names << item->filename();
        EXPECT_EQ(names, c.names) << c.line.constData();
    }
}

// What the information pass hands the tool is a web address; anything else
// is refused in our words, without asking the tool.
TEST(LintrowTest, AddressThatIsNoWebAddressIsRefused)
{
    FakeTool tool;
    answerOneVideo(tool);
    // Plain words, a missing scheme, other schemes, a scheme with nothing after it and a tool
    // search prefix are all refused.
    for (const char* text : {"harbour walk", "www.example.com/watch?v=abc123", "ftp://127.0.0.1/clip.mp4",
                             "file:///etc/passwd", "http://", "ytsearch:harbour walk"}) {
        Lintrow downloader(QString::fromUtf8(text), 60000, false);
        runInfo(downloader);
        EXPECT_FALSE(downloader.hasVideo()) << text;
        EXPECT_EQ(downloader.state(), ASDownloaderStateLoadingInfo) << text;
        EXPECT_EQ(downloader.errorString(), "not a web address (a web address starts with http:// or https://)") << text;
    }
    // The refusal happens before any query, so the tool was never asked for formats.
    EXPECT_FALSE(tool.wasCalled("formats"));
    Lintrow web(QStringLiteral("HTTPS://127.0.0.1:9/watch?v=abc123"), 60000, false);
    runInfo(web);
    EXPECT_TRUE(web.hasVideo()) << qPrintable(web.errorString());
}

// Two downloads of one address at once: each run writes in a folder of its
// own, so neither touches the other's partial file.
TEST(LintrowTest, DownloadsOfOneAddressAtOnceShareNoFile)
{
    FakeTool tool;
    answerOneVideo(tool);
    // Both runs are under way before either moves its partial file into place.
    tool.respond(QStringLiteral("download"), "media \"$out.part\"\nsleep 1\nmv \"$out.part\" \"$out\"\n");
    // Both objects download the same address into the same destination at the same time.
    Lintrow first(kUrl, 60000, false);
    Lintrow second(kUrl, 60000, false);
    runInfo(first);
    runInfo(second);
    ASSERT_TRUE(first.downloadToFolder(tool.destination()));
    ASSERT_TRUE(second.downloadToFolder(tool.destination()));
    ASSERT_TRUE(first.wait(60000));
    ASSERT_TRUE(second.wait(60000));
    EXPECT_EQ(first.state(), ASDownloaderStateCompleted) << qPrintable(first.errorString());
    EXPECT_EQ(second.state(), ASDownloaderStateCompleted) << qPrintable(second.errorString());
    // The second finisher finds "My Clip.mp4" taken and gets the numbered name "My Clip 1.mp4".
    EXPECT_EQ(filesIn(tool.destination()), QStringList({"My Clip 1.mp4", "My Clip.mp4"}));
    EXPECT_TRUE(runFolders(tool.cacheFolder()).isEmpty());
}

// A run killed together with its program leaves its folder behind; the next
// run removes it, and only it: the folders of running programs stay.
TEST(LintrowTest, NextRunRemovesTheFoldersOfDeadRuns)
{
    FakeTool tool;
    answerOneVideo(tool);
    tool.respond(QStringLiteral("download"), "media \"$out\"\n");
    // Running and reaping /bin/true yields a process id that no longer belongs to a live process.
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"));
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 deadId = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    const QDir cache(tool.cacheFolder());
    // Run folders are named "download-<process id>-<suffix>", so the process id tells whether the
    // run's program still lives.
    const QString dead = cache.filePath(QStringLiteral("download-%1-AbC123").arg(deadId));
    // Process 1 runs as long as the system does.
    const QString live = cache.filePath(QStringLiteral("download-1-XyZ789"));
    // Each folder gets a partial file, so removing it means removing a non-empty folder.
    for (const QString& folder : {dead, live}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile part(folder + QStringLiteral("/video.mp4.part"));
        ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    }
    Lintrow downloader(kUrl, 60000, false);
    runInfo(downloader);
    runDownload(downloader, tool.destination());
    EXPECT_EQ(downloader.state(), ASDownloaderStateCompleted) << qPrintable(downloader.errorString());
    // The dead process's folder is gone after the next run, while the one for process 1 keeps its
    // file.
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_TRUE(QFileInfo::exists(live + QStringLiteral("/video.mp4.part")));
}

// The owner's file check has the last word on a file the tool says it
// finished: one cut short is not saved.
TEST(LintrowTest, FileCheckKeepsAFileCutShortOut)
{
    FakeTool tool;
    answerOneVideo(tool);
    // The script writes a file of the media fixture cut short, with 40 as its argument.
    tool.respond(QStringLiteral("download"), "partial \"$out\" 40\n");
    // The full size of the test media file is the bar the check below compares against.
    const qint64 whole = QFileInfo(QString::fromStdString(QuenraTestMedia::path(QuenraTestMedia::H264AacMp4))).size();
    Lintrow downloader(kUrl, 60000, false);
    QString checked;
    // The check receives the file path and returns an empty string to accept it or a reason to
    // reject it, as the failing first run and passing second run show.
    downloader.setFileCheck([&](const QString& path) {
        checked = path;
        return QFileInfo(path).size() < whole ? QStringLiteral("it breaks off") : QString();
    });
    runInfo(downloader);
    runDownload(downloader, tool.destination());
    EXPECT_EQ(downloader.state(), ASDownloaderStateFailed);
    // The check's reason is appended to "the downloaded file is incomplete: ".
    EXPECT_EQ(downloader.errorString(), "the downloaded file is incomplete: it breaks off");
    // The check sees the run file in the cache before anything is moved to the destination.
    EXPECT_TRUE(isRunFile(checked, tool.cacheFolder(), "mp4")) << qPrintable(checked);
    EXPECT_TRUE(downloader.playlistItems().first()->GetDownloadPathFile().isEmpty());
    EXPECT_TRUE(filesIn(tool.destination()).isEmpty());
    EXPECT_TRUE(runFolders(tool.cacheFolder()).isEmpty());

    // A full file passes the same check, so the object can download again after a rejected run.
    tool.respond(QStringLiteral("download"), "media \"$out\"\n");
    runDownload(downloader, tool.destination());
    EXPECT_EQ(downloader.state(), ASDownloaderStateCompleted) << qPrintable(downloader.errorString());
    EXPECT_EQ(filesIn(tool.destination()), QStringList({"My Clip.mp4"}));
}

// The folder is checked before the tool downloads anything.
TEST(LintrowTest, FolderThatCannotTakeTheVideoFailsFirst)
{
    FakeTool tool;
    answerOneVideo(tool);
    tool.respond(QStringLiteral("download"), "media \"$out\"\n");
    QFile file(tool.path(QStringLiteral("a file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    {
        Lintrow downloader(kUrl, 60000, false);
        runInfo(downloader);
        // Passing an existing file as the folder fails with a message that names the path.
        runDownload(downloader, file.fileName());
        EXPECT_EQ(downloader.state(), ASDownloaderStateFailed);
        EXPECT_EQ(downloader.errorString(), QStringLiteral("cannot save into %1: it is a file, not a folder").arg(file.fileName()));
        // A path below a file cannot be created; only the start of the message is fixed, since the
        // rest comes from the system.
        runDownload(downloader, file.fileName() + QStringLiteral("/below"));
        EXPECT_EQ(downloader.state(), ASDownloaderStateFailed);
        EXPECT_TRUE(downloader.errorString().startsWith(QStringLiteral("cannot save into %1/below: ").arg(file.fileName())))
            << qPrintable(downloader.errorString());
    }
    // A format of about 9.8 TiB.
    tool.respond(QStringLiteral("formats"),
                 "printf '[info] Available formats for abc123:\\n'\n"
                 "printf 'ID EXT RESOLUTION |    FILESIZE PROTO | VCODEC      ACODEC\\n'\n"
                 "printf '0  mp4 640x360    | ~9999.00GiB https | avc1.64001e mp4a.40.2\\n'\n");
    Lintrow downloader(kUrl, 60000, false);
    runInfo(downloader);
    // The "~9999.00GiB" size is read as 9999 × 1024³ bytes.
    ASSERT_EQ(downloader.formatList().value(0)->bytesFromFormatSize(), 9999ull * 1024 * 1024 * 1024);
    runDownload(downloader, tool.destination());
    EXPECT_EQ(downloader.state(), ASDownloaderStateFailed);
    EXPECT_TRUE(downloader.errorString().startsWith(QStringLiteral("cannot save into %1: ").arg(tool.destination())))
        << qPrintable(downloader.errorString());
    // 9999 GiB / 1024 = 9.7646 TiB, printed with two decimals as 9.76; the free space before it
    // depends on the machine, so only the end is compared.
    EXPECT_TRUE(downloader.errorString().endsWith(" free, the video needs about 9.76 TiB")) << qPrintable(downloader.errorString());
    // The space check runs before the tool, so the download query is never made.
    EXPECT_FALSE(tool.wasCalled("download"));
}

TEST(LintrowTest, EndlessOutputLineIsCut)
{
    FakeTool tool;
    answerOneVideo(tool);
    // 64 MB without a line end, then an ordinary progress line.
    tool.respond(QStringLiteral("download"),
                 "head -c 67108864 /dev/zero | tr '\\000' 'a'\n"
                 "printf '\\n[download]  50.0%% of 1.00MiB at 2.00MiB/s ETA 00:01\\n'\n"
                 "media \"$out\"\n");
    Lintrow downloader(kUrl, 60000, false);
    Recorder recorder(downloader);
    runInfo(downloader);
    runDownload(downloader, tool.destination());
    EXPECT_EQ(recorder.code, ASDownloaderStateCompleted) << qPrintable(downloader.errorString());
    // The 64 MiB line without an end is cut so it does not swamp the reader, and the next ordinary
    // line still gives 50 and "2.00MiB/s".
    EXPECT_EQ(recorder.progressValues(), QList<double>({50}));
    EXPECT_EQ(recorder.infoTexts(), QStringList({"2.00MiB/s"}));
}

// Peak resident memory of this process in KiB; -1 where the system does not tell.
long peakMemoryKiB()
{
    // Reads Linux's per-process status file; on systems without /proc the open fails and -1 is
    // returned.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

TEST(LintrowTest, EndlessAnswerLineCostsNoMemory)
{
    FakeTool tool;
    answerOneVideo(tool);
    // 128 MB without a line end before the real table.
    tool.respond(QStringLiteral("formats"),
                 "head -c 134217728 /dev/zero | tr '\\000' 'a'\nprintf '\\n'\n" + catFixture("list-formats-dash.txt"));
    // The peak before the pass is the baseline; both readings come from the same process, so the
    // difference is what the pass added.
    const long before = peakMemoryKiB();
    Lintrow downloader(kUrl, 60000, false);
    runInfo(downloader);
    EXPECT_EQ(downloader.state(), ASDownloaderStateInfoLoaded) << qPrintable(downloader.errorString());
    EXPECT_EQ(downloader.formatList().size(), 3);
    // AddressSanitizer keeps freed blocks in quarantine, so the peak there
    // counts memory the reader already gave back; the plain build checks it.
#if defined(__SANITIZE_ADDRESS__)
    static_cast<void>(before);
#else
    if (before > 0) {
        // The answer is 128 MiB, so a rise below 64 × 1024 KiB = 64 MiB shows the reader never
        // held the whole line.
        EXPECT_LT(peakMemoryKiB() - before, 64 * 1024) << "the answer was held whole";
    }
#endif
}

// A query that fails says how, whichever way the tool failed.
TEST(LintrowTest, FailedQueryNamesTheCause)
{
    // Each case ends the formats query a different way: killed by signal 9, an HTTP error, a
    // refused connection, or a bare nonzero exit.
    const struct {
        const char* name;
        QByteArray script;
        const char* reason;
    } cases[] = {
        {"killed", "kill -9 $$\n", "yt-dlp was killed by signal 9"},
        {"http error",
         "printf 'ERROR: [generic] None: Unable to download webpage: HTTP Error 404: File not found (caused by "
         "<HTTPError 404: '\"'\"'File not found'\"'\"'>); please report this issue on  "
         "https://github.com/yt-dlp/yt-dlp/issues?q= , filling out the appropriate issue template. Confirm you are "
         "on the latest version using  yt-dlp -U\\n' >&2\nexit 1\n",
         "127.0.0.1:9 answered HTTP error 404 (File not found)"},
        {"refused",
         "printf 'ERROR: [generic] None: Unable to download webpage: <urlopen error [Errno 111] Connection refused> "
         "(caused by URLError(ConnectionRefusedError(111, '\"'\"'Connection refused'\"'\"')))\\n' >&2\nexit 1\n",
         "127.0.0.1:9 refused the connection"},
        {"silent exit", "exit 3\n", "yt-dlp ended with exit status 3"},
    };
    for (const auto& c : cases) {
        FakeTool tool;
        answerOneVideo(tool);
        tool.respond(QStringLiteral("formats"), c.script);
        Lintrow downloader(kUrl, 60000, false);
        runInfo(downloader);
        // Failed queries leave the state at LoadingInfo, and the reason is rewritten into a short
        // cause.
        EXPECT_EQ(downloader.state(), ASDownloaderStateLoadingInfo) << c.name;
        EXPECT_EQ(downloader.errorString(), c.reason) << c.name;
    }
}

TEST(LintrowTest, TerminateStopsTheInformationPass)
{
    FakeTool tool;
    answerOneVideo(tool);
    tool.respond(QStringLiteral("formats"), "exec sleep 30\n");
    // With no timeout, only terminateDownload can end the 30 s formats query.
    Lintrow downloader(kUrl, ASINFINITETIMEOUT, false);
    Recorder recorder(downloader);
    QElapsedTimer clock;
    clock.start();
    downloader.loadInfo();
    // Called right after loadInfo, possibly before the pass has started the tool; the stop must
    // still take effect.
    downloader.terminateDownload();
    ASSERT_TRUE(downloader.wait(20000));
    // Far less than the 30 s sleep shows the tool process was ended and not waited out.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(recorder.infoCompleted, 1);
    EXPECT_FALSE(downloader.hasVideo());
    // A stopped information pass still emits its completion signal once and reports the stop as
    // the error.
    EXPECT_EQ(downloader.errorString(), "The download was stopped.");
}

TEST(LintrowTest, ThumbnailsGoWithTheObject)
{
    FakeTool tool;
    answerOneVideo(tool);
    // This script writes a real thumbnail file, so the test can see whether it is deleted.
    tool.respond(QStringLiteral("thumbnail"),
                 "printf 'jpeg' > \"$out.jpg\"\n"
                 "printf '[info] Writing video thumbnail 0 to: %s\\n' \"$out.jpg\"\n");
    QString thumbnail;
    {
        Lintrow downloader(kUrl, 60000, false);
        runInfo(downloader);
        thumbnail = downloader.playlistItems().first()->thumbnailCacheFile();
        EXPECT_TRUE(QFile::exists(thumbnail)) << qPrintable(thumbnail);
    }
    // Destroying the downloader deletes its cached thumbnails, leaving the cache folder empty.
    EXPECT_FALSE(QFile::exists(thumbnail));
    EXPECT_TRUE(filesIn(ASUtility::cachePath()).isEmpty()) << qPrintable(filesIn(ASUtility::cachePath()).join(", "));

    // A page that offers nothing keeps no thumbnail either, and one that is
    // not wanted is not fetched.
    tool.respond(QStringLiteral("formats"), "exit 1\n");
    Lintrow nothing(kUrl, 60000, false);
    runInfo(nothing);
    EXPECT_TRUE(filesIn(ASUtility::cachePath()).isEmpty());
}

TEST(LintrowTest, OnlyTheChosenQueriesRun)
{
    FakeTool tool;
    answerOneVideo(tool);
    Lintrow downloader(kUrl, 60000, false);
    // Only the file-name query is requested; the pass still reaches InfoLoaded.
    downloader.setInfoQueries(Lintrow::FileNameQuery);
    runInfo(downloader);
    EXPECT_EQ(downloader.state(), ASDownloaderStateInfoLoaded);
    EXPECT_EQ(downloader.filename(), "My Clip");
    // Queries that were not asked for leave their defaults: 0 seconds and no thumbnail file, and
    // the tool is never called for them.
    EXPECT_EQ(downloader.duration(), 0);
    EXPECT_TRUE(downloader.playlistItems().first()->thumbnailCacheFile().isEmpty());
    EXPECT_FALSE(tool.wasCalled("duration"));
    EXPECT_FALSE(tool.wasCalled("thumbnail"));
}

TEST(LintrowTest, GarbageDownloadOutputIsSurvived)
{
    FakeTool tool;
    answerOneVideo(tool);
    QByteArray garbage;
    quint32 seed = 777;
    // Same fixed-seed generator as for the garbage answer, here 2 MiB with seed 777.
    for (int i = 0; i < 2 * 1024 * 1024; ++i) {
        seed = seed * 1664525u + 1013904223u;
        garbage.append(char(seed >> 24));
    }
    garbage.append("\n[download] ");
    // Tokens that look like progress fields but hold overflowing, negative or NaN percentages must
    // be ignored, not turned into progress values.
    for (int i = 0; i < 200000; ++i)
        garbage.append("%% of at in / /s 1e999% -5% nan% ");
    garbage.append("\nframe= fps= size= speed= bitrate= time=\n");
    // An out-of-range time and an empty bitrate field test the ffmpeg-style parser's limits.
    garbage.append("frame=1 fps=1 size=1 time=99:99:99.99 bitrate=speed=\n");
    QFile file(tool.path(QStringLiteral("garbage.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(garbage);
    file.close();
    tool.respond(QStringLiteral("download"), "cat \"$here/garbage.bin\"\nmedia \"$out\"\n");
    Lintrow downloader(kUrl, 60000, false);
    Recorder recorder(downloader);
    runInfo(downloader);
    runDownload(downloader, tool.destination());
    // Despite the noise, the run completes and the file arrives.
    EXPECT_EQ(recorder.code, ASDownloaderStateCompleted);
    EXPECT_EQ(filesIn(tool.destination()), QStringList({"My Clip.mp4"}));
}

TEST(LintrowTest, SecondDownloadGetsANumberedName)
{
    FakeTool tool;
    answerOneVideo(tool);
    tool.respond(QStringLiteral("download"), "media \"$out\"\n");
    Lintrow downloader(kUrl, 60000, false);
    Recorder recorder(downloader);
    runInfo(downloader);
    runDownload(downloader, tool.destination());
    // The second run of the same object finds the first file in place.
    runDownload(downloader, tool.destination());
    EXPECT_EQ(recorder.completed, 2);
    EXPECT_EQ(recorder.code, ASDownloaderStateCompleted);
    // The item records the path of the latest download, the numbered one.
    EXPECT_EQ(filesIn(tool.destination()), QStringList({"My Clip 1.mp4", "My Clip.mp4"}));
    EXPECT_EQ(downloader.playlistItems().first()->GetDownloadPathFile(), tool.destination() + "/My Clip 1.mp4");
}

TEST(LintrowTest, ChosenFormatDecidesTheArguments)
{
    FakeTool tool;
    // In the handmade fixture the first tidy format is "337+139", which merges into webm.
    tool.respond(QStringLiteral("formats"), catFixture("list-formats-handmade.txt"));
    tool.respond(QStringLiteral("filename"), "printf 'Big One.mp4\\n'\n");
    tool.respond(QStringLiteral("download"), "media \"$out\"\n");
    Lintrow downloader(kUrl, 60000, false);
    runInfo(downloader);
    ASSERT_EQ(downloader.formatList().value(0)->formatCode(), "337+139");

    const QString cache = tool.cacheFolder();
    runDownload(downloader, tool.destination());
    QStringList arguments = tool.arguments("download");
    EXPECT_TRUE(isRunFile(arguments.value(4), cache, "webm")) << qPrintable(arguments.value(4));
    arguments[4] = "RUN";
    // A webm merge adds ffmpeg arguments that encode audio with libopus, and the run file in the
    // cache gets the webm extension.
    EXPECT_EQ(arguments, QStringList({kUrl, "-f", "337+139", "-o", "RUN", "--postprocessor-args", "ffmpeg:-c:a libopus",
                                      "--merge-output-format", "webm"}));

    // Index 3 picks the audio-only "139", which needs neither merge nor post-processing arguments.
    downloader.setIndexOfFormatSelected(3);
    ASSERT_EQ(downloader.videoFormatSelected()->formatCode(), "139");
    runDownload(downloader, tool.destination());
    arguments = tool.arguments("download");
    EXPECT_TRUE(isRunFile(arguments.value(4), cache, "m4a")) << qPrintable(arguments.value(4));
    arguments[4] = "RUN";
    EXPECT_EQ(arguments, QStringList({kUrl, "-f", "139", "-o", "RUN"}));
    // Each format's extension decides the saved name, so the two runs give "Big One.webm" and "Big
    // One.m4a".
    EXPECT_EQ(filesIn(tool.destination()), QStringList({"Big One.m4a", "Big One.webm"}));
}

TEST(LintrowTest, ToolThatCannotStartEndsTheDownload)
{
    FakeTool tool;
    answerOneVideo(tool);
    Lintrow downloader(kUrl, 60000, false);
    Recorder recorder(downloader);
    runInfo(downloader);
    ASSERT_TRUE(downloader.hasVideo());
    // The tool is removed only after a successful information pass, so the failure comes from
    // starting the download.
    tool.uninstall();
    runDownload(downloader, tool.destination());
    EXPECT_EQ(recorder.completed, 1);
    EXPECT_EQ(recorder.code, ASDownloaderStateFailed);
    EXPECT_EQ(downloader.errorString(), "start process failed!");
}

TEST(LintrowTest, TerminateStopsARunningDownload)
{
    FakeTool tool;
    answerOneVideo(tool);
    // After one progress line and a partial file, exec replaces the shell with a 60 s sleep, so
    // the tool process itself is what must be ended.
    tool.respond(QStringLiteral("download"),
                 "printf '[download]   5.0%% of 10.00MiB at 1.00MiB/s ETA 00:09\\n'\n"
                 "printf 'partial' > \"$out.part\"\n"
                 "exec sleep 60\n");
    Lintrow downloader(kUrl, 60000, false);
    Recorder recorder(downloader);
    runInfo(downloader);
    ASSERT_TRUE(downloader.downloadToFolder(tool.destination()));
    for (int i = 0; i < 1000 && recorder.progressCount == 0; ++i)
        QThread::msleep(20);
    ASSERT_EQ(recorder.progressCount, 1);
    EXPECT_TRUE(downloader.isDownloading());

    downloader.terminateDownload();
    // isDownloading turns false as soon as terminateDownload returns, before the worker has
    // finished.
    EXPECT_FALSE(downloader.isDownloading());
    ASSERT_TRUE(downloader.wait(30000));
    EXPECT_EQ(recorder.completed, 1);
    EXPECT_EQ(recorder.code, ASDownloaderStateTerminated);
    EXPECT_TRUE(filesIn(tool.destination()).isEmpty());
    // The stop also removes the run folder holding the partial file.
    EXPECT_TRUE(runFolders(tool.cacheFolder()).isEmpty()) << "the partial file is removed";

    // A stopped object can start again.
    tool.respond(QStringLiteral("download"), "media \"$out\"\n");
    // After a stop the same object downloads again and completes.
    runDownload(downloader, tool.destination());
    EXPECT_EQ(recorder.code, ASDownloaderStateCompleted);
}

TEST(LintrowTest, FileNameHelpers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    EXPECT_EQ(Lintrow::createUniformFilename(folder, "Title", "mp4"), folder + "/Title.mp4");
    EXPECT_EQ(Lintrow::makeUniqueFileName(folder, "Title", "mp4"), folder + "/Title.mp4");
    EXPECT_EQ(Lintrow::makeUniqueFileName(folder, "Title", ""), folder + "/Title");
    for (const char* name : {"Title.mp4", "Title 1.mp4", "Title"}) {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // With "Title.mp4" and "Title 1.mp4" taken, the next free number is 2.
    EXPECT_EQ(Lintrow::createUniformFilename(folder, "Title", "mp4"), folder + "/Title 2.mp4");
    EXPECT_EQ(Lintrow::makeUniqueFileName(folder, "Title", "mp4"), folder + "/Title 2.mp4");
    // Without an extension, only the bare "Title" clashes, so 1 is free.
    EXPECT_EQ(Lintrow::makeUniqueFileName(folder, "Title", ""), folder + "/Title 1");
    // An empty folder gives an empty path, and an empty title gives the folder path itself.
    EXPECT_EQ(Lintrow::createUniformFilename(QString(), "Title", "mp4"), "");
    EXPECT_EQ(Lintrow::createUniformFilename(folder, QString(), "mp4"), folder);

    // The id is 32 lowercase hex digits, and two calls give different values.
    const QString uuid = Lintrow::uuidString();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(uuid).hasMatch()) << qPrintable(uuid);
    EXPECT_NE(uuid, Lintrow::uuidString());

    // A missing source fails, copying a file onto itself fails, and a copy to a new path completes
    // and creates the file.
    EXPECT_EQ(Lintrow::CopyDownloadTempFile(folder + "/missing", folder + "/copy"), ASDownloaderStateFailed);
    EXPECT_EQ(Lintrow::CopyDownloadTempFile(folder + "/Title.mp4", folder + "/Title.mp4"), ASDownloaderStateFailed);
    EXPECT_EQ(Lintrow::CopyDownloadTempFile(folder + "/Title.mp4", folder + "/copy.mp4"), ASDownloaderStateCompleted);
    EXPECT_TRUE(QFile::exists(folder + "/copy.mp4"));
}

TEST(LintrowTest, CommonSuffixCutsTheIdTail)
{
    // cut is how many trailing characters of the name Lintrow removes: "-abc123" is the six id
    // characters plus the dash, 7; "]" ends "[abc123]", so nothing is cut; "clip" matches the
    // whole address tail, 4.
    const struct {
        const char* name;
        const char* url;
        int cut;
    } cases[] = {
        {"My Clip-abc123", "http://x/watch?v=abc123", 7},
        {"My Clip [abc123]", "http://x/watch?v=abc123", 0},
        {"clip", "http://x/clip", 4},
        {"abc", "abc", 3},
        {"", "http://x/", 0},
        {"x-", "http://x/y", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lintrow::commonSuffix(QString::fromLatin1(c.name), QString::fromLatin1(c.url)), c.cut) << c.name;
    // The fractional seconds are dropped: 00:01:30.50 gives 90, and 01:02:03.99 gives 3600 + 120 +
    // 3 = 3723.
    EXPECT_EQ(Lintrow::durationFromString("00:01:30.50"), 90);
    EXPECT_EQ(Lintrow::durationFromString("01:02:03.99"), 3723);
}

TEST(LintrowTest, ToolNamesFollowThePlatform)
{
#ifdef _WIN32
    EXPECT_EQ(Lintrow::pathForDownloadTool(), "yt-dlp.exe");
    EXPECT_EQ(Lintrow::pathForFFMpeg(), "ffmpeg.exe");
#else
    EXPECT_EQ(Lintrow::pathForDownloadTool(), "yt-dlp");
    EXPECT_EQ(Lintrow::pathForFFMpeg(), "ffmpeg");
#endif
    // The infinite timeout is the largest 32-bit unsigned value, 2³² − 1.
    EXPECT_EQ(ASINFINITETIMEOUT, 4294967295u);
    EXPECT_STREQ(ASFormatMoreInfo, "MORE INFO");
}

} // namespace
