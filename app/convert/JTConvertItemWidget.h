#pragma once

#include <atomic>

#include "ASTranscodingTaskDelegate.h"
#include "JTGridItem.h"
#include "JTProgressThinner.h"

class ASFormatDescription;
class ASTranscodingDestination;
class ASTranscodingTask;
class JTCircleProgressBar;
class JTDVDTitle;
class JTMedia;

namespace Ui {
class JTConvertItemWidgetUI;
}

// One card of the conversion list: a media item's texts and thumbnail, its
// preset, and the engine task that converts it. The task's callbacks arrive
// on the task's thread and reach the widget only through queued signals.
class JTConvertItemWidget : public JTGridItem, private ASTranscodingTaskDelegate {
    Q_OBJECT
public:
    explicit JTConvertItemWidget(QWidget* parent = nullptr);
    // Stops a conversion that still runs (see abortConversion) and releases
    // the media.
    ~JTConvertItemWidget() override;

    // The card's look while its file is being opened.
    void setLoading(const QString& path);
    bool isLoading() const { return m_loading; }
    // Takes over the caller's reference to `media`.
    void setMedia(JTMedia* media);
    // Borrowed; null while loading.
    JTMedia* media() const { return m_media; }

    void startConvert();
    void pause();
    void resume();
    void markWaiting();
    void updateUI();
    void setControlsLocked(bool locked);
    void updateFormatIcon();
    void setSelected(bool selected) override;
    // Stops the task, waits for its thread, removes the unfinished output and
    // releases task and destination. Nothing without a task.
    void abortConversion();
    bool hasTask() const { return m_task != nullptr; }
    // Borrowed; for tests and the list.
    JTCircleProgressBar* progressBar() const { return m_progress; }
    // Borrowed form, for tests and the screenshot tour.
    Ui::JTConvertItemWidgetUI* form() const { return ui; }

signals:
    void convertStarted();
    void convertPaused();
    void convertResumed();
    void convertStopped();
    void convertCompleted();
    void updateUISignal(bool complete);
    void updateProgressSignal(double value);

public slots:
    void updateUIOnMainThread(bool complete);
    void updateProgressOnMainThread(double value);
    void progressClicked();

private slots:
    void on_playButton_clicked();
    void on_editButton_clicked();
    void on_formatButton_clicked();
    void on_audioComboBox_activated(int index);
    void on_subComboBox_activated(int index);
    void on_enableCheckBox_stateChanged(int state);

private:
    // ASTranscodingTaskDelegate, on the task's thread.
    void taskStart() override {}
    void taskProcessAtPercent(float percent) override;
    void taskProcessPaused() override;
    void taskCompleteWithResultCode(ASTranscodingCompleteResult result) override;

    void applyDVDLook(JTDVDTitle* title);
    void updatePlayButton();
    // Opens the output under its temporary name and starts the task.
    void createTask(ASFormatDescription* preset);
    void finishTask();
    void explainFailure();
    void fail(const QString& reason);
    void showStatus(const QString& text, const QColor& color);
    QString setElided(class QLabel* label, const QString& text);

    Ui::JTConvertItemWidgetUI* ui;
    JTCircleProgressBar* m_progress;
    JTMedia* m_media = nullptr;
    ASTranscodingDestination* m_destination = nullptr;
    ASTranscodingTask* m_task = nullptr;
    bool m_loading = false;
    bool m_locked = false;
    // Written on the task's thread before the queued completion is sent.
    std::atomic<ASTranscodingCompleteResult> m_result{ASTranscodingCompleteSuccess};
    double m_lastPercent = 0;
    // The task's thread's; reset before each task starts.
    JTProgressThinner m_thinner;
};
