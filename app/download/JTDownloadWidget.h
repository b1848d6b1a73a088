#pragma once

#include <QList>
#include <QWidget>

#include "ASDownloaderGlobal.h"

class JTDownloadItemWidget;
class JTDownloadResource;
class JTDownloadURL;
class JTGridWidget;
class Lintrow;

namespace Ui {
class JTDownloadWidgetUI;
}

// The download page: an address bar, a grid with one card per address, the
// download folder and the Download button. Each address gets its own
// downloader (Lintrow); their signals arrive queued on the GUI thread.
// One address loads its information at a time. GUI thread only.
class JTDownloadWidget : public QWidget {
    Q_OBJECT
public:
    explicit JTDownloadWidget(QWidget* parent = nullptr);
    // Stops running downloads; their partial files are removed.
    ~JTDownloadWidget() override;

    void setBackgroundImage(const QString& path);
    // Removes the selected cards and their addresses, except those whose
    // information loads or whose download runs (then says so).
    void removeSelected();
    // Some entry is downloading or waiting its turn.
    bool isDownloading() const;
    bool isLoading() const { return m_loading; }
    // Adds an address as the bar's Add button does.
    void addURL(const QString& url);

    JTGridWidget* grid() const { return m_grid; }
    const QList<JTDownloadURL*>& urls() const { return m_urls; }
    // Borrowed, for tests and the screenshot tour.
    Ui::JTDownloadWidgetUI* form() const { return ui; }

public slots:
    void loadCompletedSlot(Lintrow* downloader);
    void downloaderStartSlot(Lintrow* downloader);
    void downloaderProgressSlot(Lintrow* downloader, double progress, int index, QString info);
    void downloaderCompleteSlot(Lintrow* downloader, ASDownloaderState state);
    // One entry of a download pass begins and ends.
    void entryStartSlot(Lintrow* downloader, int index);
    void entryCompleteSlot(Lintrow* downloader, int index, ASDownloaderState state);
    void downloaderStateChangedSlot();
    void on_addButton_clicked();
    void on_downloadButton_clicked();
    void on_selectPath_clicked();
    void on_showPath_clicked();
    void on_urlBar_returnPressed();

private:
    void refreshButtons();
    void showDownloadPath();
    // A new card in the grid, wired to refresh the buttons.
    JTDownloadItemWidget* addCard();
    void startEntries(JTDownloadURL* address, const QList<JTDownloadResource*>& entries, const QString& folder);
    JTDownloadItemWidget* itemFor(const Lintrow* downloader, int index) const;
    JTDownloadURL* urlFor(const Lintrow* downloader) const;

    Ui::JTDownloadWidgetUI* ui;
    JTGridWidget* m_grid;
    QList<JTDownloadURL*> m_urls;
    bool m_loading = false;
};
