// The download page with the real yt-dlp against pages served on 127.0.0.1.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <memory>

#include "ASPlatform.h"
#include "JTCircleProgressBar.h"
#include "JTDownloadItemWidget.h"
#include "JTDownloadResource.h"
#include "JTDownloadURL.h"
#include "JTDownloadWidget.h"
#include "JTGridWidget.h"
#include "JTTestSupport.h"
#include "JTUtility.h"
#include "Lintrow.h"
#include "QuenraTestClick.h"
#include "QuenraTestMedia.h"
#include "QuenraTestPageServer.h"

namespace {
// True only when ffmpeg finishes within 120 s with exit code 0; -y lets it overwrite files left in
// the scratch area.
bool ffmpeg(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList({"-hide_banner", "-loglevel", "error", "-y"}) + arguments);
    return process.waitForFinished(120000) && process.exitCode() == 0;
}

// static_cast does no type check: index must be below the grid's count and the item must be a
// download card.
JTDownloadItemWidget* card(JTDownloadWidget& page, int index)
{
    return static_cast<JTDownloadItemWidget*>(page.grid()->item(index));
}
} // namespace

// QTest runs the slots in declaration order, and the first four share m_page and build on each
// other: one clip.html entry is left by the first, refused as a duplicate by the second,
// downloaded by the third and deleted beside other.html by the fourth, so reordering or removing
// one breaks the next. Later tests build their own page.
class JTDownloadPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void loadingLocksAddingUntilItEnds();
    void sameAddressTwiceIsRefusedButCaseCounts();
    void videoDownloadsWithTheRingRisingToDone();
    void deletingKeepsRunningDownloadsWithANote();
    void aFailedDownloadIsRetriedFromItsRing();
    void playlistEntriesGetCardsAndDownloadInTurn();
    void downloadIsReadyAsSoonAsAPageLoaded();
    void addressBarTakesTheNextAddressWhileAPageLoads();
    void videoOfAPageKeepsThePageTitle();
    void notAWebAddressSaysSo();
    void videoCutShortIsNoDownload();

private:
    // Sets the bar's text directly instead of typing it, then waits up to 180 s for loading to
    // end.
    bool addAndWait(JTDownloadWidget& page, const QString& url);
    // Writes a page whose JSON-LD VideoObject names the clip "Loopback <name>", gives it a 2 s
    // length and points at absolute server addresses for the clip and its thumbnail.
    void writePage(const QString& name, const QString& clip);
    // A page titled `title` whose one video is `video`, as a plain <video>.
    void writeVideoPage(const QString& name, const QByteArray& title, const QString& video);
    // Types `url` into the bar and clicks Add, as a user does.
    void typeAndAdd(JTDownloadWidget& page, const QString& url);

    // Scratch folder that the page server serves and the helpers write pages into.
    QString m_site;
    std::unique_ptr<QuenraTestPageServer> m_server;
    // The page shared by the first four tests, created in initTestCase.
    std::unique_ptr<JTDownloadWidget> m_page;
};

