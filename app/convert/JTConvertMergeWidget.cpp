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
#include "ASTranscodingDestination.h"
#include "ASTranscodingTask.h"
#include "JTMergeMedia.h"

JTConvertMergeWidget::JTConvertMergeWidget(QWidget* parent)
    : QWidget(parent)
    , m_bar(new QProgressBar(this))
    , m_frame(new QFrame(this))
    , m_frameLayout(new QHBoxLayout(m_frame))
    , m_label(new QLabel(QStringLiteral("0 %"), m_frame))
    , m_button(new QPushButton(m_frame))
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
    m_frame->setFixedHeight(40);
    m_label->setFixedSize(100, 22);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(QStringLiteral("font: 12pt \"Microsoft YaHei UI\";"));
    m_button->setFixedSize(120, 22);
    m_button->setStyleSheet(QStringLiteral("border-radius:2px;border:1px solid #000000;"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setStyleSheet(QStringLiteral("color: rgb(110, 110, 110);"));
    m_caption->setWordWrap(true);
    m_frameLayout->addStretch();
    m_frameLayout->addWidget(m_label);
    m_frameLayout->addStretch();
    m_button->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(80, 0, 80, 0);
    layout->addStretch();
    layout->addWidget(m_caption);
    layout->addWidget(m_bar);
    layout->addWidget(m_frame);
    layout->addStretch();

    connect(this, &JTConvertMergeWidget::updateUISignal, this, &JTConvertMergeWidget::updateUIOnMainThread);
    connect(this, &JTConvertMergeWidget::updateProgressSignal, this,
            &JTConvertMergeWidget::updateProgressOnMainThread);
    connect(m_button, &QPushButton::clicked, this, &JTConvertMergeWidget::buttonSlot);
}

JTConvertMergeWidget::~JTConvertMergeWidget()
{
    if (m_task && m_running)
        m_task->stopTranscoding();
    releaseTask();
    if (m_merge) {
        m_merge->discardOutput();
        m_merge->release();
    }
}

void JTConvertMergeWidget::releaseTask()
{
    if (!m_task)
        return;
    m_task->waitUntilExit();
    m_task->release();
    m_task = nullptr;
    m_destination = nullptr;
}

void JTConvertMergeWidget::setup(const QList<JTMedia*>& medias, const ASFormatDescription* preset)
{
    releaseTask();
    if (m_merge) {
        m_merge->discardOutput();
        m_merge->release();
    }
    m_medias = medias;
    m_merge = new JTMergeMedia(medias);
    m_merge->setFormat(preset);
    m_outputPath.clear();
    m_reason.clear();
}

void JTConvertMergeWidget::setConvertLayout()
{
    m_frameLayout->removeWidget(m_button);
    m_button->hide();
    m_frameLayout->insertWidget(1, m_label);
    m_label->show();
}

void JTConvertMergeWidget::setCompleteLayout()
{
    m_frameLayout->removeWidget(m_label);
    m_label->hide();
    m_frameLayout->insertWidget(1, m_button);
    m_button->show();
}

void JTConvertMergeWidget::start()
{
    setConvertLayout();
    m_bar->setValue(0);
    m_label->setText(QStringLiteral("0 %"));
    if (!m_merge) {
        updateUIOnMainThread();
        return;
    }
    if (!m_merge->formatDescription()) {
        m_merge->setState(JTMediaStateFailed);
        updateUIOnMainThread();
        return;
    }
    m_outputPath = m_merge->outputPath();
    m_caption->setText((m_medias.size() == 1 ? tr("Merging 1 file into %1") : tr("Merging %2 files into %1"))
                           .arg(QFileInfo(m_outputPath).fileName())
                           .arg(m_medias.size()));
    if (startTask()) {
        m_running = true;
        m_merge->setState(JTMediaStateConverting);
        m_bar->setValue(0);
    } else {
        m_merge->setState(JTMediaStateFailed);
        updateUIOnMainThread();
    }
}

bool JTConvertMergeWidget::startTask()
{
    const QString temporary = m_merge->beginOutput(&m_reason);
    if (temporary.isEmpty())
        return false;
    m_destination = new ASTranscodingDestination(QFile::encodeName(QDir::toNativeSeparators(temporary)).constData(),
                                                 m_merge->formatDescription(), m_merge);
    m_task = new ASTranscodingTask(m_merge, m_destination);
    m_task->setDelegate(this);
    m_thinner.reset();
    m_task->setConvertStartTime(m_merge->firstMemberStart());
    m_task->setConvertTime(static_cast<int64_t>(m_merge->getFileDuration()));
    if (m_task->startTranscoding() >= 0)
        return true;
    m_reason = QString::fromStdString(m_task->failureReason());
    releaseTask();
    m_merge->discardOutput();
    return false;
}

void JTConvertMergeWidget::taskProcessAtPercent(float percent)
{
    if (m_thinner.shouldSend(percent))
        emit updateProgressSignal(percent * 100.0);
}

// The merge item's state follows on the GUI thread, once the file has its
// name (finishTask).
void JTConvertMergeWidget::taskCompleteWithResultCode(ASTranscodingCompleteResult result)
{
    m_reason = QString::fromStdString(m_task->failureReason());
    m_result = result;
    emit updateUISignal();
    emit convertCompleted();
}

void JTConvertMergeWidget::updateProgressOnMainThread(double value)
{
    const int percent = static_cast<int>(value);
    m_bar->setValue(percent);
    m_label->setText(QStringLiteral("%1 %").arg(percent));
}

void JTConvertMergeWidget::updateUIOnMainThread()
{
    if (m_running)
        finishTask();
    const JTMediaState state = m_merge ? m_merge->state() : JTMediaStateFailed;
    if (state != JTMediaStateCompleted && state != JTMediaStateFailed)
        return;
    setCompleteLayout();
    m_button->setText(tr("Show in Explorer"));
    if (state == JTMediaStateFailed) {
        m_bar->setValue(0);
        m_caption->setText(m_reason.isEmpty() ? tr("The merge failed; no file was written.")
                                              : tr("The merge failed: %1").arg(m_reason));
        m_button->setToolTip(tr("Back to the list"));
    } else {
        m_bar->setValue(100);
        m_caption->setText(tr("Merged into %1").arg(QDir::toNativeSeparators(m_outputPath)));
        m_button->setToolTip(QDir::toNativeSeparators(m_outputPath));
    }
}

void JTConvertMergeWidget::finishTask()
{
    m_running = false;
    releaseTask();
    const bool succeeded = m_result.load() == ASTranscodingCompleteSuccess;
    if (m_merge->finishOutput(succeeded))
        m_outputPath = m_merge->outputPath();
    else if (succeeded)
        m_reason = m_merge->failureReason(); // the file could not be named
}

void JTConvertMergeWidget::buttonSlot()
{
    if (m_merge && m_merge->state() == JTMediaStateCompleted)
        ASPlatform::showInFileManager(m_outputPath);
    emit completeButtonClicked();
}
