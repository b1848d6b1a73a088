/*
 * Builds the main window from its form and three pages: two converter widgets (one in rip mode)
 * and a download widget, each filling a page of the stacked widget. showPage() is the one place
 * that switches pages and moves the tab highlight. Each way of adding (dialogs, command line, a
 * page's empty hint) ends in addVideoSlot() or addDVDSlot(), which pick the page first. Quitting
 * goes through closeApp(), which asks when work runs, then sets m_quitConfirmed so that
 * closeEvent() lets the close through and saves the geometry. The mouse handlers drag the window
 * by its empty parts and toggle maximise on a title bar double click.
 */
#include "MainWindow.h"

#include "ui_MainWindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>

#include "ASPlatform.h"
#include "ASSupportedFormats.h"
#include "JTAbout.h"
#include "JTConfirm.h"
#include "JTConversionQueue.h"
#include "JTConvertWidget.h"
#include "JTDVDPath.h"
#include "JTDesktopNotifier.h"
#include "JTDownloadWidget.h"
#include "JTIconMgr.h"
#include "JTLinks.h"
#include "JTMedia.h"
#include "JTPlatformWords.h"
#include "JTUpdateCheck.h"
#include "JTUtility.h"
#include "JTWindowEdges.h"

namespace {
// A margin-free, gap-free layout, so the one widget added fills the page edge to edge.
QVBoxLayout* pageLayout(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}
} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::JTMainWindow)
    , m_deleteShortcut(nullptr)
{
    // Made before the form so that its slot is bound by name with the rest.
    m_deleteShortcut = new QShortcut(QKeySequence::Delete, this);
    // The name must read shortCut_delete for on_shortCut_delete_activated to be bound to it.
    m_deleteShortcut->setObjectName(QStringLiteral("shortCut_delete"));
    ui->setupUi(this);
    // Drops the system frame; the title bar, JTWindowEdges and the mouse handlers below take over
    // moving and resizing.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // The page background by palette: a style sheet here would cascade into
    // every card of the lists and make adding long lists slow.
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(240, 241, 243));
    setPalette(background);
    setAutoFillBackground(true);
    ui->titleLabel->setText(QLatin1String(JTUtility::kProductName));
    ui->lblIconImg->setPixmap(JTIconMgr::instance().appIcon().pixmap(ui->lblIconImg->size()));
    connect(ui->closeAppButton, &QAbstractButton::clicked, this, &MainWindow::closeApp);

    m_converter = new JTConvertWidget(this);
    m_converter->setBackgroundImage(QStringLiteral(":/assert/vcBackground.png"));
    pageLayout(ui->pageJT)->addWidget(m_converter);
    connect(m_converter, &JTConvertWidget::addVideoSignal, this, &MainWindow::addVideoSlot);
    connect(m_converter, &JTConvertWidget::addDVDSignal, this, &MainWindow::addDVDSlot);

    m_ripper = new JTConvertWidget(this);
    m_ripper->setBackgroundImage(QStringLiteral(":/assert/drBackground.png"));
    m_ripper->setRipMode(true);
    m_ripper->setGlobalFormat(nullptr);
    pageLayout(ui->pageDR)->addWidget(m_ripper);
    connect(m_ripper, &JTConvertWidget::addVideoSignal, this, &MainWindow::addVideoSlot);
    connect(m_ripper, &JTConvertWidget::addDVDSignal, this, &MainWindow::addDVDSlot);

    m_download = new JTDownloadWidget(this);
    m_download->setBackgroundImage(QStringLiteral(":/assert/dvBackground.png"));
    pageLayout(ui->pageVD)->addWidget(m_download);

    // Each convert page's queue reports allFinished on its own, so a notification counts only that
    // page's media.
    for (JTConvertWidget* page : {m_converter, m_ripper})
        connect(page->queue(), &JTConversionQueue::allFinished, this, [page]() { announceFinished(page); });
    // A click on an empty page's hint opens what the hint asks for.
    connect(m_converter, &JTConvertWidget::addRequested, this, &MainWindow::on_actionAdd_Files_triggered);
    connect(m_ripper, &JTConvertWidget::addRequested, this, &MainWindow::on_actionAdd_DVD_triggered);
    ui->actionShow_Screenshot_Finder->setText(JTPlatformWords::showScreenshots());
    ui->actionShow_Log_Finder->setText(JTPlatformWords::showLog());
    m_addFolder = new QAction(tr("Add Folder"), this);
    // Made after setupUi(), so no name-based binding reaches it; the slot is connected by hand.
    m_addFolder->setObjectName(QStringLiteral("actionAdd_Folder"));
    connect(m_addFolder, &QAction::triggered, this, &MainWindow::addFolderTriggered);
    // Ctrl+O, shown beside the menu entry too.
    ui->actionAdd_Files->setShortcut(QKeySequence::Open);
    ui->actionAdd_Files->setShortcutContext(Qt::WindowShortcut);
    // A window-context shortcut only fires for an action added to a widget in the window; adding
    // it here makes Ctrl+O work before the menu is ever built.
    addAction(ui->actionAdd_Files);
    // Owned by this window as its QObject parent, so no pointer is kept.
    new JTWindowEdges(this);

    setWindowTitle(QLatin1String(JTUtility::kProductName));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(width(), fittedHeight(screen->geometry().height(), height()));

    // The window filters its own events: eventFilter() turns a Delete key press delivered to the
    // window into the same removal the shortcut does.
    installEventFilter(this);

    // Starts on the converter page; showPage() also sets the tab highlight.
    showPage(0);
}

