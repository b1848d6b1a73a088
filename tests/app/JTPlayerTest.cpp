// The preview player window on a real surface (run under a virtual X server).
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>

#include <climits>
#include <memory>

#include "ASDemuxerSource.h"
#include "ASTimebase.h"
#include "ASVideoPlayerControl.h"
#include "JTMedia.h"
#include "JTPlayer.h"
#include "JTSlider.h"
#include "JTTestSupport.h"
#include "QuenraTestClick.h"
#include "JTUtility.h"
#include "JTVideo.h"

namespace {
// ASTimebase ticks per second. The conversion rows below show that one second, kSecond ticks, is
// 1000 progress milliseconds, and that one millisecond is 1000 ticks.
const long long kSecond = ASTimebase;

// Looks the widget up by object name on each call, so it always reads the singleton window's
// current slider; findChild gives null if no child has that name.
QSlider* progressSlider() { return JTPlayer::instance()->findChild<QSlider*>(QStringLiteral("progressSlider")); }
QLabel* timeLabel() { return JTPlayer::instance()->findChild<QLabel*>(QStringLiteral("timeLabel")); }

// A 45 s clip cut to 10-40 s.
JTMedia* cutMedia()
{
    auto* media = new JTVideo(JTTestSupport::media(QStringLiteral("player45.mp4"), 45, QStringLiteral("blue")), nullptr);
    media->setCut(10 * kSecond, 40 * kSecond);
    return media;
}

// Generic lookup by object name for the play bar's buttons and the bar itself, used by the click
// and visibility checks.
QWidget* control(const char* name) { return JTPlayer::instance()->findChild<QWidget*>(QLatin1String(name)); }

// The bar shows while the pointer is over the window: bring it up as a user does.
bool hoverOverPlayer()
{
    JTPlayer* player = JTPlayer::instance();
    QTest::mouseMove(player, player->rect().center());
    // The bar's buttons can only be clicked while it is visible, so every test that clicks one
    // calls this first and fails if the bar has not appeared within 5 s.
    return JTTestSupport::waitUntil([] { return control("playBar")->isVisible(); }, 5000);
}

// Accepts a half-second window at or after the target, since decoding lands on a frame at or just
// past it. For example, a target of 10 s accepts 10.0 s up to, but not including, 10.5 s. The
// check polls for up to 20 s.
bool positionNear(long long target)
{
    return JTTestSupport::waitUntil(
        [&] {
            const long long at = JTPlayer::instance()->controller()->position();
            return at >= target && at < target + kSecond / 2;
        },
        20000);
}
} // namespace

// All slots drive the one JTPlayer singleton, so each test starts playback afresh with playMedia
// or playFile rather than relying on state left by the previous slot.
class JTPlayerTest : public QObject {
    Q_OBJECT
private slots:
    void progressTicksAreMilliseconds_data();
    void progressTicksAreMilliseconds();
    void cutMediaRunsFromItsStart();
    void sliderSeeksIntoTheCut();
    void snapshotLandsInANewFolder();
    void keysPlayPauseSeekAndClose();
    void notMediaShowsNothing();
    void aPlayedFileIsOwnedAndReplaced();
};

void JTPlayerTest::progressTicksAreMilliseconds_data()
{
    // Each row gives a timebase tick count and the progress milliseconds expected from it.
    QTest::addColumn<qint64>("ticks");
    QTest::addColumn<int>("ms");
    QTest::newRow("zero") << qint64(0) << 0;
    QTest::newRow("second") << qint64(kSecond) << 1000;
    // Here 1.5 s plus 999 ticks is 1500 ms plus 999/1000 of a millisecond; the fraction is
    // dropped, not rounded up.
    QTest::newRow("truncated") << qint64(kSecond * 3 / 2 + 999) << 1500;
    QTest::newRow("largest") << qint64(INT_MAX - 1) * 1000 << INT_MAX - 1;
    QTest::newRow("too large") << qint64(INT_MAX) * 1000 << INT_MAX;
}

