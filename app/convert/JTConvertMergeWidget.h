#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <atomic>

#include "ASTranscodingTaskDelegate.h"
#include "JTProgressThinner.h"

class ASFormatDescription;
class ASTranscodingDestination;
class ASTranscodingTask;
class JTMedia;
class JTMergeMedia;
class QFrame;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;

// The panel that replaces the grid while items are merged into one file:
// one progress bar and a percentage, then "Show in Explorer". The task's
// callbacks arrive on its thread and reach the widgets through queued
// signals. GUI thread otherwise.
class JTConvertMergeWidget : public QWidget, private ASTranscodingTaskDelegate {
    Q_OBJECT
public:
    explicit JTConvertMergeWidget(QWidget* parent = nullptr);
    // Stops a merge that still runs and removes its unfinished output.
    ~JTConvertMergeWidget() override;

    // The members are borrowed (the merge item retains them); the preset is copied.
    void setup(const QList<JTMedia*>& medias, const ASFormatDescription* preset);
    void start();
    // True from start() until the task has ended.
    bool isRunning() const { return m_running; }
    // Borrowed; null before setup.
    JTMergeMedia* mergeMedia() const { return m_merge; }
    // The file the merge writes; once it has ended well, the name the file
    // actually got.
    QString outputPath() const { return m_outputPath; }
    // For tests: the shown percentage and the button.
    QProgressBar* progressBar() const { return m_bar; }
    QLabel* percentLabel() const { return m_label; }
    QPushButton* actionButton() const { return m_button; }

signals:
    void convertCompleted();
    void completeButtonClicked();
    void updateUISignal();
    void updateProgressSignal(double value);

public slots:
    void updateUIOnMainThread();
    void updateProgressOnMainThread(double value);
    void buttonSlot();
    void setConvertLayout();
    void setCompleteLayout();

private:
    void taskStart() override {}
    void taskProcessAtPercent(float percent) override;
    void taskProcessPaused() override {}
    void taskCompleteWithResultCode(ASTranscodingCompleteResult result) override;
    // Opens the output under its temporary name and starts the task; false
    // with m_reason set when it cannot start.
    bool startTask();
    void releaseTask();
    // After the task has ended: names the finished file and marks the merge
    // Completed, or removes the file and marks it Failed.
    void finishTask();

    QProgressBar* m_bar;
    QFrame* m_frame;
    QHBoxLayout* m_frameLayout;
    QLabel* m_label;
    QPushButton* m_button;
    QLabel* m_caption;
    QList<JTMedia*> m_medias;
    JTMergeMedia* m_merge = nullptr;
    ASTranscodingDestination* m_destination = nullptr;
    ASTranscodingTask* m_task = nullptr;
    QString m_outputPath;
    // Why the last merge failed; written on the task's thread before the
    // queued completion, read on the GUI thread after it.
    QString m_reason;
    bool m_running = false;
    // Written on the task's thread before the queued completion is sent.
    std::atomic<ASTranscodingCompleteResult> m_result{ASTranscodingCompleteFailed};
    // The task's thread's; reset before each task starts.
    JTProgressThinner m_thinner;
};