MainWindow::~MainWindow() { delete ui; }

QString MainWindow::finishedText(int converted, int failed)
{
    // Example: 3 converted and 0 failed gives "3 files converted."; 3 and 1 gives "3 converted, 1
    // failed.", with no singular form once any failed.
    if (failed == 0)
        return converted == 1 ? tr("1 file converted.") : tr("%1 files converted.").arg(converted);
    return tr("%1 converted, %2 failed.").arg(converted).arg(failed);
}

void MainWindow::announceFinished(JTConvertWidget* page)
{
    int converted = 0;
    int failed = 0;
    // Counts across the page's whole list, so media neither completed nor failed fall in neither
    // total.
    for (JTMedia* media : page->medias()) {
        converted += media->state() == JTMediaStateCompleted;
        failed += media->state() == JTMediaStateFailed;
    }
    JTDesktopNotifier::notify(tr("Conversions finished"), finishedText(converted, failed));
}

// Example: with a height of 729, a screen 900 pixels tall gives 649; a screen 1080 tall keeps 729.
int MainWindow::fittedHeight(int screenHeight, int height) { return screenHeight <= 1000 ? height - 80 : height; }

QString MainWindow::quitQuestion(bool converting, bool downloading)
{
    if (converting && downloading)
        return tr("The media files are being converted and downloaded, are you sure you want to quit now?");
    if (downloading)
        return tr("The media file is being downloaded, are you sure you want to quit now?");
    if (converting)
        return tr("The media file is being converted, are you sure you want to quit now?");
    return QString();
}

QString MainWindow::openFilter()
{
    // The first video extension opens the group so each later one is prefixed by a space; both
    // lists end at a null entry, and the video list must hold at least one. Example: video {"mp4",
    // "mkv"} and audio {"mp3"} give "Video Files (*.mp4 *.mkv *.mp3)".
    QString filter = QStringLiteral("Video Files (*.") + QLatin1String(gASSupportVideoFormat[0]);
    for (int i = 1; gASSupportVideoFormat[i]; ++i)
        filter += QStringLiteral(" *.%1").arg(QLatin1String(gASSupportVideoFormat[i]));
    for (int i = 0; gASSupportAudioFormat[i]; ++i)
        filter += QStringLiteral(" *.%1").arg(QLatin1String(gASSupportAudioFormat[i]));
    return filter + QLatin1Char(')');
}

int MainWindow::currentPage() const { return ui->stackedWidget->currentIndex(); }

void MainWindow::showPage(int index)
{
    // A finished merge's result gives way to the list on any page switch.
    m_converter->returnToList();
    m_ripper->returnToList();
    // index must be 0, 1 or 2: it indexes this three-tab array directly.
    QAbstractButton* tabs[] = {ui->tabButtonJT, ui->tabButtonDR, ui->tabButtonVD};
    ui->stackedWidget->setCurrentIndex(index);
    ui->titlebarWidget->setHighlighted(tabs[index]);
}

void MainWindow::openPaths(const QStringList& paths)
{
    QStringList files;
    QString dvd;
    // Only the first DVD path is used; any further DVD paths are ignored.
    for (const QString& path : paths) {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        if (JTDVDPath::isDVDPath(absolute)) {
            if (dvd.isEmpty())
                dvd = absolute;
        } else {
            files << absolute;
        }
    }
    // Files go first, so when both kinds come the rip page is left shown, since addDVDSlot()
    // switches last.
    if (!files.isEmpty())
        addVideoSlot(files);
    if (!dvd.isEmpty())
        addDVDSlot(dvd);
}