// A failed QVERIFY here returns only from this helper; the failure is still recorded against the
// running test.
void JTDownloadPageTest::writePage(const QString& name, const QString& clip)
{
    QFile file(m_site + QLatin1Char('/') + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(("<!DOCTYPE html><html><head><title>Loopback " + name.toUtf8() + "</title>\n"
                "<script type=\"application/ld+json\">{\"@context\":\"https://schema.org\",\"@type\":\"VideoObject\","
                "\"name\":\"Loopback " + name.toUtf8() + "\",\"description\":\"A tiny clip\",\"uploadDate\":\"2023-01-01\","
                "\"duration\":\"PT2S\",\"thumbnailUrl\":\"" + m_server->url("thumb.jpg").toUtf8() + "\","
                "\"contentUrl\":\"" + m_server->url(clip).toUtf8() + "\"}</script>\n"
                "</head><body><p>clip</p></body></html>\n"));
}

// Unlike writePage there is no JSON-LD, so the card's title can only come from the <title>
// element; the src is relative to the page.
void JTDownloadPageTest::writeVideoPage(const QString& name, const QByteArray& title, const QString& video)
{
    QFile file(m_site + QLatin1Char('/') + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<!DOCTYPE html><html><head><title>" + title + "</title></head><body>\n<video src=\"" + video.toUtf8()
               + "\"></video>\n</body></html>\n");
}

// Clearing first means the typed text replaces whatever the bar held; keyClicks sends the
// keystrokes one by one.
void JTDownloadPageTest::typeAndAdd(JTDownloadWidget& page, const QString& url)
{
    auto* bar = page.findChild<QLineEdit*>(QStringLiteral("urlBar"));
    QUENRA_TEST_REACH_QT(bar, QPoint());
    bar->clear();
    QTest::keyClicks(bar, url);
    QT_CLICK(page.findChild<QPushButton*>(QStringLiteral("addButton")));
}

void JTDownloadPageTest::initTestCase()
{
    // Any missing tool skips the whole test case, since every test needs the server, the clip or
    // the downloader.
    for (const char* tool : {"yt-dlp", "ffmpeg", "python3"}) {
        if (ASPlatform::findTool(QString::fromLatin1(tool)).isEmpty())
            QSKIP("yt-dlp, ffmpeg or python3 is not installed");
    }
    m_site = JTTestSupport::scratch() + QStringLiteral("/site");
    QDir().mkpath(m_site);
    // A 2 s clip of test pattern and a 440 Hz tone, H.264 and AAC, is the file every page points
    // at; -shortest ends it with the shorter input.
    QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-f", "lavfi", "-i", "sine=frequency=440",
                    "-t", "2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                    m_site + "/clip.mp4"}));
    QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1", m_site + "/thumb.jpg"}));
    // The server starts only after the clip and thumbnail exist, and the two pages written next
    // both point at the same clip.mp4.
    m_server = std::make_unique<QuenraTestPageServer>(m_site);
    QVERIFY(m_server->isRunning());
    writePage(QStringLiteral("clip.html"), QStringLiteral("clip.mp4"));
    writePage(QStringLiteral("other.html"), QStringLiteral("clip.mp4"));
    // The download folder is set before the page is built so every download lands in the scratch
    // area.
    JTUtility::setDownloadPath(JTTestSupport::scratch() + QStringLiteral("/downloads"));
    m_page = std::make_unique<JTDownloadWidget>();
    m_page->resize(1136, 640);
    m_page->show();
}

bool JTDownloadPageTest::addAndWait(JTDownloadWidget& page, const QString& url)
{
    page.findChild<QLineEdit*>(QStringLiteral("urlBar"))->setText(url);
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("addButton")), Qt::LeftButton);
    return JTTestSupport::waitUntil([&] { return !page.isLoading(); }, 180000);
}

void JTDownloadPageTest::loadingLocksAddingUntilItEnds()
{
    JTDownloadWidget& page = *m_page;
    auto* bar = page.findChild<QLineEdit*>(QStringLiteral("urlBar"));
    auto* add = page.findChild<QPushButton*>(QStringLiteral("addButton"));
    auto* download = page.findChild<QPushButton*>(QStringLiteral("downloadButton"));
    QCOMPARE(bar->placeholderText(), QStringLiteral("Please enter a URL"));
    QVERIFY(!download->isEnabled());

    // Return in the bar starts a load just as the Add button does.
    bar->setText(m_server->url("clip.html"));
    QTest::keyClick(bar, Qt::Key_Return);
    // While loading, the bar stays editable but Add and Download are locked, and a card with a
    // loading label is already in the grid.
    QVERIFY(page.isLoading());
    QVERIFY(bar->isEnabled());
    QVERIFY(!add->isEnabled());
    QVERIFY(!download->isEnabled());
    QCOMPARE(page.grid()->count(), 1);
    QVERIFY(card(page, 0)->findChild<QLabel*>(QStringLiteral("loadingLabel"))->isVisibleTo(card(page, 0)));
    QVERIFY(JTTestSupport::waitUntil([&] { return !page.isLoading(); }, 180000));

    QVERIFY(bar->isEnabled());
    QVERIFY(add->isEnabled());
    QCOMPARE(page.grid()->count(), 1);
    JTDownloadItemWidget* item = card(page, 0);
    QVERIFY(item->resource());
    // startsWith rather than equality, so text the downloader appends after the page's name does
    // not fail the check.
    QVERIFY2(item->findChild<QLabel*>(QStringLiteral("titleLabel"))->text().startsWith(QStringLiteral("Loopback clip")),
             qPrintable(item->findChild<QLabel*>(QStringLiteral("titleLabel"))->text()));
    QCOMPARE(item->findChild<QLabel*>(QStringLiteral("lengthLabel"))->text(), QStringLiteral("00:00:02"));
    QCOMPARE(item->findChild<QLabel*>(QStringLiteral("formatLabel"))->text(), QStringLiteral("MP4"));
    QVERIFY(item->findChild<QComboBox*>(QStringLiteral("formatComboBox"))->count() >= 1);
    // Checked by default; unchecking the only entry leaves nothing to download.
    auto* check = item->findChild<QCheckBox*>(QStringLiteral("chkEnableDownload"));
    QVERIFY(check->isChecked());
    QVERIFY(download->isEnabled());
    // The card's check box drives the resource's checked flag, and with no checked entry Download
    // is disabled.
    check->setChecked(false);
    QVERIFY(!item->resource()->isChecked());
    QVERIFY(!download->isEnabled());
    check->setChecked(true);
    QVERIFY(download->isEnabled());
}

