// The shell: settings and folders, the main window's rules and texts.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

#include "JTAbout.h"
#include "JTCircleProgressBar.h"
#include "JTConvertWidget.h"
#include "JTDVDPath.h"
#include "JTDownloadWidget.h"
#include "JTGridItem.h"
#include "JTGridWidget.h"
#include "JTIconMgr.h"
#include "JTSingleInstance.h"
#include "JTTestSupport.h"
#include "JTUtility.h"
#include "JTWindowEdges.h"
#include "MainWindow.h"
#include "QuenraTestClick.h"
#include "QuenraTestDvd.h"

// The slots run in declaration order and share one settings store and one home folder. Because of
// this, settingsStartWithTheirDefaults and convertedFolderIsCreatedOnFirstUse come first, and
// settersWriteAtOnce puts back the values it changed.
class JTShellTest : public QObject {
    Q_OBJECT
private slots:
    void settingsStartWithTheirDefaults();
    void convertedFolderIsCreatedOnFirstUse();
    void settersWriteAtOnce();
    void dvdPathRule_data();
    void dvdPathRule();
    void windowIsShorterOnLowScreens();
    void menuListsItsEntriesInOrder();
    void openFilterListsEveryExtension();
    void quitGuardTexts();
    void quitGuardAsksAndCancelKeepsTheWindow();
    void quitGuardAsksForAPausedConversionToo();
    void discImageFromAddFilesGoesToTheDvdPage();
    void ctrlOAndTheEmptyListsHintOpenTheFileDialogInVideos();
    void titleBarDoubleClickMaximisesAndTheSizeIsRemembered();
    void edgesResizeTheFramelessWindow();
    void aSecondStartHandsItsFilesToTheFirst();
    void aboutNamesTheLibrariesWithTheirVersionsAndLicences();
    void deleteRemovesTheSelectionOfTheShownPageOnly();
    void iconManagerLoadsEveryScale();
    void progressRingShowsSmallStepsAtOnceAndRepaintsPerDegree();
    void progressRingWaitsUntilAValueAboveZero();
};

namespace {
// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Registers itself as the widget's event filter. count grows with each paint event the widget
    // receives while this object is alive.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false passes the event on, so counting does not stop the widget from painting.
        return false;
    }
};
} // namespace

void JTShellTest::settingsStartWithTheirDefaults()
{
    // Every default folder lies under this base in the home Videos folder.
    const QString base = QDir::homePath() + QStringLiteral("/Videos/Orvane Video Converter");
    QCOMPARE(JTUtility::downloadPath(), base + QStringLiteral("/Download"));
    QCOMPARE(JTUtility::screenshotPath(), base + QStringLiteral("/Screenshot"));
    QCOMPARE(JTUtility::categoryIndexPath(), QList<int>{0});
    QCOMPARE(JTUtility::ripCategoryIndexPath(), QList<int>{0});
    QCOMPARE(JTUtility::formatIndex(), 0);
    QCOMPARE(JTUtility::ripFormatIndex(), 0);
    // An empty stored text counts as absent.
    JTUtility::setDownloadPath(QString());
    // Storing an empty path gives the default back instead of an empty path.
    QCOMPARE(JTUtility::downloadPath(), base + QStringLiteral("/Download"));
}

void JTShellTest::convertedFolderIsCreatedOnFirstUse()
{
    const QString expected = QDir::homePath() + QStringLiteral("/Videos/Orvane Video Converter/Converted");
    // Nothing earlier, including the default-path reads in the previous slot, may have created the
    // Videos folder, so that this call is shown to create it.
    QVERIFY(!QDir(QDir::homePath() + QStringLiteral("/Videos")).exists());
    QCOMPARE(JTUtility::convertedPath(), expected);
    QVERIFY(QDir(expected).exists());
    // Asking for the log path also creates its folder.
    QVERIFY(QDir(JTUtility::logPath()).exists());
    QVERIFY(JTUtility::logPath().endsWith(QStringLiteral("Orvane Video Converter/log")));
}

