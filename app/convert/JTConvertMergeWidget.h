#pragma once

#include <QString>
#include <QWidget>

class JTCircleProgressBar;
class JTConversionQueue;
class JTMedia;
class JTMergeMedia;
class QFrame;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;

// The panel that replaces the grid while items are merged into one file:
// one progress bar and a percentage, then "Show in Explorer". A view of the
// page's conversion queue, which runs the merge. GUI thread only.
class JTConvertMergeWidget : public QWidget {
    Q_OBJECT
public:
    explicit JTConvertMergeWidget(QWidget* parent = nullptr);

    // The queue whose merge the panel shows (borrowed, outlives the panel).
    void setQueue(JTConversionQueue* queue);
    // True while the queue's merge runs.
    bool isRunning() const;
    // Borrowed; null before the first merge.
    JTMergeMedia* mergeMedia() const;
    // The file the merge writes; once it has ended well, the name the file
    // actually got.
    QString outputPath() const;
    // Redraws the panel from the merge's state.
    void updateUI();
    // For tests: the shown percentage and the button.
    QProgressBar* progressBar() const { return m_bar; }
    QLabel* percentLabel() const { return m_label; }
    QPushButton* actionButton() const { return m_button; }
    // While the merge runs: its ring (click: pause / continue) and Stop.
    JTCircleProgressBar* ring() const { return m_ring; }
    QPushButton* stopButton() const { return m_stopButton; }

signals:
    void completeButtonClicked();

public slots:
    void updateProgressOnMainThread(double value);
    void ringClicked();
    void buttonSlot();
    void setConvertLayout();
    void setCompleteLayout();

private:
    JTConversionQueue* m_queue = nullptr;
    QProgressBar* m_bar;
    QFrame* m_frame;
    QHBoxLayout* m_frameLayout;
    QLabel* m_label;
    QPushButton* m_button;
    JTCircleProgressBar* m_ring;
    QPushButton* m_stopButton;
    QLabel* m_caption;
    QString m_outputPath;
};