void JTDownloadPageTest::sameAddressTwiceIsRefusedButCaseCounts()
{
    JTDownloadWidget& page = *m_page;
    // Relies on the single clip.html entry left by the previous test.
    QCOMPARE(page.grid()->count(), 1);
    QString title;
    QString text;
    JTTestSupport::answerNextMessageBox(QMessageBox::Ok, &title, &text);
    page.addURL(m_server->url("clip.html"));
    // The duplicate check and its box happen inside addURL, so the title is already set when it
    // returns.
    QCOMPARE(title, QStringLiteral("Information"));
    QCOMPARE(text, QStringLiteral("URL: %1 already exist in list.").arg(m_server->url("clip.html")));
    QCOMPARE(page.grid()->count(), 1);

    // Another letter case is another address: here one the server lacks, so it
    // fails to load and leaves the list again.
    title.clear();
    text.clear();
    JTTestSupport::answerNextMessageBox(QMessageBox::Ok, &title, &text);
    // The path check is case-sensitive, so this counts as new: it gets a card at once, the server
    // answers 404, and the entry is removed again after the error box.
    page.addURL(m_server->url("Clip.html"));
    QCOMPARE(page.grid()->count(), 2);
    QVERIFY(JTTestSupport::waitUntil([&] { return !title.isEmpty(); }, 180000));
    QCOMPARE(title, QStringLiteral("Error"));
    QVERIFY2(text.startsWith(QStringLiteral("Failed load url: %1").arg(m_server->url("Clip.html"))), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("404")), qPrintable(text));
    QCOMPARE(page.grid()->count(), 1);
    QCOMPARE(page.urls().size(), 1);
}

void JTDownloadPageTest::videoDownloadsWithTheRingRisingToDone()
{
    JTDownloadWidget& page = *m_page;
    QCOMPARE(page.grid()->count(), 1);
    JTDownloadItemWidget* item = card(page, 0);
    QList<double> ring;
    // Queued, so the ring's value is read from the event loop in the test object's thread rather
    // than inside the emitting call.
    connect(item->resource()->url()->downloader(), &Lintrow::downloaderProgress, this,
            [&] { ring << item->progressBar()->value(); }, Qt::QueuedConnection);
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("downloadButton")), Qt::LeftButton);
    // Clicking Download switches the resource to Downloading before the click returns, and its
    // check box is locked while it runs.
    QCOMPARE(item->resource()->state(), ASDownloaderStateDownloading);
    QVERIFY(page.isDownloading());
    QVERIFY(item->progressBar()->isVisibleTo(item));
    QVERIFY(!item->findChild<QCheckBox*>(QStringLiteral("chkEnableDownload"))->isEnabled());
    QVERIFY(JTTestSupport::waitUntil([&] { return item->resource()->state() != ASDownloaderStateDownloading; }, 180000));

    QCOMPARE(item->resource()->state(), ASDownloaderStateCompleted);
    QVERIFY(!page.isDownloading());
    QCOMPARE(item->progressBar()->state(), int(JTCircleProgressBar::Succeeded));
    QCOMPARE(item->progressBar()->value(), 1.0);
    // Each recorded value must be at least the one before it: the ring only rises.
    for (int i = 1; i < ring.size(); ++i)
        QVERIFY(ring[i] >= ring[i - 1]);
    QVERIFY(item->findChild<QPushButton*>(QStringLiteral("playButton"))->isVisibleTo(item));
    const QString file = item->resource()->downloadedFile();
    QVERIFY2(file.startsWith(JTUtility::downloadPath() + QLatin1Char('/')), qPrintable(file));
    // The saved file must have the served clip's exact size.
    QCOMPARE(QFileInfo(file).size(), QFileInfo(m_site + "/clip.mp4").size());
    // A finished download does not start again from the Download button.
    QVERIFY(!page.findChild<QPushButton*>(QStringLiteral("downloadButton"))->isEnabled());
}