void JTShellTest::settersWriteAtOnce()
{
    JTUtility::setCategoryIndexPath({2, 1});
    JTUtility::setRipFormatIndex(3);
    const QString file = JTUtility::settings().fileName();
    // A second QSettings object reads the file afresh, showing the setter wrote to disk without an
    // explicit sync.
    QSettings reread(file, QSettings::NativeFormat);
    QCOMPARE(reread.value(QStringLiteral("videoconvert-rip-formatindex")).toInt(), 3);
    QCOMPARE(JTUtility::categoryIndexPath(), (QList<int>{2, 1}));
    // Puts the defaults back for the slots that follow.
    JTUtility::setCategoryIndexPath({0});
    JTUtility::setRipFormatIndex(0);
}

void JTShellTest::dvdPathRule_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("dvd");
    // The folders these rows point at are created here, at data time, because one row needs a real
    // folder containing VIDEO_TS and another a real folder without it.
    const QString withVideoTs = JTTestSupport::scratch() + QStringLiteral("/Film");
    QDir().mkpath(withVideoTs + QStringLiteral("/VIDEO_TS"));
    const QString plainFolder = JTTestSupport::scratch() + QStringLiteral("/Plain");
    QDir().mkpath(plainFolder);
    // The .iso suffix matches in either case, while a VIDEO_TS path component matches only in
    // capitals (next rows).
    QTest::newRow("iso in capitals") << QStringLiteral("/media/DISC.ISO") << true;
    QTest::newRow("iso") << QStringLiteral("/media/disc.iso") << true;
    QTest::newRow("VIDEO_TS in the path") << QStringLiteral("/media/Film/VIDEO_TS/VTS_01_1.VOB") << true;
    QTest::newRow("video_ts in small letters") << QStringLiteral("/media/film/video_ts") << false;
    QTest::newRow("folder holding VIDEO_TS") << withVideoTs << true;
    QTest::newRow("folder without it") << plainFolder << false;
    // A dot in a folder name does not make the final name a disc image.
    QTest::newRow("a.b/c without suffix") << QStringLiteral("a.b/c") << false;
    QTest::newRow("dot file iso") << QStringLiteral(".iso") << false;
    QTest::newRow("video file") << QStringLiteral("/media/clip.mp4") << false;
    // A disc drive is a block device; a character device is not.
    QTest::newRow("character device") << QStringLiteral("/dev/null") << false;
    // Adds at most one block-device row, and only when such a device exists on this machine; the
    // break stops a second row with the same name.
    for (const char* device : {"/dev/sr0", "/dev/loop0"}) {
        if (QFileInfo::exists(QString::fromLatin1(device))) {
            QTest::newRow("block device") << QString::fromLatin1(device) << true;
            break;
        }
    }
}

void JTShellTest::dvdPathRule()
{
    QFETCH(QString, path);
    QFETCH(bool, dvd);
    QCOMPARE(JTDVDPath::isDVDPath(path), dvd);
}

void JTShellTest::windowIsShorterOnLowScreens()
{
    // Screens 900 or 1000 high give 649, which is 80 less than the design height of 729; a 1080
    // screen keeps the full 729.
    QCOMPARE(MainWindow::fittedHeight(900, 729), 649);
    QCOMPARE(MainWindow::fittedHeight(1000, 729), 649);
    QCOMPARE(MainWindow::fittedHeight(1080, 729), 729);
    MainWindow window;
    const int screen = QGuiApplication::primaryScreen()->geometry().height();
    // The constructor applies the same rule to the primary screen's height.
    QCOMPARE(window.height(), MainWindow::fittedHeight(screen, MainWindow::kDesignHeight));
    QCOMPARE(window.objectName(), QStringLiteral("JTMainWindow"));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
}