void JTPlayerTest::progressTicksAreMilliseconds()
{
    QFETCH(qint64, ticks);
    QFETCH(int, ms);
    QCOMPARE(JTPlayer::ConvertTimebaseToProgressTicks(ticks), ms);
    // The INT_MAX row is checked in one direction only. Every other value must come back as whole
    // milliseconds, so 1.5 s plus 999 ticks returns as exactly 1.5 s.
    if (ms < INT_MAX)
        QCOMPARE(JTPlayer::ConvertProgressTicksToTimebase(ms), ticks / 1000 * 1000);
}

void JTPlayerTest::cutMediaRunsFromItsStart()
{
    JTMedia* media = cutMedia();
    QVERIFY(media->isValid());
    JTPlayer* player = JTPlayer::instance();
    player->playMedia(media);
    QCOMPARE(progressSlider()->minimum(), 0);
    // The range spans the cut, not the file: 40 s - 10 s = 30 s, which is 30000 ms.
    QCOMPARE(progressSlider()->maximum(), 30000);
    // The label counts from the cut start, so it shows zero elapsed out of 30 s even though the
    // file itself is at 10 s.
    QCOMPARE(timeLabel()->text(), QStringLiteral("00:00:00/00:00:30"));
    QVERIFY(player->isVisible());
    QCOMPARE(player->windowTitle(), QStringLiteral("player45.mp4"));
    QVERIFY(JTTestSupport::waitUntil([&] { return player->controller()->status() == WendloStatusPlaying; }, 10000));
    QVERIFY(JTTestSupport::waitUntil([&] { return player->controller()->position() > 11 * kSecond; }, 20000));
    QVERIFY(player->controller()->position() >= 10 * kSecond);
    QVERIFY(timeLabel()->text().endsWith(QStringLiteral("/00:00:30")));
    // The slider follows the position at most twice a second.
    QVERIFY(JTTestSupport::waitUntil([&] { return progressSlider()->value() > 0; }, 5000));

    // The stop button sits in the play bar, which shows only while hovered.
    QVERIFY(hoverOverPlayer());
    QT_CLICK(control("stopButton"));
    QVERIFY(JTTestSupport::waitUntil([&] { return player->controller()->status() == WendloStatusStopped; }, 10000));
    // Back on the frame at the cut start.
    QVERIFY(positionNear(10 * kSecond));
    QCOMPARE(progressSlider()->value(), 0);
    QCOMPARE(timeLabel()->text(), QStringLiteral("00:00:00/00:00:30"));
    // Once playback has stopped, Stop is disabled until playback starts again.
    QVERIFY(!player->findChild<QWidget*>(QStringLiteral("stopButton"))->isEnabled());
    media->release();
}

void JTPlayerTest::sliderSeeksIntoTheCut()
{
    JTMedia* media = cutMedia();
    JTPlayer* player = JTPlayer::instance();
    player->playMedia(media);
    QVERIFY(JTTestSupport::waitUntil([&] { return player->controller()->status() == WendloStatusPlaying; }, 10000));
    player->pause();
    QVERIFY(JTTestSupport::waitUntil([&] { return player->controller()->status() == WendloStatusPaused; }, 10000));
    // Emitted directly, as a slider drag would emit it. The value is 15000 ms into the cut, so the
    // expected file time is 10 s + 15 s = 25 s.
    emit static_cast<JTSlider*>(progressSlider())->sliderReleasedAt(15000);
    QVERIFY(positionNear(25 * kSecond));
    QCOMPARE(timeLabel()->text(), QStringLiteral("00:00:15/00:00:30"));

    // The window's seeks skip what lies before their target; once the window
    // lets go, a conversion of the item gets every frame again. The
    // conversion holds the item, so its source stays open when the window
    // lets go.
    auto* file = dynamic_cast<ASDemuxerSource*>(media->source());
    QVERIFY(file);
    QVERIFY(file->skipsFramesBeforeSeekTarget());
    auto conversionReady = std::make_shared<bool>(false);
    // The flag is read right after this call, so the callback must have run before use() returns.
    // A shared_ptr keeps the flag alive even if the callback is held longer than this test.
    media->use(this, [conversionReady](bool opened) { *conversionReady = opened; });
    QVERIFY(*conversionReady);
    JTPlayer::releaseMedia(media);
    // Releasing from the window leaves the conversion's hold in place, so the very same source
    // object stays attached, with frame skipping switched off.
    QCOMPARE(media->source(), file);
    QVERIFY(!file->skipsFramesBeforeSeekTarget());
    // Drops the conversion's hold first, then the media made by cutMedia.
    media->unuse();
    media->release();
}

