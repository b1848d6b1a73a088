// quenra-screenshots: drives the real main window on generated media and
// writes the pictures of docs/screenshots. Run under a display (make
// screenshots uses xvfb-run):
//
//   quenra-screenshots <output folder> <scratch folder>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>
#include <QSlider>
#include <QTabWidget>
#include <QThread>
#include <QEnterEvent>

#include <cstdio>
#include <functional>

#include "ASCropViewItem.h"
#include "ASEffectViewItem.h"
#include "ASFormatDescription.h"
#include "ASVideoEditorContext.h"
#include "ASVideoEditorForm.h"
#include "ASVideoPlayerControl.h"
#include "ASVideoSettingCrop.h"
#include "ASWaterMarkViewItem.h"
#include "JTAbout.h"
#include "JTCircleProgressBar.h"
#include "JTConversionQueue.h"
#include "JTConvertItemWidget.h"
#include "JTConvertMergeWidget.h"
#include "JTConvertWidget.h"
#include "JTEditor.h"
#include "JTFormat.h"
#include "JTFormatDetail.h"
#include "JTGridWidget.h"
#include "JTMedia.h"
#include "JTUtility.h"
#include "JTDownloadItemWidget.h"
#include "JTDownloadResource.h"
#include "JTDownloadWidget.h"
#include "JTLoadDVDPrgDlg.h"
#include "JTPlayer.h"
#include "MainWindow.h"

namespace {
// The folder the pictures are written to.
QString g_out;
// The folder the generated clips go to. makeMedia resolves names against it.
QString g_media;

// Polls done. Between checks it runs events for up to 20 ms and then sleeps 10 ms. It returns
// false once timeoutMs has passed without done becoming true.
bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

void settle(int ms = 400)
{
    // The predicate is never true, so this just keeps the event loop running for ms, letting
    // layouts, paints and workers catch up.
    waitUntil([] { return false; }, ms);
}

void shoot(QWidget* widget, const QString& name)
{
    settle();
    const QString path = g_out + QLatin1Char('/') + name;
    // grab() draws the widget alone, without popups, and save picks the format from the name's
    // suffix. A failed write is only printed, and the tour goes on.
    if (!widget->grab().save(path))
        std::fprintf(stderr, "can't write %s\n", qPrintable(path));
    else
        std::printf("wrote %s\n", qPrintable(path));
}

// The screen where `window` is, popups over it included (a menu, a tool tip).
void shootScreen(QWidget* window, const QString& name)
{
    settle();
    const QString path = g_out + QLatin1Char('/') + name;
    // This grabs the screen area under the window's frame, so anything shown over it is in the
    // picture too.
    QScreen* screen = window->screen();
    const QRect area = window->frameGeometry();
    if (!screen || !screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(path))
        std::fprintf(stderr, "can't write %s\n", qPrintable(path));
    else
        std::printf("wrote %s\n", qPrintable(path));
}

QString makeMedia(const QString& name, const QStringList& args)
{
    const QString path = g_media + QLatin1Char('/') + name;
    // A file left from an earlier run is reused, so reruns skip the encoding.
    if (QFile::exists(path))
        return path;
    // -v error keeps ffmpeg quiet, and -y overwrites a partial file.
    QStringList all{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
    all << args << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), all);
    // Waits up to two minutes. A failure is printed, but the path is returned anyway.
    ffmpeg.waitForFinished(120000);
    if (ffmpeg.exitCode() != 0)
        std::fprintf(stderr, "ffmpeg failed for %s: %s\n", qPrintable(name), ffmpeg.readAllStandardError().constData());
    return path;
}

QStringList videoArgs(const QString& source, int seconds, const QString& size)
{
    // This builds two lavfi inputs: a test pattern at 25 fps and a 330 Hz sine, encoded as H.264
    // in yuv420p with AAC audio, with -shortest ending at the shorter input. For example,
    // ("testsrc2", 2, "640x360") gives testsrc2=size=640x360:rate=25:duration=2.
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("%1=size=%2:rate=25:duration=%3").arg(source, size).arg(seconds),
            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=330:duration=%1").arg(seconds),
            QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
            QStringLiteral("-shortest")};
}

JTConvertItemWidget* itemNamed(JTConvertWidget* list, const QString& part)
{
    for (JTConvertItemWidget* item : list->items()) {
        // The first card whose media path contains part is returned. Null means none matched, and
        // callers check for it.
        if (item->media() && item->media()->path().contains(part))
            return item;
    }
    return nullptr;
}

