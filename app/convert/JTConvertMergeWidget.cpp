/*
 * Shows the conversion queue's merge in place of the grid. While the merge runs or is paused, it
 * shows a bar, a ring with a percentage and a Stop button; once the merge has ended, it shows a
 * single action button instead. setQueue connects the queue's mergeChanged to updateUI, which
 * picks the layout and texts from the merge's state. It also forwards progressChanged to
 * updateProgressOnMainThread, but only for the merge's own media. Ring clicks and Stop go back to
 * the queue, and the action button reports completeButtonClicked to the page. Before setQueue,
 * mergeMedia is null, so the ring, Stop and updateUI do nothing.
 */
#include "JTConvertMergeWidget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ASPlatform.h"
#include "JTCircleProgressBar.h"
#include "JTConversionJob.h"
#include "JTConversionQueue.h"
#include "JTMergeMedia.h"
#include "JTPlatformWords.h"

// The frame holds the ring, the percentage and Stop between two stretches while the merge runs.
// The action button is created in the frame but stays out of its layout until setCompleteLayout
// inserts it.
JTConvertMergeWidget::JTConvertMergeWidget(QWidget* parent)
    : QWidget(parent)
    , m_bar(new QProgressBar(this))
    , m_frame(new QFrame(this))
    , m_frameLayout(new QHBoxLayout(m_frame))
    , m_label(new QLabel(QStringLiteral("0 %"), m_frame))
    , m_button(new QPushButton(m_frame))
    , m_ring(new JTCircleProgressBar(m_frame))
    , m_stopButton(new QPushButton(tr("Stop"), m_frame))
    , m_caption(new QLabel(this))
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(10);
    m_bar->setStyleSheet(QStringLiteral(
        "QProgressBar{border:0px;border-radius:5px;background-color:rgb(227, 229, 229);}"
        "QProgressBar::chunk{border-radius:5px;background-color:qlineargradient(x1:0, y1:0, x2:1, y2:0,"
        " stop:0 rgb(16, 106, 180), stop:1 rgb(49, 177, 190));}"));
    m_frame->setFixedHeight(44);
    m_label->setFixedSize(100, 22);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(QStringLiteral("font: 12pt \"Microsoft YaHei UI\";"));
    m_button->setFixedSize(120, 22);
    m_button->setStyleSheet(QStringLiteral("border-radius:2px;border:1px solid #000000;"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setStyleSheet(QStringLiteral("color: rgb(110, 110, 110);"));
    m_caption->setWordWrap(true);
    m_ring->setFixedSize(36, 36);
    m_ring->setRange(0.0, 1.0);
    m_ring->setPausedImage(QStringLiteral(":/assert/Circular_continue.png"));
    m_ring->setCursor(Qt::PointingHandCursor);
    m_stopButton->setFixedSize(120, 22);
    m_stopButton->setStyleSheet(QStringLiteral("border-radius:2px;border:1px solid #000000;"));
    m_stopButton->setCursor(Qt::PointingHandCursor);
    m_stopButton->setToolTip(tr("Stop the merge; nothing is written"));
    m_frameLayout->addStretch();
    m_frameLayout->addWidget(m_ring);
    m_frameLayout->addWidget(m_label);
    m_frameLayout->addWidget(m_stopButton);
    m_frameLayout->addStretch();
    // Hidden from the start, so a fresh panel shows the running layout until updateUI has seen a
    // finished state.
    m_button->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(80, 0, 80, 0);
    layout->addStretch();
    layout->addWidget(m_caption);
    layout->addWidget(m_bar);
    layout->addWidget(m_frame);
    layout->addStretch();

    connect(m_button, &QPushButton::clicked, this, &JTConvertMergeWidget::buttonSlot);
    connect(m_ring, &JTCircleProgressBar::clicked, this, &JTConvertMergeWidget::ringClicked);
    // Stop needs both a queue and a merge; without either, the click does nothing.
    connect(m_stopButton, &QPushButton::clicked, this, [this]() {
        if (m_queue && mergeMedia())
            m_queue->stop(mergeMedia());
    });
}

void JTConvertMergeWidget::setConvertLayout()
{
    // The button is taken out of the layout as well as hidden, so the running row holds only the
    // ring, the label and Stop between the stretches.
    m_frameLayout->removeWidget(m_button);
    m_button->hide();
    m_label->show();
    m_ring->show();
    m_stopButton->show();
}

void JTConvertMergeWidget::setCompleteLayout()
{
    m_label->hide();
    m_ring->hide();
    m_stopButton->hide();
    // Index 1 puts the button right after the leading stretch, which centres it between the two
    // stretches.
    m_frameLayout->insertWidget(1, m_button);
    m_button->show();
}

// Only two states react: Converting pauses and Paused resumes. A click in any other state, or with
// no queue or merge, does nothing.
void JTConvertMergeWidget::ringClicked()
{
    JTMergeMedia* merge = mergeMedia();
    if (!m_queue || !merge)
        return;
    if (merge->state() == JTMediaStateConverting)
        m_queue->pause(merge);
    else if (merge->state() == JTMediaStatePaused)
        m_queue->resume(merge);
}

void JTConvertMergeWidget::setQueue(JTConversionQueue* queue)
{
    m_queue = queue;
    connect(queue, &JTConversionQueue::mergeChanged, this, &JTConvertMergeWidget::updateUI);
    // The queue reports progress for every media it runs; only the merge's own is shown here,
    // scaled from 0–1 to 0–100.
    connect(queue, &JTConversionQueue::progressChanged, this, [this](JTMedia* media, double fraction) {
        if (media == mergeMedia())
            updateProgressOnMainThread(fraction * 100.0);
    });
}

bool JTConvertMergeWidget::isRunning() const
{
    return m_queue && m_queue->isMerging();
}

JTMergeMedia* JTConvertMergeWidget::mergeMedia() const
{
    return m_queue ? m_queue->merge() : nullptr;
}

QString JTConvertMergeWidget::outputPath() const
{
    return m_outputPath;
}

// Called on every mergeChanged. It returns early while the queue has no merge, so the panel keeps
// whatever it showed last.
void JTConvertMergeWidget::updateUI()
{
    JTMergeMedia* merge = mergeMedia();
    if (!merge)
        return;
    // Re-read on each call, so that after a successful end the path is the name the merge reports
    // rather than the one it started with.
    m_outputPath = merge->outputPath();
    const int count = merge->memberCount();
    switch (merge->state()) {
    case JTMediaStateConverting:
    case JTMediaStatePaused: {
        setConvertLayout();
        // The job is asked for its fraction so that a panel redrawn mid-merge shows the current
        // percentage instead of the last one it received.
        if (const JTConversionJob* job = m_queue->jobOf(merge))
            updateProgressOnMainThread(job->fraction() * 100.0);
        const bool paused = merge->state() == JTMediaStatePaused;
        m_ring->setState(paused ? JTCircleProgressBar::Paused : JTCircleProgressBar::Running);
        m_ring->setToolTip(paused ? tr("Continue") : tr("Pause"));
        // Stop is greyed out once the queue is already stopping this merge, so a second click
        // cannot ask again.
        m_stopButton->setEnabled(!m_queue->isStopping(merge));
        m_caption->setText((count == 1 ? tr("Merging 1 file into %1") : tr("Merging %2 files into %1"))
                               .arg(QFileInfo(m_outputPath).fileName())
                               .arg(count));
        break;
    }
    case JTMediaStateFailed:
        setCompleteLayout();
        m_button->setText(JTPlatformWords::showInFolder());
        m_bar->setValue(0);
        m_caption->setText(merge->failureReason().isEmpty() ? tr("The merge failed; no file was written.")
                                                            : tr("The merge failed: %1").arg(merge->failureReason()));
        m_button->setToolTip(tr("Back to the list"));
        break;
    case JTMediaStateCompleted:
        setCompleteLayout();
        m_button->setText(JTPlatformWords::showInFolder());
        m_bar->setValue(100);
        m_caption->setText(tr("Merged into %1").arg(QDir::toNativeSeparators(m_outputPath)));
        m_button->setToolTip(QDir::toNativeSeparators(m_outputPath));
        break;
    // Every other state, such as a merge that was stopped, lands here: the bar drops to zero and
    // the button leads back to the list.
    default:
        setCompleteLayout();
        m_button->setText(tr("Back to the list"));
        m_bar->setValue(0);
        m_caption->setText(tr("The merge was stopped; no file was written."));
        m_button->setToolTip(QString());
        break;
    }
}

void JTConvertMergeWidget::updateProgressOnMainThread(double value)
{
    const int percent = static_cast<int>(value);
    m_bar->setValue(percent);
    m_ring->setValue(value / 100.0);
    m_label->setText(QStringLiteral("%1 %").arg(percent));
}

// Only a completed merge opens the file manager at its output. In every state the click still
// emits completeButtonClicked, which the page uses to go back to the grid.
void JTConvertMergeWidget::buttonSlot()
{
    JTMergeMedia* merge = mergeMedia();
    if (merge && merge->state() == JTMediaStateCompleted)
        ASPlatform::showInFileManager(m_outputPath);
    emit completeButtonClicked();
}