void JTDownloadPageTest::deletingKeepsRunningDownloadsWithANote()
{
    JTDownloadWidget& page = *m_page;
    // Adds a second entry next to the completed clip.html entry.
    QVERIFY(addAndWait(page, m_server->url("other.html")));
    QCOMPARE(page.grid()->count(), 2);
    QCOMPARE(card(page, 0)->resource()->state(), ASDownloaderStateCompleted);
    // The second entry counts as downloading.
    JTDownloadResource* running = card(page, 1)->resource();
    // The state is forced without a real download, so the guard in removeSelected can be seen to
    // keep a running entry.
    running->setState(ASDownloaderStateDownloading);
    page.grid()->selectAll();
    QString title;
    QString text;
    JTTestSupport::answerNextMessageBox(QMessageBox::Ok, &title, &text);
    // With both selected, the completed entry is removed and the running one stays, with a note
    // explaining why.
    page.removeSelected();
    QCOMPARE(title, QStringLiteral("Note"));
    QCOMPARE(text, QStringLiteral("Downloads are in progress, you cannot delete them. If you want to delete them, "
                                  "please stop the downloads first."));
    QCOMPARE(page.grid()->count(), 1);
    QCOMPARE(page.urls().size(), 1);
    QCOMPARE(card(page, 0)->resource(), running);
    QCOMPARE(page.urls().first()->url(), m_server->url("other.html"));
    // Puts the entry back to a loaded state so the page is not left holding a download marked
    // running with no worker behind it.
    running->setState(ASDownloaderStateInfoLoaded);
}

void JTDownloadPageTest::aFailedDownloadIsRetriedFromItsRing()
{
    // The video is gone from the server when the download starts.
    const QString video = m_site + QStringLiteral("/later.mp4");
    // The page's info is loaded while the video exists; renaming it away afterwards makes the
    // download itself get a 404.
    QVERIFY(QFile::copy(m_site + QStringLiteral("/clip.mp4"), video));
    writePage(QStringLiteral("later.html"), QStringLiteral("later.mp4"));
    JTDownloadWidget page;
    page.resize(1136, 640);
    QVERIFY(addAndWait(page, m_server->url("later.html")));
    QVERIFY(QFile::rename(video, video + QStringLiteral(".away")));
    QCOMPARE(page.grid()->count(), 1);
    JTDownloadItemWidget* item = card(page, 0);
    QVERIFY(item->resource());
    // The click handler is called directly, not through a mouse click.
    page.on_downloadButton_clicked();
    QVERIFY(JTTestSupport::waitUntil([&] { return item->resource()->state() != ASDownloaderStateDownloading; }, 180000));
    // A failure shows a Failed ring with the server's error in its tooltip, keeps the play button
    // hidden and unlocks the check box again.
    QCOMPARE(item->resource()->state(), ASDownloaderStateFailed);
    QCOMPARE(item->progressBar()->state(), int(JTCircleProgressBar::Failed));
    QVERIFY2(item->progressBar()->toolTip().contains(QStringLiteral("404")), qPrintable(item->progressBar()->toolTip()));
    QVERIFY(!item->findChild<QPushButton*>(QStringLiteral("playButton"))->isVisibleTo(item));
    QVERIFY(item->findChild<QCheckBox*>(QStringLiteral("chkEnableDownload"))->isEnabled());

    QVERIFY(QFile::rename(video + QStringLiteral(".away"), video));
    // Once the video is back, clicking the failed ring retries the download, which is Downloading
    // before the signal returns.
    emit item->progressBar()->clicked();
    QCOMPARE(item->resource()->state(), ASDownloaderStateDownloading);
    QVERIFY(JTTestSupport::waitUntil([&] { return item->resource()->state() != ASDownloaderStateDownloading; }, 180000));
    QCOMPARE(item->resource()->state(), ASDownloaderStateCompleted);
    QVERIFY(QFileInfo::exists(item->resource()->downloadedFile()));
}