// A small DVD made with the test DVD script (dvdauthor, genisoimage).
QString makeDvd(const QString& scratch)
{
    const QString folder = scratch + QStringLiteral("/dvd");
    // A disc image left from an earlier run is reused.
    if (QFile::exists(folder + QStringLiteral("/disc.iso")))
        return folder + QStringLiteral("/disc.iso");
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("bash"), {QStringLiteral(QUENRA_SOURCE_DIR "/tests/support/make-test-dvd.sh"),
                                          QStringLiteral("two-title-sets"), folder});
    // Waits up to five minutes. Like makeMedia, it returns the image path even when the script
    // failed.
    script.waitForFinished(300000);
    if (script.exitCode() != 0)
        std::fprintf(stderr, "the DVD could not be made: %s\n", script.readAll().constData());
    return folder + QStringLiteral("/disc.iso");
}

// "python3 -m http.server" on 127.0.0.1 over `folder`; its port, or 0.
int serve(QProcess& server, const QString& folder)
{
    // Port 0 lets the system pick a free port, and -u keeps the startup line from being buffered.
    // The output is read until "port " appears, and the number after it is taken. For example,
    // "port 8123 (" gives 8123. If 15 s pass without output, the result is 0.
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(QStringLiteral("python3"), {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                                             QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                                             QStringLiteral("--directory"), folder});
    QByteArray said;
    while (server.waitForReadyRead(15000)) {
        said += server.readAll();
        const int at = said.indexOf("port ");
        if (at >= 0) {
            const int port = said.mid(at + 5).split(' ').value(0).toInt();
            if (port > 0)
                return port;
        }
    }
    return 0;
}

void writePage(const QString& site, const QString& name, const QString& title, int port)
{
    QFile file(site + QLatin1Char('/') + name);
    // The page is silently skipped when the file cannot be written.
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    // The page carries schema.org VideoObject data whose content and thumbnail addresses point at
    // clip.mp4 and thumb.jpg on the same local server. The title appears both as the page title
    // and as the video's name.
    file.write(QStringLiteral("<!DOCTYPE html><html><head><title>%1</title>\n"
                              "<script type=\"application/ld+json\">{\"@context\":\"https://schema.org\","
                              "\"@type\":\"VideoObject\",\"name\":\"%1\",\"description\":\"A clip\","
                              "\"uploadDate\":\"2023-01-01\",\"duration\":\"PT8S\",\"thumbnailUrl\":\"%2thumb.jpg\","
                              "\"contentUrl\":\"%2clip.mp4\"}</script></head><body></body></html>\n")
                   .arg(title, base)
                   .toUtf8());
}

