// The real yt-dlp against pages this test serves itself on 127.0.0.1.

#include "Lintrow.h"

#include "ASMergeFormat.h"
#include "ASPlatform.h"
#include "DownloaderTestSupport.h"
#include "QuenraTestPageServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPair>
#include <QSet>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace downloader_test;

namespace {

// Each test gets its own temporary folder holding a "site" folder that the page server serves and
// a "dest" folder for downloads. m_env is declared after m_dir, so it is destroyed first: the
// environment is restored while the folder still exists.
class LintrowEndToEndTest : public testing::Test {
protected:
    // Any of the four programs missing skips the test. GTEST_SKIP returns from SetUp, so none of
    // the later setup runs and the test body is not entered.
    void SetUp() override
    {
        ensureApplication();
        for (const char* tool : {"yt-dlp", "ffmpeg", "ffprobe", "python3"}) {
            if (ASPlatform::findTool(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        }
        ASSERT_TRUE(m_dir.isValid());
        m_site = m_dir.filePath(QStringLiteral("site"));
        m_destination = m_dir.filePath(QStringLiteral("dest"));
        QDir().mkpath(m_site);
        QDir().mkpath(m_destination);
        // This is captured before the overrides below. The page server is therefore given the
        // environment as it was, not the temporary home, cache and TMPDIR meant for the tool.
        m_serverEnvironment = QProcessEnvironment::systemEnvironment();
        // The tool must not read the user's configuration or cache.
        const QByteArray home = QFile::encodeName(m_dir.filePath(QStringLiteral("home")));
        QDir().mkpath(QString::fromLocal8Bit(home));
        // HOME and both XDG folders point into the temporary folder, so QStandardPaths' cache
        // location also lands there. The tests then look for leftovers in it without touching the
        // user's own cache.
        m_env.set("HOME", home);
        m_env.set("XDG_CONFIG_HOME", home + "/.config");
        m_env.set("XDG_CACHE_HOME", home + "/.cache");
        // Temporary files the downloader writes land in m_dir/tmp.
        // DownloadReusesWhatTheFormatQueryLearnt counts the "*.info.json" files there.
        m_env.set("TMPDIR", QFile::encodeName(m_dir.filePath(QStringLiteral("tmp"))));
        QDir().mkpath(m_dir.filePath(QStringLiteral("tmp")));
    }

    // Runs ffmpeg quietly with -y, so an existing output is overwritten. A nonzero exit fails the
    // assertion, but an ASSERT inside a helper returns only from the helper, not from the calling
    // test.
    void ffmpeg(const QStringList& arguments)
    {
        ASSERT_EQ(runProgram(QStringLiteral("ffmpeg"), QStringList({"-hide_banner", "-loglevel", "error", "-y"}) + arguments), 0);
    }

    // The path is joined with "/" onto the served folder, so a name may hold subfolders, but only
    // if they already exist. The file is flushed and closed when it leaves scope, before the
    // server is asked for it.
    void writeSiteFile(const QString& name, const QByteArray& text)
    {
        QFile file(m_site + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // A one-second picture-only clip.mp4 on the site.
    void writeSilentClip()
    {
        // Unlike the clip in PageWithOneVideoDownloadsTwice, there is no sine input, so the file
        // has a video stream only.
        ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-t", "1", "-c:v", "libx264", "-pix_fmt",
                "yuv420p", m_site + "/clip.mp4"});
    }

    // A page naming one video object, the site's clip.mp4, with `title`.
    void writeVideoObjectPage(const QString& name, const QByteArray& title, const QuenraTestPageServer& server)
    {
        // The title is pasted into the JSON text as raw bytes. A title holding a double quote or a
        // backslash would therefore break the page's JSON.
        writeSiteFile(name, "<!DOCTYPE html><html><head><title>x</title>\n"
                            "<script type=\"application/ld+json\">{\"@context\":\"https://schema.org\","
                            "\"@type\":\"VideoObject\",\"name\":\"" + title + "\",\"contentUrl\":\""
                                + server.url("clip.mp4").toUtf8() + "\"}</script>\n</head><body></body></html>\n");
    }

    // A download pass must be accepted by downloadToFolder before waiting. An info pass only
    // starts loadInfo. Either way the pass must finish within 180 s, and the test then reads
    // state() to see how it ended.
    static void runPass(Lintrow& downloader, bool download, const QString& folder = QString())
    {
        if (download)
            ASSERT_TRUE(downloader.downloadToFolder(folder));
        else
            downloader.loadInfo();
        ASSERT_TRUE(downloader.wait(180000));
    }

    QTemporaryDir m_dir;
    EnvGuard m_env;
    // The environment for QuenraTestPageServer, taken in SetUp before the tool's overrides.
    QProcessEnvironment m_serverEnvironment;
    QString m_site;
    QString m_destination;
};

TEST_F(LintrowEndToEndTest, PageWithOneVideoDownloadsTwice)
{
    // Video plus a 440 Hz tone, cut to 1 s by -t and -shortest, so the served file has both
    // streams.
    ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-f", "lavfi", "-i", "sine=frequency=440",
            "-t", "1", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", m_site + "/clip.mp4"});
    ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1", m_site + "/thumb.jpg"});
    QuenraTestPageServer server(m_site, 15000, m_serverEnvironment);
    ASSERT_TRUE(server.isRunning());
    // The page claims a duration of PT12S although the clip lasts 1 s. The expected 12 below
    // therefore proves the duration comes from the page's metadata, not from the media.
    writeSiteFile("clip.html",
                  "<!DOCTYPE html><html><head><title>Loopback Clip</title>\n"
                  "<script type=\"application/ld+json\">{\"@context\":\"https://schema.org\",\"@type\":\"VideoObject\","
                  "\"name\":\"Loopback Clip\",\"description\":\"A tiny clip\",\"uploadDate\":\"2023-01-01\","
                  "\"duration\":\"PT12S\",\"thumbnailUrl\":\"" + server.url("thumb.jpg").toUtf8() + "\","
                  "\"contentUrl\":\"" + server.url("clip.mp4").toUtf8() + "\"}</script>\n"
                  "</head><body><p>clip</p></body></html>\n");

    // The generic extractor takes the id "clip" from the page's name, so this
    // address ends in the id like a video site's "watch?v=<id>" does.
    Lintrow downloader(server.url("clip.html?v=clip"), 120000, false);
    // First pass: only information is loaded. Filename, duration, thumbnail and formats must all
    // be known before any download.
    runPass(downloader, false);
    ASSERT_EQ(downloader.state(), ASDownloaderStateInfoLoaded) << qPrintable(downloader.errorString());
    ASSERT_EQ(downloader.numberOfVideoInPlaylist(), 1);
    ASPlayListItem* item = downloader.playlistItems().first();
    // Neither the tool's default " [clip]" nor the template's "-clip" remains.
    EXPECT_EQ(item->filename(), "Loopback Clip");
    EXPECT_EQ(item->duration(), 12);
    // The thumbnail named by thumbnailUrl must already sit in the cache after the info pass.
    EXPECT_TRUE(QFileInfo::exists(item->thumbnailCacheFile())) << qPrintable(item->thumbnailCacheFile());
    ASSERT_EQ(item->numberOfTidyFormats(), 1);
    EXPECT_EQ(item->tidyFormatList().first()->extension(), "mp4");

    const QString name = item->filename();
    // The name is copied before downloading so the second download can be checked against the same
    // base name.
    runPass(downloader, true, m_destination);
    ASSERT_EQ(downloader.state(), ASDownloaderStateCompleted) << qPrintable(downloader.errorString());
    EXPECT_EQ(item->GetDownloadPathFile(), m_destination + "/" + name + ".mp4");
    // The second download into the same folder finds "Loopback Clip.mp4" taken. It gets " 1"
    // before the extension instead of overwriting it.
    runPass(downloader, true, m_destination);
    ASSERT_EQ(downloader.state(), ASDownloaderStateCompleted) << qPrintable(downloader.errorString());
    EXPECT_EQ(item->GetDownloadPathFile(), m_destination + "/" + name + " 1.mp4");

    // Sorted by name, " 1.mp4" comes first because a space (0x20) sorts before a dot (0x2E).
    EXPECT_EQ(QDir(m_destination).entryList(QDir::Files, QDir::Name), QStringList({name + " 1.mp4", name + ".mp4"}));
    const qint64 served = QFileInfo(m_site + "/clip.mp4").size();
    EXPECT_EQ(QFileInfo(m_destination + "/" + name + ".mp4").size(), served);
    EXPECT_EQ(QFileInfo(m_destination + "/" + name + " 1.mp4").size(), served);
    // This folder lies under the overridden XDG_CACHE_HOME. Only plain files directly in it are
    // checked, not subfolders.
    const QString cache = QStandardPaths::standardLocations(QStandardPaths::CacheLocation).value(0);
    EXPECT_TRUE(QDir(cache).entryList(QDir::Files).isEmpty()) << "temporary files are removed";
}

TEST_F(LintrowEndToEndTest, DashManifestDownloadsAMergedPair)
{
    QDir().mkpath(m_site + "/dash");
    // The two adaptation sets give a video-only stream (id 0) and an audio-only stream (id 1) in
    // one manifest.
    ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x180:rate=10", "-f", "lavfi", "-i", "sine=frequency=440", "-t", "1",
            "-map", "0:v", "-map", "1:a", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-b:v", "100k", "-c:a", "aac",
            "-b:a", "32k", "-adaptation_sets", "id=0,streams=v id=1,streams=a", "-f", "dash",
            m_site + "/dash/manifest.mpd"});
    QuenraTestPageServer server(m_site, 15000, m_serverEnvironment);
    ASSERT_TRUE(server.isRunning());