void JTDownloadPageTest::playlistEntriesGetCardsAndDownloadInTurn()
{
    // Three <video> elements make a playlist of three entries.
    for (const char* name : {"one.mp4", "two.mp4", "three.mp4"})
        QVERIFY(QFile::copy(m_site + QStringLiteral("/clip.mp4"), m_site + QLatin1Char('/') + QLatin1String(name)));
    QFile list(m_site + QStringLiteral("/list.html"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    // One page with three <video> elements gives one address and three cards, indexed 0 to 2 in
    // page order, all checked by default and with three different titles.
    list.write("<!DOCTYPE html><html><head><title>Loopback List</title></head><body>\n"
               "<video src=\"one.mp4\"></video>\n<video src=\"two.mp4\"></video>\n<video src=\"three.mp4\"></video>\n"
               "</body></html>\n");
    list.close();
    JTDownloadWidget page;
    page.resize(1136, 640);
    QVERIFY(addAndWait(page, m_server->url("list.html")));
    QCOMPARE(page.grid()->count(), 3);
    QCOMPARE(page.urls().size(), 1);
    QStringList titles;
    for (int i = 0; i < 3; ++i) {
        QVERIFY(card(page, i)->resource());
        QCOMPARE(card(page, i)->resource()->index(), i);
        QVERIFY(card(page, i)->findChild<QCheckBox*>(QStringLiteral("chkEnableDownload"))->isChecked());
        QVERIFY(card(page, i)->findChild<QComboBox*>(QStringLiteral("formatComboBox"))->count() >= 1);
        titles << card(page, i)->findChild<QLabel*>(QStringLiteral("titleLabel"))->text();
    }
    QCOMPARE(QSet<QString>(titles.begin(), titles.end()).size(), 3);

    // Unchecking the middle entry leaves it out of the download pass entirely; it stays
    // InfoLoaded.
    card(page, 1)->findChild<QCheckBox*>(QStringLiteral("chkEnableDownload"))->setChecked(false);
    auto* download = page.findChild<QPushButton*>(QStringLiteral("downloadButton"));
    QVERIFY(download->isEnabled());
    QTest::mouseClick(download, Qt::LeftButton);
    QVERIFY(page.isDownloading());
    // The third entry waits its turn: a word, and no ring to watch.
    JTDownloadItemWidget* waiting = card(page, 2);
    QVERIFY(waiting->resource()->isWaiting());
    QVERIFY(!waiting->progressBar()->isVisibleTo(waiting));
    QCOMPARE(waiting->findChild<QLabel*>(QStringLiteral("loadingLabel"))->text(), QStringLiteral("Waiting"));
    QCOMPARE(card(page, 1)->resource()->state(), ASDownloaderStateInfoLoaded);
    QVERIFY(JTTestSupport::waitUntil([&] { return !page.isDownloading(); }, 180000));

    for (int i : {0, 2}) {
        JTDownloadItemWidget* item = card(page, i);
        QCOMPARE(item->resource()->state(), ASDownloaderStateCompleted);
        QCOMPARE(item->progressBar()->state(), int(JTCircleProgressBar::Succeeded));
        QCOMPARE(item->progressBar()->value(), 1.0);
        QVERIFY(QFileInfo::exists(item->resource()->downloadedFile()));
    }
    QCOMPARE(card(page, 1)->resource()->state(), ASDownloaderStateInfoLoaded);
    QVERIFY(card(page, 1)->resource()->downloadedFile().isEmpty());
    QVERIFY(!card(page, 1)->progressBar()->isVisibleTo(card(page, 1)));
    // The two downloads must go to different files even though both entries come from the same
    // clip.
    QVERIFY(card(page, 0)->resource()->downloadedFile() != card(page, 2)->resource()->downloadedFile());
    // What was checked is done; the unchecked entry waits for its check.
    QVERIFY(!download->isEnabled());
    card(page, 1)->findChild<QCheckBox*>(QStringLiteral("chkEnableDownload"))->setChecked(true);
    QVERIFY(download->isEnabled());

    // A pass that was stopped leaves the entries it never reached stopped,
    // ready to go again; finished ones keep their outcome.
    JTDownloadResource* left = card(page, 1)->resource();
    left->setState(ASDownloaderStateDownloading);
    left->setWaiting(true);
    // Reports a Terminated outcome for an entry that was still queued, as a stopped pass would:
    // its waiting flag clears, its ring shows Paused, the completed entry keeps its state and
    // Download becomes available again.
    page.downloaderCompleteSlot(left->url()->downloader(), ASDownloaderStateTerminated);
    QCOMPARE(left->state(), ASDownloaderStateTerminated);
    QVERIFY(!left->isWaiting());
    QCOMPARE(card(page, 1)->progressBar()->state(), int(JTCircleProgressBar::Paused));
    QVERIFY(card(page, 1)->progressBar()->isVisibleTo(card(page, 1)));
    QCOMPARE(card(page, 0)->resource()->state(), ASDownloaderStateCompleted);
    QVERIFY(download->isEnabled());
}

void JTDownloadPageTest::downloadIsReadyAsSoonAsAPageLoaded()
{
    JTDownloadWidget page;
    page.resize(1136, 640);
    page.show();
    typeAndAdd(page, m_server->url("clip.html"));
    QVERIFY(page.isLoading());
    // The worker lingers after it has told the page, as it may on a busy
    // machine: the page must not take it for still loading.
    Lintrow* downloader = page.urls().last()->downloader();
    // With a direct connection the 500 ms sleep runs in the emitting thread after the signal,
    // delaying the worker's finish after it has reported; the page must already count as loaded.
    connect(downloader, &Lintrow::loadInfoCompleteSignal, downloader, [] { QThread::msleep(500); },
            Qt::DirectConnection);
    QVERIFY(JTTestSupport::waitUntil([&] { return !page.isLoading(); }, 180000));

    auto* download = page.findChild<QPushButton*>(QStringLiteral("downloadButton"));
    // The button's tooltip is printed on failure to show why it stayed disabled.
    QVERIFY2(download->isEnabled(), qPrintable(download->toolTip()));
    QT_CLICK(download);
    JTDownloadItemWidget* item = card(page, 0);
    QCOMPARE(item->resource()->state(), ASDownloaderStateDownloading);
    QVERIFY(JTTestSupport::waitUntil([&] { return item->resource()->state() != ASDownloaderStateDownloading; }, 180000));
    QCOMPARE(item->resource()->state(), ASDownloaderStateCompleted);
    QVERIFY(QFileInfo::exists(item->resource()->downloadedFile()));
}

void JTDownloadPageTest::addressBarTakesTheNextAddressWhileAPageLoads()
{
    JTDownloadWidget page;
    page.resize(1136, 640);
    page.show();
    auto* bar = page.findChild<QLineEdit*>(QStringLiteral("urlBar"));
    auto* add = page.findChild<QPushButton*>(QStringLiteral("addButton"));
    typeAndAdd(page, m_server->url("clip.html"));
    QVERIFY(page.isLoading());
    QUENRA_TEST_REACH_QT(bar, QPoint());
    // The bar keeps accepting text while a page loads, but Add stays disabled until loading ends.
    QTest::keyClicks(bar, m_server->url("other.html"));
    QCOMPARE(bar->text(), m_server->url("other.html"));
    // One page loads at a time: the next is added once this one is in.
    QVERIFY(!add->isEnabled());
    QVERIFY(JTTestSupport::waitUntil([&] { return !page.isLoading(); }, 180000));
    // The typed address survives the end of the first load and is added with the next click.
    QCOMPARE(bar->text(), m_server->url("other.html"));
    QT_CLICK(add);
    QCOMPARE(page.urls().size(), 2);
    QCOMPARE(page.urls().last()->url(), m_server->url("other.html"));
    QVERIFY(JTTestSupport::waitUntil([&] { return !page.isLoading(); }, 180000));
    QCOMPARE(page.grid()->count(), 2);
    QVERIFY(card(page, 1)->resource());
}

void JTDownloadPageTest::videoOfAPageKeepsThePageTitle()
{
    QVERIFY(QFile::copy(m_site + QStringLiteral("/clip.mp4"), m_site + QStringLiteral("/walk.mp4")));
    // The page has no JSON-LD, so "Harbour Walk" can only come from its <title>.
    writeVideoPage(QStringLiteral("walk.html"), "Harbour Walk", QStringLiteral("walk.mp4"));
    JTDownloadWidget page;
    page.resize(1136, 640);
    page.show();
    typeAndAdd(page, m_server->url("walk.html"));
    QVERIFY(JTTestSupport::waitUntil([&] { return !page.isLoading(); }, 180000));
    QCOMPARE(page.grid()->count(), 1);
    JTDownloadItemWidget* item = card(page, 0);
    QCOMPARE(item->findChild<QLabel*>(QStringLiteral("titleLabel"))->text(), QStringLiteral("Harbour Walk"));
    QT_CLICK(page.findChild<QPushButton*>(QStringLiteral("downloadButton")));
    QVERIFY(JTTestSupport::waitUntil([&] { return item->resource()->state() != ASDownloaderStateDownloading; }, 180000));
    QCOMPARE(item->resource()->state(), ASDownloaderStateCompleted);
    // The saved file is named after the page title plus the .mp4 extension, directly in the
    // download folder, and the card's label reports that name.
    const QString saved = JTUtility::downloadPath() + QStringLiteral("/Harbour Walk.mp4");
    QCOMPARE(item->resource()->downloadedFile(), saved);
    QCOMPARE(QFileInfo(saved).size(), QFileInfo(m_site + QStringLiteral("/walk.mp4")).size());
    QCOMPARE(item->findChild<QLabel*>(QStringLiteral("loadingLabel"))->text(), QStringLiteral("Done: Harbour Walk.mp4"));
}

void JTDownloadPageTest::notAWebAddressSaysSo()
{
    JTDownloadWidget page;
    page.resize(1136, 640);
    page.show();
    auto* bar = page.findChild<QLineEdit*>(QStringLiteral("urlBar"));
    QString title;
    QString text;
    JTTestSupport::answerNextMessageBox(QMessageBox::Ok, &title, &text);
    QUENRA_TEST_REACH_QT(bar, QPoint());
    QTest::keyClicks(bar, QStringLiteral("harbour walk"));
    QT_KEY(bar, Qt::Key_Return, Qt::NoModifier);
    QVERIFY(JTTestSupport::waitUntil([&] { return !title.isEmpty(); }, 60000));
    QCOMPARE(title, QStringLiteral("Error"));
    QCOMPARE(text, QStringLiteral("Failed load url: harbour walk\n\n"
                                  "not a web address (a web address starts with http:// or https://)"));
    QCOMPARE(page.grid()->count(), 0);
    QVERIFY(page.urls().isEmpty());
}

void JTDownloadPageTest::videoCutShortIsNoDownload()
{
    // The server has only the first 100 kB of a 300 kB video, whose index
    // would have come last.
    const QString cut = QString::fromStdString(QuenraTestMedia::path(QuenraTestMedia::Mp4WithoutIndex));
    // An empty path means the fixture is unavailable.
    QVERIFY(!cut.isEmpty());
    QVERIFY(QFile::copy(cut, m_site + QStringLiteral("/cut.mp4")));
    writeVideoPage(QStringLiteral("cut.html"), "Cut Walk", QStringLiteral("cut.mp4"));
    JTDownloadWidget page;
    page.resize(1136, 640);
    page.show();
    typeAndAdd(page, m_server->url("cut.html"));
    QVERIFY(JTTestSupport::waitUntil([&] { return !page.isLoading(); }, 180000));
    JTDownloadItemWidget* item = card(page, 0);
    QVERIFY(item->resource());
    QT_CLICK(page.findChild<QPushButton*>(QStringLiteral("downloadButton")));
    // The download finishes, but a file that cannot be opened as media is reported as a failure
    // with that reason in the ring's tooltip.
    QVERIFY(JTTestSupport::waitUntil([&] { return item->resource()->state() != ASDownloaderStateDownloading; }, 180000));
    QCOMPARE(item->resource()->state(), ASDownloaderStateFailed);
    QCOMPARE(item->progressBar()->state(), int(JTCircleProgressBar::Failed));
    const QString reason = item->progressBar()->toolTip();
    QVERIFY2(reason.startsWith(QStringLiteral("Failed: the downloaded file is incomplete: it cannot be opened as media (")),
             qPrintable(reason));
    // No file is recorded, and none starting with the page's title is left in the download folder.
    QVERIFY(item->resource()->downloadedFile().isEmpty());
    QVERIFY(QDir(JTUtility::downloadPath()).entryList({QStringLiteral("Cut Walk*")}, QDir::Files).isEmpty());
}

int main(int argc, char** argv)
{
    // Set up before QApplication is constructed; unlike the DVD test, the run goes straight
    // through QTest::qExec.
    JTTestSupport::prepare("downloadpage");
    QApplication app(argc, argv);
    JTDownloadPageTest test;
    const int result = QTest::qExec(&test, argc, argv);
    return result;
}

#include "JTDownloadPageTest.moc"