QRect centred(QWidget* w)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // For example, a 1920 by 1080 screen centres at (959, 539), so an 800 by 600 widget gets its
    // top-left at (559, 239).
    return QRect(screen.center() - QPoint(w->width() / 2, w->height() / 2), w->size());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: quenra-screenshots <output folder> <scratch folder>\n");
        // Exits with 2 on a missing argument, before anything is made.
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    const QString scratch = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    // Settings and folders of a made-up user, never the real one's.
    const QString home = scratch + QStringLiteral("/home/alex");
    // The home folder under the scratch folder is wiped, so each run starts with fresh settings.
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    // These are set before QApplication exists, so the application's settings and standard paths
    // resolve inside the scratch folder.
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toLocal8Bit());
    g_media = scratch + QStringLiteral("/media");
    QDir().mkpath(g_media);
    QDir().mkpath(g_out);

    QApplication app(argc, argv);
    // Only audio: a 4-second 220 Hz tone in AAC.
    const QString failing = makeMedia(QStringLiteral("Interview voice memo.m4a"),
                                      {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                       QStringLiteral("sine=frequency=220:duration=4"), QStringLiteral("-c:a"),
                                       QStringLiteral("aac")});
    const QString quick = makeMedia(QStringLiteral("Garden timelapse.mp4"),
                                    videoArgs(QStringLiteral("testsrc2"), 2, QStringLiteral("640x360")));
    // The two 120-second clips take long enough to encode that they are still converting when the
    // states are shot.
    const QString longA = makeMedia(
        QStringLiteral("Holiday in the mountains - the whole family trip, summer 2023 (long version).mp4"),
        videoArgs(QStringLiteral("testsrc2"), 120, QStringLiteral("640x360")));
    const QString longB = makeMedia(QStringLiteral("Concert rehearsal, take 2.mkv"),
                                    videoArgs(QStringLiteral("smptebars"), 120, QStringLiteral("640x360")));
    const QString waiting = makeMedia(QStringLiteral("Birthday party.mov"),
                                      videoArgs(QStringLiteral("smptehdbars"), 20, QStringLiteral("1280x720")));

    MainWindow window;
    window.move(centred(&window).topLeft());
    window.show();
    shoot(&window, QStringLiteral("converter-empty.png"));

    JTConvertWidget* list = window.converterPage();
    // Five files are added, and the tour waits up to a minute for their cards to load.
    window.addVideoSlot({failing, quick, longA, longB, waiting});
    waitUntil([list] { return !list->isLoading(); }, 60000);
    shoot(&window, QStringLiteral("converter-ready.png"));

    // The editor on a clip, each tab open, the edits visible in the output
    // preview; then the same window in German.
    // It opens from the card's edit button, as the user opens it.
    JTConvertItemWidget* garden = itemNamed(list, QStringLiteral("Garden"));
    // The button is found by object name. The editor shots are skipped when the card or the button
    // is missing, hidden or disabled.
    auto* editButton = garden ? garden->findChild<QPushButton*>(QStringLiteral("editButton")) : nullptr;
    if (editButton && editButton->isVisible() && editButton->isEnabled()) {
        editButton->click();
        // The editor shows once the clip's source is open again.
        waitUntil([] { return JTEditor::instance()->form() && JTEditor::instance()->form()->isVisible(); }, 30000);
        if (ASVideoEditorForm* form = JTEditor::instance()->form()) {
            form->move(centred(form).topLeft());
            settle(600);
            // The picture is held at a fixed place before the edits are applied.
            form->playerPause();
            form->playerControl()->seek(1000000);
            ASVideoSettingCrop* crop = form->context()->cropItem();
            form->effectItem()->slider(ASEffectViewItem::Brightness)->setValue(25);
            form->effectItem()->slider(ASEffectViewItem::Saturation)->setValue(180);
            form->waterMarkItem()->applyText(QStringLiteral("Quenra"));
            form->cropItem()->ratioBox()->setCurrentIndex(1);
            // The crop frame is three quarters of the source wide, offset by an eighth. For
            // example, a sizeWidth of 640 gives a frame 480 wide starting at 80.
            crop->setFrameWidth(crop->sizeWidth() * 3 / 4);
            crop->setFrameLeft(crop->sizeWidth() / 8);
            crop->setFrameTop(crop->sizeHeight() / 8);
            crop->setEnableCrop(true);
            // Reloaded so the crop tab shows the new frame.
            form->cropItem()->reload();
            const char* names[] = {"trim", "crop", "rotate", "watermark", "effects", "subtitle", "volume"};
            // Tabs are named by position from names, so the names must follow the form's tab
            // order. At most seven tabs are shot.
            for (int i = 0; i < form->tabWidget()->count() && i < 7; ++i) {
                form->setSelectItemWith(i);
                settle(500);
                shoot(form, QStringLiteral("editor-%1.png").arg(QLatin1String(names[i])));
            }
            form->setSelectItemWith(1);
            form->setLanguage(QStringLiteral("Deutsch"));
            shoot(form, QStringLiteral("editor-german.png"));
            // Switched back to English before closing.
            form->setLanguage(QStringLiteral("English"));
            form->close();
        }
    }

    // The clips already are what the default preset asks for and would be
    // copied in a blink; encoded, they show the states of a conversion.
    for (JTConvertItemWidget* item : list->items()) {
        // Set on every card that has a format description.
        if (item->media() && item->media()->formatDescription())
            item->media()->formatDescription()->setReencodeAlways(true);
    }
    // The second card is selected before the conversion starts.
    list->grid()->clickItem(1, Qt::NoModifier);
    list->startConvert();
    JTConvertItemWidget* a = itemNamed(list, QStringLiteral("Holiday"));
    JTConvertItemWidget* b = itemNamed(list, QStringLiteral("Concert"));
    // Waits up to four minutes until both long clips' bars pass their thresholds. The predicate
    // also guards against either card being missing.
    waitUntil([a, b] { return a && b && a->progressBar()->value() > 0.2 && b->progressBar()->value() > 0.1; },
              240000);
    if (b)
        list->queue()->pause(b->media());
    settle(800);
    shoot(&window, QStringLiteral("converter-states.png"));

    // A card's right-click menu while it converts.
    if (a) {
        QMenu* menu = a->makeContextMenu();
        // The menu pops up at a fixed point on the card. The whole screen area is shot, so the
        // popup is included, and the menu is deleted here because makeContextMenu hands it over.
        menu->popup(a->mapToGlobal(QPoint(300, 60)));
        shootScreen(&window, QStringLiteral("converter-context-menu.png"));
        menu->close();
        delete menu;
    }

    // The picker with a category open, and the advanced settings of a preset.
    JTFormat* picker = JTFormat::instance();
    const QList<int> category{1};
    // The picker is opened on category 1 with a callback that ignores the choice, shot, and
    // closed.
    picker->show(category, nullptr, QRect(), [](const QList<int>&, int, ASFormatDescription*) {});
    picker->move(centred(picker).topLeft());
    settle();
    shoot(picker, QStringLiteral("picker.png"));
    picker->close();

    // With an item's source, as the item's format button opens it: the bit
    // rates that item will get show under the groups.
    if (ASFormatDescription* preset = picker->findFormat({0}, 0)) {
        // The preset's details are shown with the Holiday clip's media, when there is one.
        JTFormatDetail::instance()->show(preset, [](ASFormatDescription*) {}, a ? a->media() : nullptr);
        JTFormatDetail::instance()->move(centred(JTFormatDetail::instance()).topLeft());
        shoot(JTFormatDetail::instance(), QStringLiteral("advanced-settings.png"));
        JTFormatDetail::instance()->close();
    }

    // A folder added whole: its files listed, their outputs mirroring it.
    {
        // Builds a tree of four copied clips in three folders, then opens it in a second window
        // and waits for exactly four media.
        const QString holiday = g_media + QStringLiteral("/Holiday 2023");
        QDir().mkpath(holiday + QStringLiteral("/Beach"));
        QDir().mkpath(holiday + QStringLiteral("/Mountains/Day 2"));
        QFile::copy(quick, holiday + QStringLiteral("/Beach/Sunset over the bay.mp4"));
        QFile::copy(quick, holiday + QStringLiteral("/Beach/Kids in the waves.mp4"));
        QFile::copy(waiting, holiday + QStringLiteral("/Mountains/Day 2/Summit.mov"));
        QFile::copy(quick, holiday + QStringLiteral("/Arrival.mp4"));
        MainWindow folderWindow;
        folderWindow.move(centred(&folderWindow).topLeft());
        folderWindow.show();
        JTConvertWidget* folderList = folderWindow.converterPage();
        folderWindow.openPaths({holiday});
        waitUntil([folderList] { return !folderList->isLoading() && folderList->medias().size() == 4; }, 60000);
        if (JTConvertItemWidget* summit = itemNamed(folderList, QStringLiteral("Summit"))) {
            // Placed where the whole path fits inside the window.
            QToolTip::showText(folderWindow.mapToGlobal(QPoint(40, 320)), summit->toolTip(), summit);
            shootScreen(&folderWindow, QStringLiteral("converter-folder.png"));
            QToolTip::hideText();
        }
    }

    JTAbout about(&window);
    about.show();
    // yt-dlp tells its version from a process of its own.
    settle(2500);
    shoot(&about, QStringLiteral("about.png"));
    about.close();

    // The DVD and download pages are shot empty, then the first page is shown again.
    window.showPage(1);
    shoot(&window, QStringLiteral("dvd-rip-empty.png"));
    window.showPage(2);
    shoot(&window, QStringLiteral("download-empty.png"));
    window.showPage(0);

    // The DVD-rip page: the loading dialog halfway, then the titles.
    const QString dvd = makeDvd(scratch);
    JTLoadDVDPrgDlg* loading = JTLoadDVDPrgDlg::instance();
    bool dialogShot = false;
    // Only the first report at or past 0.55 grabs the dialog. dialogShot keeps later reports from
    // overwriting it.
    QObject::connect(loading, qOverload<float, QString>(&JTLoadDVDPrgDlg::loadProgress), loading,
                     [&](float percent, QString) {
                         if (dialogShot || percent < 0.55f)
                             return;
                         dialogShot = true;
                         loading->grab().save(g_out + QStringLiteral("/dvd-loading.png"));
                         std::printf("wrote %s/dvd-loading.png\n", qPrintable(g_out));
                     });
    window.addDVDSlot(dvd);
    waitUntil([&window] { return !window.ripPage()->isLoading(); }, 120000);
    if (!window.ripPage()->items().isEmpty()) {
        // value(1) is null when there is a single title, so unchecking is skipped then.
        JTConvertItemWidget* second = window.ripPage()->items().value(1);
        if (second)
            second->findChild<QCheckBox*>(QStringLiteral("enableCheckBox"))->setChecked(false);
        window.ripPage()->grid()->clickItem(0, Qt::NoModifier);
    }
    shoot(&window, QStringLiteral("dvd-rip-titles.png"));

    // The download page: one done, one downloading, one address loading.
    const QString site = scratch + QStringLiteral("/site");
    QDir().mkpath(site);
    // The ../site/ prefix puts these files in the site folder rather than the media folder.
    makeMedia(QStringLiteral("../site/clip.mp4"), videoArgs(QStringLiteral("testsrc2"), 8, QStringLiteral("640x360")));
    makeMedia(QStringLiteral("../site/thumb.jpg"),
              {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
               QStringLiteral("testsrc2=size=320x180"), QStringLiteral("-frames:v"), QStringLiteral("1")});
    // The server runs until main returns, when the QProcess is destroyed and ends it.
    QProcess server;
    const int port = serve(server, site);
    // Every download shot is skipped when no port was read.
    if (port > 0) {
        writePage(site, QStringLiteral("harbour.html"), QStringLiteral("Harbour at dawn"), port);
        writePage(site, QStringLiteral("lecture.html"),
                  QStringLiteral("Evening lecture on bridges and the people who build them, part one"), port);
        writePage(site, QStringLiteral("choir.html"), QStringLiteral("School choir"), port);
        JTUtility::setDownloadPath(home + QStringLiteral("/Videos/Downloads"));
        window.showPage(2);
        JTDownloadWidget* downloads = window.downloadPage();
        const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(port);
        // The first address is loaded and downloaded in full, so its card shows as done.
        downloads->addURL(base + QStringLiteral("harbour.html"));
        waitUntil([downloads] { return !downloads->isLoading(); }, 120000);
        downloads->on_downloadButton_clicked();
        waitUntil([downloads] { return !downloads->isDownloading(); }, 120000);
        downloads->addURL(base + QStringLiteral("lecture.html"));
        waitUntil([downloads] { return !downloads->isLoading(); }, 120000);
        // A running download, held still for the picture.
        if (auto* item = static_cast<JTDownloadItemWidget*>(downloads->grid()->item(1))) {
            if (item->resource()) {
                item->resource()->setState(ASDownloaderStateDownloading);
                item->showDownloading();
                item->setProgress(42, QStringLiteral("1.20MiB/s"));
            }
        }
        downloads->addURL(base + QStringLiteral("choir.html"));
        // The third address is shot before its loading is waited for, and afterwards the second
        // card is set back to its loaded state.
        shoot(&window, QStringLiteral("download-states.png"));
        waitUntil([downloads] { return !downloads->isLoading(); }, 120000);
        if (auto* item = static_cast<JTDownloadItemWidget*>(downloads->grid()->item(1))) {
            if (item->resource())
                item->resource()->setState(ASDownloaderStateInfoLoaded);
        }
    }
    window.showPage(0);

    // The player with its bar shown.
    JTPlayer* player = JTPlayer::instance();
    player->playFile(longA);
    player->move(centred(player).topLeft());
    // Waits up to 20 s for playback to pass 3 * 1000000 ticks, then pauses.
    waitUntil([player] { return player->controller()->position() > 3 * 1000000LL; }, 20000);
    player->pause();
    QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
    // A synthetic enter event runs enterEvent, which places and shows the bar for the shot.
    QApplication::sendEvent(player, &enter);
    shoot(player, QStringLiteral("player.png"));
    // Closing stops the player and lets go of the file.
    player->close();

    // A merge in progress, in a second window so the first keeps its items.
    MainWindow merging;
    merging.move(centred(&merging).topLeft());
    merging.show();
    JTConvertWidget* mergeList = merging.converterPage();
    merging.addVideoSlot({quick, waiting, longB});
    waitUntil([mergeList] { return !mergeList->isLoading(); }, 60000);
    // The merge switch is found by object name and turned on before converting. The tour waits
    // until the merge panel's bar reaches 20.
    mergeList->findChild<QCheckBox*>(QStringLiteral("mergeButton"))->setChecked(true);
    mergeList->startConvert();
    waitUntil([mergeList] { return mergeList->mergePanel()->progressBar()->value() >= 20; }, 240000);
    shoot(&merging, QStringLiteral("merge.png"));
    // Returns 0 even when some pictures failed; failures are only printed.
    return 0;
}