void JTPlayerTest::snapshotLandsInANewFolder()
{
    const QString folder = JTTestSupport::scratch() + QStringLiteral("/shots/new");
    JTUtility::setScreenshotPath(folder);
    QVERIFY(!QFileInfo::exists(folder));
    JTMedia* media = cutMedia();
    JTPlayer* player = JTPlayer::instance();
    player->playMedia(media);
    QVERIFY(JTTestSupport::waitUntil([&] { return player->controller()->position() > 10 * kSecond; }, 20000));
    QVERIFY(hoverOverPlayer());
    QT_CLICK(control("snapButton"));
    QT_CLICK(control("snapButton"));
    const QStringList shots = QDir(folder).entryList(QDir::Files, QDir::Name);
    // One file per click: the second click in the same moment still gives a separate file.
    QCOMPARE(shots.size(), 2);
    static const QRegularExpression name(
        QStringLiteral("^\\d{4} [A-Z][a-z]+ \\d{2} \\d{2}\\.\\d{2}\\.\\d{2} \\d{3} [ap]m( \\d+)?\\.jpeg$"));
    for (const QString& shot : shots) {
        QVERIFY2(name.match(shot).hasMatch(), qPrintable(shot));
        const QImage image(folder + QLatin1Char('/') + shot);
        QVERIFY(!image.isNull());
        // The clip is solid blue.
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
        // The thresholds leave room for JPEG colour loss while still telling blue from other
        // colours.
        QVERIFY2(centre.blue() > 150 && centre.red() < 80, qPrintable(centre.name()));
    }
    // lastSnapshot must name one of the two files written.
    QVERIFY(shots.contains(QFileInfo(player->lastSnapshot()).fileName()));
    // The window says where the last one went.
    auto* message = player->findChild<QLabel*>(QStringLiteral("snapshotLabel"));
    QVERIFY(message->isVisible());
    QVERIFY2(message->text().contains(QFileInfo(player->lastSnapshot()).fileName()), qPrintable(message->text()));
    QVERIFY(message->toolTip().contains(QDir::toNativeSeparators(player->lastSnapshot())));
    player->close();
    media->release();
}

