#pragma once

#include "JTGridItem.h"

class JTCircleProgressBar;
class JTDownloadResource;

namespace Ui {
class JTDownloadItemWidgetUI;
}

// One card of the download list: an entry's thumbnail, title, format choice
// and texts, a check box, and a ring for the download's progress and state.
// Clicking the ring stops a download, restarts a stopped or failed one, or
// shows a finished file. GUI thread only.
class JTDownloadItemWidget : public JTGridItem {
    Q_OBJECT
public:
    explicit JTDownloadItemWidget(QWidget* parent = nullptr);
    ~JTDownloadItemWidget() override;

    // The look while the address's information loads.
    void setLoading(const QString& url);
    // Borrowed; null for a card still loading.
    void setResource(JTDownloadResource* resource);
    JTDownloadResource* resource() const { return m_resource; }
    void updateUI();
    // The look of a download that has just started (or, for a playlist entry
    // not reached yet, of one waiting its turn).
    void showDownloading();
    // progress in percent; info the speed text.
    void setProgress(double percent, const QString& info);

    // Borrowed, for tests and the screenshot tour.
    JTCircleProgressBar* progressBar() const { return m_progress; }
    Ui::JTDownloadItemWidgetUI* form() const { return ui; }

signals:
    void downloadStarted();
    void downloadPaused();
    void downloadResumed();
    void downloadStopped();
    void downloadCompleted();
    void downloadStateChanged();

public slots:
    void progressClicked();
    void on_playButton_clicked();
    void on_formatComboBox_activated(int index);
    void on_checkStateChanged(int value);

private:
    void setElided(class QLabel* label, const QString& text);
    void restart();
    void showWaiting();
    void setControlsEnabled(bool enabled);

    Ui::JTDownloadItemWidgetUI* ui;
    JTCircleProgressBar* m_progress;
    JTDownloadResource* m_resource = nullptr;
};