void MainWindow::bringToFront()
{
    // A minimised window is restored first; raise() and activateWindow() then bring it forward and
    // give it focus.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void MainWindow::closeApp()
{
    // A paused conversion is as much under way as a running one: quitting
    // deletes its partial file too.
    const bool converting = m_converter->isConverting() || m_ripper->isConverting() || m_converter->isPaused()
        || m_ripper->isPaused();
    const bool downloading = m_download->isDownloading();
    const QString question = quitQuestion(converting, downloading);
    // When both run, the title and the keep button speak of converting while the question covers
    // both.
    if (!question.isEmpty()
        && !JTConfirm::ask(this, converting ? tr("Stop converting and quit?") : tr("Stop downloading and quit?"),
                           question, tr("Stop and Quit"),
                           converting ? tr("Keep Converting") : tr("Keep Downloading")))
        return;
    // Set before close() so closeEvent() lets this close through instead of asking again.
    m_quitConfirmed = true;
    // The conversions still running are given up, their files deleted; the
    // window closes at once and their threads wind down on their own.
    m_converter->queue()->abandonAll();
    m_ripper->queue()->abandonAll();
    close();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_quitConfirmed) {
        // The window stays open while closeApp() asks; on agreement it calls close() again with
        // the flag set.
        event->ignore();
        closeApp();
        return;
    }
    // Stored only on a confirmed close; restoreStoredGeometry() reads this key at the next start.
    JTUtility::settings().setValue(QStringLiteral("mainwindow-geometry"), saveGeometry());
    JTUtility::settings().sync();
    QWidget::closeEvent(event);
}

void MainWindow::addVideoSlot(const QStringList& fileNames)
{
    showPage(0);
    m_converter->addVideos(fileNames);
}

void MainWindow::addDVDSlot(const QString& fileName)
{
    showPage(1);
    m_ripper->addDVD(fileName);
}

void MainWindow::on_tabButtonJT_clicked() { showPage(0); }

void MainWindow::on_tabButtonDR_clicked() { showPage(1); }

void MainWindow::on_tabButtonVD_clicked() { showPage(2); }

void MainWindow::on_minimizeButton_clicked() { showMinimized(); }

QMenu* MainWindow::mainMenu()
{
    // Built once and reused, so every popup shows the same actions.
    if (m_menu)
        return m_menu;
    m_menu = new QMenu(this);
    m_menu->addAction(ui->actionAdd_Files);
    m_menu->addAction(m_addFolder);
    m_menu->addAction(ui->actionAdd_DVD);
    m_menu->addAction(ui->actionAdd_DVD_Dir);
    m_menu->addAction(ui->actionShow_Screenshot_Finder);
    m_menu->addAction(ui->actionSet_Screenshot_Path);
    m_menu->addSeparator();
    m_menu->addAction(ui->actionUser_Guide);
    m_menu->addAction(ui->actionProduct_FAQ);
    m_menu->addAction(ui->actionFeedback_and_Support);
    m_menu->addAction(ui->actionShow_Log_Finder);
    m_menu->addAction(ui->actionCheck_for_Updates);
    m_menu->addAction(ui->actionProduct_About);
    return m_menu;
}

// Opens at a fixed point in window coordinates, mapped to the screen.
void MainWindow::on_menuButton_clicked() { mainMenu()->popup(mapToGlobal(QPoint(1036, 50))); }

QString MainWindow::dialogFolder()
{
    const QString last = JTUtility::settings().value(QStringLiteral("videoconvert-lastopenfolder")).toString();
    // A stored folder that no longer exists falls back to the Videos location.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
}

void MainWindow::noteDialogFolder(const QString& chosen)
{
    const QFileInfo info(chosen);
    // A file records its folder, a folder records itself; the folder dialogs pass the chosen
    // folder's parent, so the next dialog opens beside it.
    JTUtility::settings().setValue(QStringLiteral("videoconvert-lastopenfolder"),
                                   info.isDir() ? info.absoluteFilePath() : info.absolutePath());
    JTUtility::settings().sync();
}

void MainWindow::on_actionAdd_Files_triggered()
{
    const QStringList files = QFileDialog::getOpenFileNames(this, tr("Open File"), dialogFolder(), openFilter());
    if (files.isEmpty())
        return;
    // Only the first file's folder is remembered, as all come from one dialog.
    noteDialogFolder(files.first());
    // A disc image among them goes to the DVD-rip page.
    openPaths(files);
}

void MainWindow::addFolderTriggered()
{
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Add Folder"), dialogFolder(),
                                                             QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    noteDialogFolder(QFileInfo(folder).absolutePath());
    openPaths({folder});
}