void JTPlayerTest::keysPlayPauseSeekAndClose()
{
    const QString folder = JTTestSupport::scratch() + QStringLiteral("/shots/keys");
    JTUtility::setScreenshotPath(folder);
    JTMedia* media = cutMedia();
    JTPlayer* player = JTPlayer::instance();
    player->playMedia(media);
    // Waits until the window is active before sending key presses to it.
    QVERIFY(QTest::qWaitForWindowActive(player));
    QVERIFY(JTTestSupport::waitUntil([&] { return player->controller()->position() > 10 * kSecond; }, 20000));
    QVERIFY(hoverOverPlayer());
    // The button clicked last does not take Space: it pauses, no second snapshot.
    QWidget* snap = control("snapButton");
    QT_CLICK(snap);
    QT_KEY(snap, Qt::Key_Space, Qt::KeyboardModifiers());
    QVERIFY(JTTestSupport::waitUntil([&] { return player->controller()->status() == WendloStatusPaused; }, 10000));
    QVERIFY(JTTestSupport::waitUntil([] { return control("playButton")->toolTip() == QStringLiteral("Play"); }, 5000));
    // Still one file, from the single click, which shows Space did not trigger the snap button
    // again.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
    QT_KEY(player, Qt::Key_Space, Qt::KeyboardModifiers());
    QVERIFY(JTTestSupport::waitUntil([&] { return player->controller()->status() == WendloStatusPlaying; }, 10000));
    QT_KEY(player, Qt::Key_Space, Qt::KeyboardModifiers());
    QVERIFY(JTTestSupport::waitUntil([&] { return player->controller()->status() == WendloStatusPaused; }, 10000));

    // Left stops at the cut's start; Right steps 5 s at a time, repeated presses adding up.
    QT_KEY(player, Qt::Key_Left, Qt::KeyboardModifiers());
    // Two presses while paused near the 10 s cut start: neither may go before the start.
    QT_KEY(player, Qt::Key_Left, Qt::KeyboardModifiers());
    QCOMPARE(timeLabel()->text(), QStringLiteral("00:00:00/00:00:30"));
    QVERIFY(positionNear(10 * kSecond));
    QT_KEY(player, Qt::Key_Right, Qt::KeyboardModifiers());
    QT_KEY(player, Qt::Key_Right, Qt::KeyboardModifiers());
    // Two 5 s steps from the cut start give 10 s cut-relative, which is 20 s of file time and a
    // slider value of 10000 ms.
    QCOMPARE(timeLabel()->text(), QStringLiteral("00:00:10/00:00:30"));
    QVERIFY(positionNear(20 * kSecond));
    QCOMPARE(progressSlider()->value(), 10000);

    QT_KEY(player, Qt::Key_Escape, Qt::KeyboardModifiers());
    // Escape hides the window and also clears its current media.
    QVERIFY(!player->isVisible());
    QVERIFY(!player->currentMedia());
    media->release();
}

void JTPlayerTest::notMediaShowsNothing()
{
    JTPlayer* player = JTPlayer::instance();
    // Closes first, so the later visibility check proves the failed playFile did not open the
    // window.
    player->close();
    // A text file with a video suffix: playFile returns false.
    QVERIFY(!player->playFile(JTTestSupport::textFile(QStringLiteral("notes.mp4"))));
    QVERIFY(!player->isVisible());
    QVERIFY(!player->currentMedia());
}

void JTPlayerTest::aPlayedFileIsOwnedAndReplaced()
{
    JTPlayer* player = JTPlayer::instance();
    const QString file = JTTestSupport::media(QStringLiteral("player3.mp4"), 3, QStringLiteral("red"));
    QVERIFY(player->playFile(file));
    QVERIFY(player->ownsMedia());
    QCOMPARE(player->currentMedia()->path(), file);
    // A 3 s clip gives a 3000 ms slider range.
    QCOMPARE(progressSlider()->maximum(), 3000);
    JTMedia* media = cutMedia();
    player->playMedia(media);
    QVERIFY(!player->ownsMedia());
    QCOMPARE(player->currentMedia(), media);
    // The list drops the item: the window lets go of it first.
    JTPlayer::releaseMedia(media);
    QVERIFY(!player->currentMedia());
    QVERIFY(!player->isVisible());
    media->release();
}

int main(int argc, char** argv)
{
    JTTestSupport::prepare("player");
    // The surface needs OpenGL: the X server CTest starts, not offscreen.
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    JTPlayerTest test;
    const int result = QTest::qExec(&test, argc, argv);
    // The singleton window is deleted while `app` still exists; widgets must be destroyed before
    // the QApplication object.
    delete JTPlayer::existingInstance();
    return result;
}

#include "JTPlayerTest.moc"
