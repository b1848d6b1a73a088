#pragma once

#include <QStringList>
#include <QWidget>

class JTConvertWidget;
class JTDownloadWidget;
class QAbstractButton;
class QAction;
class QMenu;
class QShortcut;

namespace Ui {
class JTMainWindow;
}

// The frameless main window: a dark title bar with the three workspace tabs
// (converter, DVD rip, download), the menu, minimise and close, and the
// pages below it. GUI thread only.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 1136;
    static constexpr int kDesignHeight = 729;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The window height for a screen of that height: 80 pixels less at
    // 1000 pixels and below.
    static int fittedHeight(int screenHeight, int height);
    // The quit question for what runs, or empty when the window may close at once.
    static QString quitQuestion(bool converting, bool downloading);
    // "Video Files (*.mp4 *.mkv ...)" from the engine's extension lists.
    static QString openFilter();
    // The body of the notification when a list is done: "3 files converted."
    static QString finishedText(int converted, int failed);

    JTConvertWidget* converterPage() const { return m_converter; }
    JTConvertWidget* ripPage() const { return m_ripper; }
    JTDownloadWidget* downloadPage() const { return m_download; }
    int currentPage() const;
    // The main menu (owned by the window), built on first use.
    QMenu* mainMenu();
    // Shows page 0, 1 or 2 with its tab highlighted.
    void showPage(int index);
    // Paths from the command line: DVDs go to the DVD-rip page, the rest to
    // the converter page.
    void openPaths(const QStringList& paths);
    // Shown, not minimised, and in front of the other windows.
    void bringToFront();
    // The size and place the window had when it last closed; false when
    // none is stored (the caller centres it then).
    bool restoreStoredGeometry();
    // Maximised from normal and back, as a double click on the title bar does.
    void toggleMaximized();

public slots:
    void closeApp();
    void addVideoSlot(const QStringList& fileNames);
    void addDVDSlot(const QString& fileName);

private slots:
    void on_tabButtonJT_clicked();
    void on_tabButtonDR_clicked();
    void on_tabButtonVD_clicked();
    void on_minimizeButton_clicked();
    void on_menuButton_clicked();
    void on_actionAdd_Files_triggered();
    void on_actionAdd_DVD_triggered();
    // Every media file below a folder the user picks.
    void addFolderTriggered();
    void on_actionAdd_DVD_Dir_triggered();
    void on_actionShow_Screenshot_Finder_triggered();
    void on_actionSet_Screenshot_Path_triggered();
    void on_shortCut_delete_activated();
    void on_actionUser_Guide_triggered();
    void on_actionProduct_FAQ_triggered();
    void on_actionFeedback_and_Support_triggered();
    void on_actionShow_Log_Finder_triggered();
    void on_actionCheck_for_Updates_triggered();
    void on_actionProduct_About_triggered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing by the window system (Alt+F4, the taskbar) asks as closeApp does.
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Tells the desktop that `page`'s list is done.
    static void announceFinished(JTConvertWidget* page);
    // Where file dialogs start: the folder last chosen from, else Videos.
    static QString dialogFolder();
    static void noteDialogFolder(const QString& chosen);

    Ui::JTMainWindow* ui;
    JTConvertWidget* m_converter;
    JTConvertWidget* m_ripper;
    JTDownloadWidget* m_download;
    QMenu* m_menu = nullptr;
    QAction* m_addFolder = nullptr;
    QShortcut* m_deleteShortcut;
    bool m_quitConfirmed = false;
    // Where a press on the window began, for dragging it by its empty parts.
    QPoint m_pressAt;
    bool m_dragArmed = false;
};