    Lintrow downloader(server.url("dash/manifest.mpd"), 120000, false);
    runPass(downloader, false);
    ASSERT_EQ(downloader.state(), ASDownloaderStateInfoLoaded) << qPrintable(downloader.errorString());
    const QList<ASVideoFormat*> formats = downloader.formatList();
    ASSERT_FALSE(formats.isEmpty());
    // The first offered format must be a merge of the two streams, with code "0+1": video id 0
    // joined with audio id 1.
    ASSERT_NE(qobject_cast<ASMergeFormat*>(formats.first()), nullptr);
    EXPECT_EQ(formats.first()->formatCode(), "0+1");

    runPass(downloader, true, m_destination);
    ASSERT_EQ(downloader.state(), ASDownloaderStateCompleted) << qPrintable(downloader.errorString());
    const QString file = downloader.playlistItems().first()->GetDownloadPathFile();
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(file.endsWith(".mp4"));
    QByteArray streams;
    // With "csv=p=0" ffprobe prints one codec type per line, so a merged file yields "video" then
    // "audio".
    ASSERT_EQ(runProgram(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", file},
                         &streams),
              0);
    EXPECT_EQ(QString::fromUtf8(streams).split('\n', Qt::SkipEmptyParts), QStringList({"video", "audio"}));
}

// A page with three <video> elements is a playlist of three entries to the
// tool's generic extractor. Checked entries download one after another; an
// entry that fails leaves the others to complete.
TEST_F(LintrowEndToEndTest, PlaylistDownloadsItsCheckedEntriesInOrder)
{
    // Lengths 1, 2 and 3 s give each clip its own size.
    for (int n = 1; n <= 3; ++n) {
        // The clip for entry n is clipn.mp4. Entry index i therefore maps to clip(i+1).mp4, which
        // the size checks below rely on.
        ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-f", "lavfi", "-i", "sine=frequency=440",
                "-t", QString::number(n), "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                m_site + QStringLiteral("/clip%1.mp4").arg(n)});
    }
    writeSiteFile("list.html", "<!DOCTYPE html><html><head><title>Loopback List</title></head><body>\n"
                               "<video src=\"clip1.mp4\"></video>\n<video src=\"clip2.mp4\"></video>\n"
                               "<video src=\"clip3.mp4\"></video>\n</body></html>\n");
    QuenraTestPageServer server(m_site, 15000, m_serverEnvironment);
    ASSERT_TRUE(server.isRunning());

    Lintrow downloader(server.url("list.html"), 120000, true);
    // The lambdas run on whichever thread emits the signal, because of DirectConnection, so the
    // mutex guards the three collections they fill.
    QMutex mutex;
    QList<int> started;
    QList<QPair<int, int>> ended;
    QSet<int> progressed;
    QObject::connect(&downloader, &Lintrow::downloaderEntryStartSignal, &downloader,
                     [&](Lintrow*, int index) { QMutexLocker lock(&mutex); started << index; }, Qt::DirectConnection);
    QObject::connect(&downloader, &Lintrow::downloaderEntryCompleteSignal, &downloader,
                     [&](Lintrow*, int index, ASDownloaderState code) { QMutexLocker lock(&mutex); ended << qMakePair(index, int(code)); },
                     Qt::DirectConnection);
    QObject::connect(&downloader, &Lintrow::downloaderProgress, &downloader,
                     [&](Lintrow*, double, int index, const QString&) { QMutexLocker lock(&mutex); progressed << index; },
                     Qt::DirectConnection);
    runPass(downloader, false);
    ASSERT_EQ(downloader.state(), ASDownloaderStateInfoLoaded) << qPrintable(downloader.errorString());
    ASSERT_EQ(downloader.numberOfVideoInPlaylist(), 3);
    EXPECT_EQ(downloader.playlistName(), "Loopback List");
    // After the info pass every entry is selected.
    EXPECT_EQ(downloader.downloadIndexset(), QSet<int>({0, 1, 2}));
    const QList<ASPlayListItem*> items = downloader.playlistItems();
    for (ASPlayListItem* item : items)
        EXPECT_FALSE(item->filename().contains(" [")) << qPrintable(item->filename());

    // The set is given as {2, 0}, but `started` must read 0 then 2. Entries run in index order
    // whatever order the set was built in.
    downloader.setDownloadIndexset({2, 0});
    runPass(downloader, true, m_destination);
    ASSERT_EQ(downloader.state(), ASDownloaderStateCompleted) << qPrintable(downloader.errorString());
    EXPECT_EQ(started, QList<int>({0, 2}));
    EXPECT_EQ(ended, (QList<QPair<int, int>>{{0, ASDownloaderStateCompleted}, {2, ASDownloaderStateCompleted}}));
    EXPECT_EQ(progressed, QSet<int>({0, 2}));
    // The unselected entry keeps its info-loaded state and gets no download path.
    EXPECT_EQ(downloader.entryState(1), ASDownloaderStateInfoLoaded);
    EXPECT_TRUE(items[1]->GetDownloadPathFile().isEmpty());
    EXPECT_EQ(QDir(m_destination).entryList(QDir::Files).size(), 2);
    for (int index : {0, 2}) {
        const QString file = items[index]->GetDownloadPathFile();
        EXPECT_EQ(QFileInfo(file).size(), QFileInfo(m_site + QStringLiteral("/clip%1.mp4").arg(index + 1)).size())
            << qPrintable(file);
    }

    // The second clip is gone when its turn comes; the third still arrives.
    ASSERT_TRUE(QFile::rename(m_site + "/clip2.mp4", m_site + "/clip2.away"));
    // `progressed` is not cleared, and nothing after this reads it.
    started.clear();
    ended.clear();
    downloader.setDownloadIndexset({1, 2});
    runPass(downloader, true, m_destination);
    // One failed entry makes the whole run report Failed, with the server's 404 in errorString.
    // Entry 2 still completes after it.
    EXPECT_EQ(downloader.state(), ASDownloaderStateFailed);
    EXPECT_TRUE(downloader.errorString().contains("404")) << qPrintable(downloader.errorString());
    EXPECT_EQ(ended, (QList<QPair<int, int>>{{1, ASDownloaderStateFailed}, {2, ASDownloaderStateCompleted}}));
    EXPECT_EQ(downloader.entryState(1), ASDownloaderStateFailed);
    EXPECT_EQ(downloader.entryState(2), ASDownloaderStateCompleted);
    EXPECT_EQ(QFileInfo(items[2]->GetDownloadPathFile()).size(), QFileInfo(m_site + "/clip3.mp4").size());
    // Three files: entries 0 and 2 from the first run, plus a second copy of clip 3 under a new
    // name. Entry 1 added nothing.
    EXPECT_EQ(QDir(m_destination).entryList(QDir::Files).size(), 3);
}

// The names the format query prints along are those of the name query, for
// a playlist and for a title that no file name may hold as it is.
TEST_F(LintrowEndToEndTest, NamesFromTheFormatQueryAreTheNameQuerysNames)
{
    writeSilentClip();
    writeSiteFile("list.html", "<!DOCTYPE html><html><head><title>Loopback List</title></head><body>\n"
                               "<video src=\"clip.mp4\"></video>\n<video src=\"clip.mp4?b\"></video>\n</body></html>\n");
    QuenraTestPageServer server(m_site, 15000, m_serverEnvironment);
    ASSERT_TRUE(server.isRunning());
    // "AC/DC: Live?" holds a slash, which no file name may contain, so the name must differ from
    // the title.
    writeVideoObjectPage("slash.html", "AC/DC: Live?", server);
    for (const QString& page : {QStringLiteral("list.html"), QStringLiteral("slash.html?v=slash")}) {
        QStringList names[2];
        // Pass 0 takes names from the separate name query only. Pass 1 also takes them from the
        // format query. Both passes must yield identical lists.
        for (int combined = 0; combined < 2; ++combined) {
            Lintrow downloader(server.url(page), 120000, true);
            downloader.setInfoQueries(Lintrow::FileNameQuery | (combined ? Lintrow::NamesFromFormatQuery : 0));
            runPass(downloader, false);
            ASSERT_EQ(downloader.state(), ASDownloaderStateInfoLoaded) << qPrintable(downloader.errorString());
            for (const ASPlayListItem* item : downloader.playlistItems())
                names[combined] << item->filename();
        }
        EXPECT_EQ(names[0].size(), page == QLatin1String("list.html") ? 2 : 1);
        EXPECT_FALSE(names[0].contains(QString())) << qPrintable(page);
        EXPECT_EQ(names[1], names[0]) << qPrintable(page);
        EXPECT_FALSE(names[0].join(' ').contains('/')) << qPrintable(names[0].join(' '));
    }
}

// The download hands the tool what the format query learnt: the page itself
// may be gone by then, the video is still fetched.
TEST_F(LintrowEndToEndTest, DownloadReusesWhatTheFormatQueryLearnt)
{
    writeSilentClip();
    QuenraTestPageServer server(m_site, 15000, m_serverEnvironment);
    ASSERT_TRUE(server.isRunning());
    writeVideoObjectPage("clip.html", "Kept Clip", server);
    const QString temporary = m_dir.filePath(QStringLiteral("tmp"));
    {
        Lintrow downloader(server.url("clip.html?v=clip"), 120000, false);
        // InfoForDownload keeps what the format query found, so the later download can run without
        // fetching the page again.
        downloader.setInfoQueries(Lintrow::FileNameQuery | Lintrow::NamesFromFormatQuery | Lintrow::InfoForDownload);
        runPass(downloader, false);
        ASSERT_EQ(downloader.state(), ASDownloaderStateInfoLoaded) << qPrintable(downloader.errorString());
        EXPECT_EQ(downloader.filename(), "Kept Clip");
        // The page is deleted before downloading; the clip itself stays served. A download that
        // fetched the page again would fail here.
        ASSERT_TRUE(QFile::remove(m_site + "/clip.html"));
        runPass(downloader, true, m_destination);
        ASSERT_EQ(downloader.state(), ASDownloaderStateCompleted) << qPrintable(downloader.errorString());
        EXPECT_EQ(QFileInfo(m_destination + "/Kept Clip.mp4").size(), QFileInfo(m_site + "/clip.mp4").size());
        // While the downloader exists, its info file sits in the overridden TMPDIR. Once the block
        // ends and it is destroyed, the file must be gone.
        EXPECT_FALSE(QDir(temporary).entryList({"*.info.json"}, QDir::Files).isEmpty());
    }
    EXPECT_TRUE(QDir(temporary).entryList({"*.info.json"}, QDir::Files).isEmpty()) << "removed with the object";
}

// The real tool's complaints, as the user reads them: a missing page and a
// port where nothing listens.
TEST_F(LintrowEndToEndTest, RefusedAndMissingPagesSaySo)
{
    QuenraTestPageServer server(m_site, 15000, m_serverEnvironment);
    ASSERT_TRUE(server.isRunning());
    const struct {
        QString url;
        QString reason;
    } cases[] = {
        {server.url("missing.html"), server.url("").mid(7).chopped(1) + " answered HTTP error 404 (File not found)"},
        {QStringLiteral("http://127.0.0.1:9/clip.html"), QStringLiteral("127.0.0.1:9 refused the connection")},
    };
    for (const auto& c : cases) {
        Lintrow downloader(c.url, 120000, false);
        runPass(downloader, false);
        // A failed info load leaves the state at LoadingInfo rather than moving to a failure
        // state. Only errorString tells the user why, and it must match the expected text exactly.
        EXPECT_EQ(downloader.state(), ASDownloaderStateLoadingInfo) << qPrintable(c.url);
        EXPECT_EQ(downloader.errorString().toStdString(), c.reason.toStdString());
    }
}

} // namespace