void MainWindow::on_actionAdd_DVD_triggered()
{
#ifdef _WIN32
    const QString filter = tr("DVD File (*.iso)");
#else
    // A disc in the drive is read through its device.
    const QString filter = tr("DVD File (*.iso)") + QStringLiteral(";;") + tr("Disc drive (sr* cdrom dvd*)");
#endif
    const QString file = QFileDialog::getOpenFileName(this, tr("Open File"), dialogFolder(), filter);
    if (file.isEmpty())
        return;
    noteDialogFolder(file);
    addDVDSlot(file);
}

void MainWindow::on_actionAdd_DVD_Dir_triggered()
{
    const QString folder
        = QFileDialog::getExistingDirectory(this, tr("Open DVD Folder"), dialogFolder(), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    noteDialogFolder(QFileInfo(folder).absolutePath());
    addDVDSlot(folder);
}

void MainWindow::on_actionShow_Screenshot_Finder_triggered()
{
    const QString folder = JTUtility::screenshotPath();
    // Made on demand so the file manager has a folder to open.
    QDir().mkpath(folder);
    ASPlatform::showInFileManager(folder);
}

void MainWindow::on_actionSet_Screenshot_Path_triggered()
{
    const QString folder
        = QFileDialog::getExistingDirectory(this, tr("Select Download Save Path"), JTUtility::screenshotPath(),
                                            QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (!folder.isEmpty())
        JTUtility::setScreenshotPath(folder);
}

void MainWindow::on_shortCut_delete_activated()
{
    // Every index past 1 takes the default branch, the download page.
    switch (currentPage()) {
    case 0:
        m_converter->removeSelected();
        break;
    case 1:
        m_ripper->removeSelected();
        break;
    default:
        m_download->removeSelected();
        break;
    }
}

void MainWindow::on_actionUser_Guide_triggered() { QDesktopServices::openUrl(QUrl(JTLinks::kUserGuide)); }

void MainWindow::on_actionProduct_FAQ_triggered() { QDesktopServices::openUrl(QUrl(JTLinks::kProductFAQ)); }

void MainWindow::on_actionFeedback_and_Support_triggered() { QDesktopServices::openUrl(QUrl(JTLinks::kSupport)); }

void MainWindow::on_actionShow_Log_Finder_triggered()
{
    std::fputs("flush log buffer.\n", stderr);
    std::fflush(stderr);
    ASPlatform::showInFileManager(JTUtility::logPath());
}

void MainWindow::on_actionCheck_for_Updates_triggered()
{
    // A new check per click, parented to the window and deleted after its answer is shown, so
    // repeated clicks run side by side.
    auto* check = new JTUpdateCheck(this);
    connect(check, &JTUpdateCheck::finished, this,
            [this, check](bool ok, bool newer, const QString& latest, const QString& message) {
                check->deleteLater();
                if (!ok)
                    QMessageBox::information(this, tr("Information"), message);
                else if (newer)
                    QMessageBox::information(this, tr("Information"),
                                             tr("Version %1 is available at %2").arg(latest, JTLinks::kProductPage));
                else
                    QMessageBox::information(this, tr("Information"), tr("You have the latest version."));
            });
    check->start();
}

void MainWindow::on_actionProduct_About_triggered()
{
    auto* about = new JTAbout(this);
    // Freed when closed, so each About click makes and frees its own dialog.
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true stops the key press here once it has removed the selection.
    if (watched == this && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        on_shortCut_delete_activated();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The frameless window moves when its empty parts (the title bar among
// them) are dragged; the move starts once the mouse has really moved, so
// that a double click still reaches the window.
void MainWindow::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // Armed only for a left press; the press point is kept in window coordinates for the distance
    // test.
    m_dragArmed = event->button() == Qt::LeftButton;
    m_pressAt = event->position().toPoint();
}

void MainWindow::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (!m_dragArmed || !(event->buttons() & Qt::LeftButton))
        return;
    // Under the drag distance the press may still be a click or half a double click; e.g. moving 2
    // pixels with a drag distance of 10 does nothing.
    if ((event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // Disarmed so one press starts at most one system move.
    m_dragArmed = false;
    if (QWindow* window = windowHandle())
        window->startSystemMove();
}

void MainWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    // Disarms the drag so the second press of a double click cannot start a move.
    m_dragArmed = false;
    // Only the title bar's rectangle toggles; a double click on other empty parts does nothing
    // more.
    if (event->button() == Qt::LeftButton && ui->titlebarWidget->geometry().contains(event->position().toPoint()))
        toggleMaximized();
}

void MainWindow::toggleMaximized()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

bool MainWindow::restoreStoredGeometry()
{
    const QByteArray stored = JTUtility::settings().value(QStringLiteral("mainwindow-geometry")).toByteArray();
    // Nothing stored returns false without calling restoreGeometry(); a stored value returns
    // whatever restoreGeometry() reports.
    return !stored.isEmpty() && restoreGeometry(stored);
}