void JTShellTest::menuListsItsEntriesInOrder()
{
    MainWindow window;
    QStringList texts;
    for (QAction* action : window.mainMenu()->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(texts, (QStringList{"Add Files", "Add Folder", "Add ISO File", "Add DVD Folder", "Show Screenshots in Folder",
                                 "Save Screenshot to...", "-", "User Guide", "Product FAQ", "Feedback and Support",
                                 "Show Log in Folder", "Check for Updates", "About"}));
}

void JTShellTest::openFilterListsEveryExtension()
{
    const QString filter = MainWindow::openFilter();
    // The filter takes the form "Video Files (*.a *.b ...)", with single spaces between patterns;
    // audio suffixes such as mp3 are included.
    QVERIFY(filter.startsWith(QStringLiteral("Video Files (*.")));
    QVERIFY(filter.endsWith(QLatin1Char(')')));
    QVERIFY(filter.contains(QStringLiteral(" *.mkv")));
    QVERIFY(filter.contains(QStringLiteral(" *.mp3")));
    QVERIFY(!filter.contains(QStringLiteral("  ")));
}

void JTShellTest::quitGuardTexts()
{
    QCOMPARE(MainWindow::quitQuestion(true, true),
             QStringLiteral("The media files are being converted and downloaded, are you sure you want to quit now?"));
    QCOMPARE(MainWindow::quitQuestion(false, true),
             QStringLiteral("The media file is being downloaded, are you sure you want to quit now?"));
    QCOMPARE(MainWindow::quitQuestion(true, false),
             QStringLiteral("The media file is being converted, are you sure you want to quit now?"));
    // When nothing is running there is no question, which is why closeApp in the next slot closes
    // without asking.
    QVERIFY(MainWindow::quitQuestion(false, false).isEmpty());
}

void JTShellTest::quitGuardAsksAndCancelKeepsTheWindow()
{
    MainWindow window;
    window.show();
    // Nothing runs: it closes at once.
    window.closeApp();
    QVERIFY(!window.isVisible());

    MainWindow busy;
    busy.show();
    busy.addVideoSlot({JTTestSupport::media(QStringLiteral("quit.mp4"), 6, QStringLiteral("green"))});
    // Conversion can only begin once the added file has finished loading.
    QVERIFY(JTTestSupport::waitUntil([&] { return !busy.converterPage()->isLoading(); }));
    busy.converterPage()->startConvert();
    QVERIFY(busy.converterPage()->isConverting());
    QString title, text;
    // Sets the answer before closeApp opens the modal box. The box's title and text are captured
    // for the checks.
    JTTestSupport::answerNextMessageBox(QMessageBox::Cancel, &title, &text);
    busy.closeApp();
    QCOMPARE(title, QStringLiteral("Stop converting and quit?"));
    QCOMPARE(text, MainWindow::quitQuestion(true, false));
    // Cancel keeps the window; the second attempt, answered Ok, closes it.
    QVERIFY(busy.isVisible());
    JTTestSupport::answerNextMessageBox(QMessageBox::Ok, &title, &text);
    busy.closeApp();
    QVERIFY(!busy.isVisible());
}

// Quitting deletes a paused conversion's partial file as it does a running
// one's: the window asks first.
void JTShellTest::quitGuardAsksForAPausedConversionToo()
{
    MainWindow window;
    window.show();
    window.addVideoSlot({JTTestSupport::media(QStringLiteral("quit.mp4"), 6, QStringLiteral("green"))});
    QVERIFY(JTTestSupport::waitUntil([&] { return !window.converterPage()->isLoading(); }));
    QT_CLICK(window.converterPage()->findChild<QPushButton*>(QStringLiteral("convertButton")));
    QVERIFY(window.converterPage()->isConverting());
    // The same button pauses.
    QT_CLICK(window.converterPage()->findChild<QPushButton*>(QStringLiteral("convertButton")));
    QVERIFY(window.converterPage()->isPaused());
    QVERIFY(!window.converterPage()->isConverting());
    QString title;
    JTTestSupport::answerNextMessageBox(QMessageBox::Cancel, &title, nullptr);
    // The window's own close button goes through the same guard, and a paused conversion triggers
    // the converting question too.
    QT_CLICK(window.findChild<QPushButton*>(QStringLiteral("closeAppButton")));
    QCOMPARE(title, QStringLiteral("Stop converting and quit?"));
    QVERIFY(window.isVisible());
    // Cancelling leaves the conversion paused, neither resumed nor stopped.
    QVERIFY(window.converterPage()->isPaused());
}

// A disc image chosen with Add Files is ripped, not converted as one file.
void JTShellTest::discImageFromAddFilesGoesToTheDvdPage()
{
    MainWindow window;
    window.show();
    const QString iso = QString::fromStdString(QuenraTestDvd::path(QuenraTestDvd::TwoTitleSetsIso));
    // Opens the main menu with a click; chooseFromMenu then picks the entry, and the dialog is
    // answered with the image path.
    QT_CLICK(window.findChild<QPushButton*>(QStringLiteral("menuButton")));
    JTTestSupport::answerNextFileDialog(iso);
    QVERIFY(JTTestSupport::chooseFromMenu(window.mainMenu(), QStringLiteral("Add Files")));
    // The image switches the window to page 1, the rip page, instead of being added to the
    // converter.
    QCOMPARE(window.currentPage(), 1);
    // Reading the disc structure can be slow, hence the 120 s limit.
    QVERIFY(JTTestSupport::waitUntil([&] { return !window.ripPage()->isLoading(); }, 120000));
    QVERIFY(window.ripPage()->grid()->count() >= 3);
    QCOMPARE(window.converterPage()->grid()->count(), 0);
}

// Ctrl+O adds files, as does a click on the empty list's hint; the dialog
// starts in the Videos folder, then in the folder last chosen from.
void JTShellTest::ctrlOAndTheEmptyListsHintOpenTheFileDialogInVideos()
{
    // With no remembered folder, the first dialog must open in the Videos location.
    JTUtility::settings().remove(QStringLiteral("videoconvert-lastopenfolder"));
    MainWindow window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QString clip = JTTestSupport::media(QStringLiteral("open.mp4"), 1, QStringLiteral("blue"));
    QString folder;
    auto remember = [&folder]() {
        // Runs from the timer while the file dialog is the active modal widget, recording where it
        // opened; if no dialog is up, folder keeps its old value and the comparison fails.
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            folder = dialog->directory().absolutePath();
    };
    // Scheduled before the dialog opens, so it fires inside the dialog's own event loop.
    QTimer::singleShot(10, remember);
    JTTestSupport::answerNextFileDialog(clip);
    QT_KEY(&window, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(JTTestSupport::waitUntil([&] { return !window.converterPage()->isLoading(); }));
    QCOMPARE(window.converterPage()->grid()->count(), 1);
    QCOMPARE(folder, QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));

    // A new window reads the folder remembered from the first pick, the folder holding the clip.
    MainWindow second;
    second.show();
    // The hint shown on the empty list is itself clickable and opens the same dialog.
    QWidget* hint = second.converterPage()->grid()->findChild<QWidget*>(QStringLiteral("guideWidget"));
    QVERIFY(hint);
    QTimer::singleShot(10, remember);
    JTTestSupport::answerNextFileDialog(clip);
    QT_CLICK(hint);
    QVERIFY(JTTestSupport::waitUntil([&] { return second.converterPage()->grid()->count() == 1; }));
    QCOMPARE(folder, QFileInfo(clip).absolutePath());
}

void JTShellTest::titleBarDoubleClickMaximisesAndTheSizeIsRemembered()
{
    {
        // Kept in an inner scope so this window is destroyed before the next one reads the stored
        // size.
        MainWindow window;
        window.show();
        QWidget* title = window.findChild<QWidget*>(QStringLiteral("titlebarWidget"));
        QT_DCLICK_AT(title, Qt::LeftButton, {}, QPoint(400, 25));
        QVERIFY(JTTestSupport::waitUntil([&] { return window.isMaximized(); }, 5000));
        QT_DCLICK_AT(title, Qt::LeftButton, {}, QPoint(400, 25));
        QVERIFY(JTTestSupport::waitUntil([&] { return !window.isMaximized(); }, 5000));
        window.resize(1000, 700);
        // Closing records the last normal size, 1000 by 700.
        window.closeApp();
    }
    MainWindow again;
    // Returns true only when a stored geometry was found and applied.
    QVERIFY(again.restoreStoredGeometry());
    QCOMPARE(again.size(), QSize(1000, 700));
}

void JTShellTest::edgesResizeTheFramelessWindow()
{
    MainWindow window;
    window.show();
    auto* edges = window.findChild<JTWindowEdges*>();
    QVERIFY(edges);
    QWidget* right = edges->grip(Qt::RightEdge);
    QWidget* corner = edges->grip(Qt::BottomEdge | Qt::RightEdge);
    QVERIFY(right && corner);
    // Nothing covers the right grip, so a user can reach it.
    QVERIFY(QuenraTestClick::obstacle(right).isEmpty());
    QCOMPARE(right->cursor().shape(), Qt::SizeHorCursor);
    QCOMPARE(corner->cursor().shape(), Qt::SizeFDiagCursor);
    // The grip sits flush with the right edge of the window.
    QCOMPARE(right->geometry().right(), window.width() - 1);
    window.showMaximized();
    // Grips are hidden while the window is maximised.
    QVERIFY(JTTestSupport::waitUntil([&] { return !right->isVisible(); }, 5000));
}

// A second start gives its files to the window already open.
void JTShellTest::aSecondStartHandsItsFilesToTheFirst()
{
    // Including the process id keeps parallel test runs from reaching each other's server.
    const QString name = QStringLiteral("quenra-test-%1").arg(QCoreApplication::applicationPid());
    JTSingleInstance first(name);
    QVERIFY(first.listen());
    QStringList received;
    connect(&first, &JTSingleInstance::pathsReceived, [&](const QStringList& paths) { received = paths; });
    bool handed = false;
    // The second start waits for the answer; the first answers from its
    // event loop, here on this thread.
    std::unique_ptr<QThread> second(QThread::create([&] {
        handed = JTSingleInstance(name).handOver({QStringLiteral("relative/clip.mp4")});
    }));
    second->start();
    QVERIFY(JTTestSupport::waitUntil([&] { return second->isFinished(); }, 10000));
    QVERIFY(handed);
    // The relative path arrives made absolute, resolved against the process's working directory,
    // which both threads share.
    QCOMPARE(received, QStringList{QFileInfo(QStringLiteral("relative/clip.mp4")).absoluteFilePath()});
    // Nobody listening: the start opens its own window.
    QVERIFY(!JTSingleInstance(name + QStringLiteral("-nobody")).handOver({}));
}

void JTShellTest::aboutNamesTheLibrariesWithTheirVersionsAndLicences()
{
    MainWindow window;
    window.show();
    QT_CLICK(window.findChild<QPushButton*>(QStringLiteral("menuButton")));
    QVERIFY(JTTestSupport::chooseFromMenu(window.mainMenu(), QStringLiteral("About")));
    auto* about = window.findChild<JTAbout*>();
    QVERIFY(about);
    QVERIFY(about->isVisible());
    const QString text = about->componentsText();
    // Each library must be named in the components text, along with the running Qt version and the
    // LGPL licence.
    for (const char* name : {"Qt", "FFmpeg", "libdvdread", "yt-dlp"})
        QVERIFY2(text.contains(QLatin1String(name)), name);
    QVERIFY(text.contains(QLatin1String(qVersion())));
    QVERIFY(text.contains(QStringLiteral("LGPL")));
    // yt-dlp tells its version when asked: a date such as 2023.03.04.
    QVERIFY(JTTestSupport::waitUntil([&] {
        // The version appears in the table cell after the yt-dlp name once the answer arrives,
        // hence the polling for up to 15 s.
        return QRegularExpression(QStringLiteral("yt-dlp</td><td>\\d{4}\\.\\d{2}\\.\\d{2}")).match(about->componentsText()).hasMatch();
    }, 15000));
}

void JTShellTest::deleteRemovesTheSelectionOfTheShownPageOnly()
{
    MainWindow window;
    window.show();
    const QString clip = JTTestSupport::media(QStringLiteral("delete.mp4"), 1, QStringLiteral("blue"));
    // The same path twice gives two items, so there is something to select and delete.
    window.addVideoSlot({clip, clip});
    JTConvertWidget* converter = window.converterPage();
    QVERIFY(JTTestSupport::waitUntil([&] { return !converter->isLoading(); }));
    QCOMPARE(converter->grid()->count(), 2);
    converter->grid()->selectAll();

    // The download page is shown: its (empty) selection goes, the converter's stays.
    window.showPage(2);
    QT_KEY(&window, Qt::Key_Delete, {});
    QCOMPARE(converter->grid()->count(), 2);

    window.showPage(0);
    QCOMPARE(window.currentPage(), 0);
    // Clicking one item replaces the select-all, so the next Delete removes just that item.
    converter->grid()->clickItem(1, Qt::NoModifier);
    QT_KEY(&window, Qt::Key_Delete, {});
    QCOMPARE(converter->grid()->count(), 1);
}

void JTShellTest::iconManagerLoadsEveryScale()
{
    // "wenjian" ships at every scale; a name with no file gives a null icon.
    QCOMPARE(JTIconMgr::instance().icon(QStringLiteral("wenjian")).availableSizes().size(), 3);
    QVERIFY(JTIconMgr::instance().icon(QStringLiteral("no-such-icon")).isNull());
    QVERIFY(!JTIconMgr::instance().appIcon().isNull());
}

void JTShellTest::progressRingShowsSmallStepsAtOnceAndRepaintsPerDegree()
{
    JTCircleProgressBar ring;
    ring.setRange(0.0, 1.0);
    ring.resize(40, 40);
    ring.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ring));
    // A step this small is shown at once, with no animation.
    ring.setValue(0.004);
    QVERIFY(!ring.isAnimating());
    QCOMPARE(ring.shownValue(), 0.004);
    QCoreApplication::processEvents();

    // Steps within the same degree (1/360 of the ring) are not repainted.
    PaintCounter paints(&ring);
    // A degree is 1/360 of the range, about 0.00278. The values 0.0041 to 0.0055 all fall within
    // degree 1 (0.0055 × 360 = 1.98), so no repaint happens, though the shown value still follows.
    for (double value : {0.0041, 0.0045, 0.0049, 0.0055})
        ring.setValue(value);
    QCoreApplication::processEvents();
    QCOMPARE(paints.count, 0);
    QCOMPARE(ring.shownValue(), 0.0055);
    // 0.006 × 360 = 2.16 reaches degree 2, so the ring repaints.
    ring.setValue(0.006);
    QCoreApplication::processEvents();
    QVERIFY(paints.count > 0);
    QVERIFY(!ring.isAnimating());

    // A large move animates, and ends on the value.
    ring.setValue(0.5);
    QVERIFY(ring.isAnimating());
    // During the animation the shown value lags behind the target.
    QVERIFY(ring.shownValue() < 0.5);
    QVERIFY(JTTestSupport::waitUntil([&] { return !ring.isAnimating(); }, 10000));
    QCOMPARE(ring.shownValue(), 0.5);
}

void JTShellTest::progressRingWaitsUntilAValueAboveZero()
{
    JTCircleProgressBar ring;
    ring.setRange(0.0, 1.0);
    ring.startWaiting();
    // A value of zero keeps the ring in its waiting animation.
    ring.setValue(0);
    QVERIFY(ring.isWaiting());
    QVERIFY(ring.isAnimating());
    // Any value above zero ends both the waiting state and the animation at once.
    ring.setValue(0.01);
    QVERIFY(!ring.isWaiting());
    QVERIFY(!ring.isAnimating());
}

int main(int argc, char** argv)
{
    JTTestSupport::prepare("shell");
    QApplication app(argc, argv);
    JTShellTest test;
    // Runs the slots through the support helper's exec rather than calling QTest::qExec directly.
    return JTTestSupport::exec(&test, argc, argv);
}

#include "JTShellTest.moc"
