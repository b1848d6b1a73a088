#include "JTConvertItemWidget.h"

#include "ui_JTConvertItemWidget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>

#include "ASFormatDescription.h"
#include "ASPlatform.h"
#include "ASTranscodingDestination.h"
#include "ASTranscodingTask.h"
#include "JTCircleProgressBar.h"
#include "JTEditor.h"
#include "JTDVDTitle.h"
#include "JTFormat.h"
#include "JTMedia.h"
#include "JTPlayer.h"
#include "JTUtility.h"

JTConvertItemWidget::JTConvertItemWidget(QWidget* parent)
    : JTGridItem(parent)
    , ui(new Ui::JTConvertItemWidgetUI)
    , m_progress(new JTCircleProgressBar(this))
{
    ui->setupUi(this);
    resize(538, 110);
    m_progress->setGeometry(ui->formatButton->geometry());
    m_progress->setRange(0.0, 1.0);
    m_progress->setPausedImage(QStringLiteral(":/assert/Circular_continue.png"));
    m_progress->hide();
    ui->playButton->hide();
    // The editor is a separate window not built into this program yet; its
    // button stays hidden rather than do nothing.
    ui->editButton->hide();
    ui->audioComboBox->hide();
    ui->subComboBox->hide();
    ui->enableCheckBox->hide();
    connect(this, &JTConvertItemWidget::updateUISignal, this, &JTConvertItemWidget::updateUIOnMainThread);
    connect(this, &JTConvertItemWidget::updateProgressSignal, this,
            &JTConvertItemWidget::updateProgressOnMainThread);
    connect(m_progress, &JTCircleProgressBar::clicked, this, &JTConvertItemWidget::progressClicked);
}

JTConvertItemWidget::~JTConvertItemWidget()
{
    abortConversion();
    if (m_media) {
        JTPlayer::releaseMedia(m_media);
        m_media->release();
    }
    delete ui;
}

QString JTConvertItemWidget::setElided(QLabel* label, const QString& text)
{
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, label->width());
    label->setText(shown);
    label->setToolTip(shown != text ? text : QString());
    return shown;
}

void JTConvertItemWidget::showStatus(const QString& text, const QColor& color)
{
    // A palette, not a style sheet: restyling every card as its state changes
    // would stall long lists.
    QPalette palette = ui->statusLabel->palette();
    palette.setColor(QPalette::WindowText, color);
    ui->statusLabel->setPalette(palette);
    setElided(ui->statusLabel, text);
    if (ui->statusLabel->toolTip().isEmpty() && !text.isEmpty())
        ui->statusLabel->setToolTip(text.size() > 30 ? text : QString());
}

void JTConvertItemWidget::setLoading(const QString& path)
{
    m_loading = true;
    setElided(ui->titleLabel, QFileInfo(path).fileName());
    ui->formatLabel->setText(QFileInfo(path).suffix().toUpper());
    for (QLabel* label : {ui->resolutionLabel, ui->lengthLabel, ui->sizeLabel})
        label->setText(QStringLiteral("…"));
    // A still look: a hundred spinning rings would keep the GUI thread busy
    // painting while the files are opened.
    showStatus(tr("Opening…"), QColor(110, 110, 110));
    ui->formatButton->hide();
    m_progress->hide();
}

void JTConvertItemWidget::setMedia(JTMedia* media)
{
    if (m_media)
        m_media->release();
    m_media = media;
    m_loading = false;
    if (m_media)
        setThumbnail(m_media->thumbnailImage());
    if (auto* title = qobject_cast<JTDVDTitle*>(m_media))
        applyDVDLook(title);
}

void JTConvertItemWidget::applyDVDLook(JTDVDTitle* title)
{
    ui->audioComboBox->clear();
    for (int i = 0; i < title->audioCount(); ++i)
        ui->audioComboBox->addItem(title->audioLabel(i));
    if (title->audioCount() == 0)
        ui->audioComboBox->addItem(tr("No Audio"));
    ui->subComboBox->clear();
    ui->subComboBox->addItem(tr("No Subtitle"));
    for (int i = 0; i < title->subtitleCount(); ++i)
        ui->subComboBox->addItem(title->subtitleLabel(i));
    ui->audioComboBox->setToolTip(tr("Audio track"));
    ui->subComboBox->setToolTip(tr("Subtitle burnt into the picture"));
    ui->enableCheckBox->setToolTip(tr("Convert this title"));
    // No container to show for a title: its other facts share one row, so
    // the two track boxes fit below.
    ui->formatIconLabel->hide();
    ui->formatLabel->hide();
    ui->resolutionIconLabel->move(209, 51);
    ui->resolutionLabel->setGeometry(228, 49, 62, 16);
    ui->lengthIconLabel->move(294, 51);
    ui->lengthLabel->setGeometry(313, 49, 56, 16);
    ui->sizeIconLabel->move(373, 51);
    ui->sizeLabel->setGeometry(392, 49, 58, 16);
    ui->audioComboBox->setGeometry(209, 76, 140, 22);
    ui->subComboBox->setGeometry(357, 76, 100, 22);
    ui->enableCheckBox->setGeometry(8, 4, 18, 22);
    ui->enableCheckBox->setChecked(title->isEnabled());
}

void JTConvertItemWidget::updateFormatIcon()
{
    if (!m_media)
        return;
    const ASFormatDescription* preset = m_media->formatDescription();
    const QPixmap icon = JTFormat::instance()->iconFor(preset);
    ui->formatButton->setIcon(QIcon(icon));
    ui->formatButton->setToolTip(preset ? tr("Output format: %1").arg(QString::fromUtf8(preset->getDescription()))
                                        : tr("Choose an output format"));
}

void JTConvertItemWidget::updateUI()
{
    if (!m_media)
        return;
    const JTMedia::Info& info = m_media->info();
    setElided(ui->titleLabel, info.title);
    ui->formatLabel->setText(info.container.toUpper());
    ui->resolutionLabel->setText(info.resolution);
    ui->lengthLabel->setText(info.length);
    ui->sizeLabel->setText(info.size);
    updateFormatIcon();
    m_progress->setToolTip(QString());

    const bool dvd = m_media->isDVDTitle();
    switch (m_media->state()) {
    case JTMediaStateReady:
        m_progress->hide();
        ui->formatButton->show();
        ui->enableCheckBox->setEnabled(true);
        showStatus(QString(), QColor(110, 110, 110));
        break;
    case JTMediaStateWaiting:
        m_progress->show();
        m_progress->setState(JTCircleProgressBar::Running);
        m_progress->startWaiting();
        ui->formatButton->hide();
        ui->playButton->hide();
        ui->enableCheckBox->setEnabled(false);
        showStatus(tr("Waiting"), QColor(110, 110, 110));
        break;
    case JTMediaStateConverting:
        m_progress->show();
        m_progress->setState(JTCircleProgressBar::Running);
        ui->formatButton->hide();
        ui->playButton->hide();
        ui->enableCheckBox->setEnabled(false);
        m_progress->setToolTip(tr("Pause"));
        showStatus(tr("Converting %1%").arg(int(m_lastPercent * 100)), QColor(16, 106, 180));
        break;
    case JTMediaStatePaused:
        m_progress->show();
        m_progress->stopWaiting();
        m_progress->setState(JTCircleProgressBar::Paused);
        ui->formatButton->hide();
        m_progress->setToolTip(tr("Continue"));
        showStatus(tr("Paused at %1%").arg(int(m_lastPercent * 100)), QColor(219, 140, 0));
        break;
    case JTMediaStateCompleted:
        m_progress->show();
        m_progress->stopWaiting();
        m_progress->setState(JTCircleProgressBar::Succeeded);
        ui->formatButton->hide();
        ui->enableCheckBox->setEnabled(true);
        m_progress->setToolTip(tr("Show in folder: %1").arg(QDir::toNativeSeparators(m_media->outputPath())));
        showStatus(tr("Done: %1").arg(QFileInfo(m_media->outputPath()).fileName()), QColor(46, 160, 67));
        break;
    case JTMediaStateFailed:
        m_progress->show();
        m_progress->stopWaiting();
        m_progress->setState(JTCircleProgressBar::Failed);
        ui->playButton->hide();
        ui->enableCheckBox->setEnabled(true);
        ui->formatButton->hide();
        m_progress->setToolTip(m_media->failureReason());
        showStatus(tr("Failed: %1").arg(m_media->failureReason()), QColor(207, 34, 46));
        ui->statusLabel->setToolTip(m_media->failureReason());
        break;
    }
    ui->audioComboBox->setVisible(dvd);
    ui->subComboBox->setVisible(dvd);
    ui->enableCheckBox->setVisible(dvd);
    // Tracks change only while nothing reads the title.
    const bool idle = !m_task && m_media->state() != JTMediaStateWaiting;
    ui->audioComboBox->setEnabled(idle && !m_locked);
    ui->subComboBox->setEnabled(idle && !m_locked);
    updatePlayButton();
}

void JTConvertItemWidget::updatePlayButton()
{
    const bool playable = m_media && !m_task && !m_locked
        && (m_media->state() == JTMediaStateReady || m_media->state() == JTMediaStateCompleted
            || m_media->state() == JTMediaStateFailed);
    ui->playButton->setVisible(playable && isSelected());
}

void JTConvertItemWidget::setControlsLocked(bool locked)
{
    m_locked = locked;
    ui->formatButton->setEnabled(!locked);
    ui->editButton->setEnabled(!locked);
    ui->enableCheckBox->setEnabled(!locked);
    if (locked)
        ui->playButton->hide();
}

void JTConvertItemWidget::setSelected(bool selected)
{
    JTGridItem::setSelected(selected);
    updatePlayButton();
}

void JTConvertItemWidget::fail(const QString& reason)
{
    m_media->setFailureReason(reason);
    m_media->setState(JTMediaStateFailed);
}

void JTConvertItemWidget::startConvert()
{
    if (!m_media || m_task)
        return;
    ASFormatDescription* preset = m_media->formatDescription();
    // The preview must not read the source the task is about to read.
    JTPlayer::releaseMedia(m_media);
    m_lastPercent = 0;
    m_media->setFailureReason(QString());
    if (!preset) {
        fail(tr("no output format is chosen"));
    } else if (std::string why; !ASTranscodingTask::checkTranscodeEnable(m_media, preset, &why)) {
        fail(why.empty() ? tr("this format does not fit the file") : QString::fromStdString(why));
    } else {
        createTask(preset);
    }
    updateUI();
    emit convertStarted();
    // A conversion that could not start is finished: its slot goes to the
    // next waiting item.
    if (m_media->state() == JTMediaStateFailed)
        emit convertCompleted();
}

void JTConvertItemWidget::createTask(ASFormatDescription* preset)
{
    QString problem;
    const QString temporary = m_media->beginOutput(&problem);
    if (temporary.isEmpty()) {
        fail(problem);
        return;
    }
    m_destination = new ASTranscodingDestination(QFile::encodeName(QDir::toNativeSeparators(temporary)).constData(),
                                                 preset, m_media);
    m_task = new ASTranscodingTask(m_media, m_destination);
    m_task->setDelegate(this);
    m_thinner.reset();
    const int64_t start = m_media->cutStart();
    m_task->setConvertStartTime(start);
    m_task->setConvertTime(start + m_media->cutLength());
    const int result = m_task->startTranscoding();
    if (result >= 0) {
        m_media->setState(JTMediaStateConverting);
        m_progress->setState(JTCircleProgressBar::Running);
        m_progress->setValue(0);
        return;
    }
    const std::string why = m_task->failureReason();
    fail(!why.empty() ? QString::fromStdString(why)
         : result == ASTranscodingTask::kNoEncoder
             ? tr("no encoder for this format could be opened")
             : tr("could not create %1").arg(QDir::toNativeSeparators(m_media->outputPath())));
    m_task->release();
    m_task = nullptr;
    m_destination = nullptr;
    m_media->discardOutput();
}

void JTConvertItemWidget::pause()
{
    if (!m_task || !m_media->exchangeState(JTMediaStateConverting, JTMediaStatePaused))
        return;
    m_task->pauseTranscoding();
    m_progress->setState(JTCircleProgressBar::Paused);
    updateUI();
    emit convertPaused();
}

void JTConvertItemWidget::resume()
{
    if (!m_task || !m_media->exchangeState(JTMediaStatePaused, JTMediaStateConverting))
        return;
    m_task->resumeTranscoding();
    m_progress->setState(JTCircleProgressBar::Running);
    updateUI();
    emit convertResumed();
}

void JTConvertItemWidget::markWaiting()
{
    if (!m_media)
        return;
    m_media->setState(JTMediaStateWaiting);
    updateUI();
}

void JTConvertItemWidget::progressClicked()
{
    if (!m_media)
        return;
    const JTMediaState state = m_media->state();
    if (m_task && state == JTMediaStateConverting)
        pause();
    else if (m_task && state == JTMediaStatePaused)
        resume();
    else if (!m_task && state == JTMediaStateCompleted)
        ASPlatform::showInFileManager(m_media->outputPath());
}

void JTConvertItemWidget::taskProcessAtPercent(float percent)
{
    if (m_thinner.shouldSend(percent))
        emit updateProgressSignal(percent);
}

void JTConvertItemWidget::taskProcessPaused()
{
    emit updateUISignal(false);
    emit convertPaused();
}

// The state follows on the GUI thread, once the file has its name (see
// finishTask): Completed means a file under a real name, for every reader.
void JTConvertItemWidget::taskCompleteWithResultCode(ASTranscodingCompleteResult result)
{
    m_result = result;
    emit updateUISignal(true);
    emit convertCompleted();
}

void JTConvertItemWidget::updateProgressOnMainThread(double value)
{
    const bool newPercent = int(value * 100) != int(m_lastPercent * 100);
    m_lastPercent = value;
    m_progress->setValue(value);
    if (newPercent && m_media && m_media->state() == JTMediaStateConverting)
        showStatus(tr("Converting %1%").arg(int(value * 100)), QColor(16, 106, 180));
}

void JTConvertItemWidget::updateUIOnMainThread(bool complete)
{
    if (complete && m_task)
        finishTask();
    updateUI();
}

void JTConvertItemWidget::finishTask()
{
    m_task->waitUntilExit();
    const bool succeeded = m_result.load() == ASTranscodingCompleteSuccess;
    if (!succeeded)
        explainFailure();
    m_task->release();
    m_task = nullptr;
    m_destination = nullptr;
    // Only a complete file gets a real name; a failed one is not left
    // looking like a result.
    m_media->finishOutput(succeeded);
}

void JTConvertItemWidget::explainFailure()
{
    const std::string why = m_task->failureReason();
    if (!why.empty())
        m_media->setFailureReason(QString::fromStdString(why));
    if (m_media->failureReason().isEmpty()) {
        m_media->setFailureReason(m_task->videoFramesWritten() + m_task->audioFramesWritten() == 0
                                      ? tr("nothing could be read from the file")
                                      : tr("writing %1 failed; the disk may be full")
                                            .arg(QFileInfo(m_media->outputPath()).fileName()));
    }
}


void JTConvertItemWidget::abortConversion()
{
    if (!m_task)
        return;
    // The completion this causes must not reach a list that is dropping us.
    disconnect(this, &JTConvertItemWidget::convertCompleted, nullptr, nullptr);
    m_task->stopTranscoding();
    m_task->waitUntilExit();
    m_task->release();
    m_task = nullptr;
    m_destination = nullptr;
    m_media->discardOutput();
    m_media->setState(JTMediaStateReady);
}

void JTConvertItemWidget::on_playButton_clicked()
{
    if (m_media && !m_task)
        JTPlayer::instance()->playMedia(m_media);
}

void JTConvertItemWidget::on_editButton_clicked()
{
    if (m_media)
        JTEditor::instance()->openEditor(m_media);
}

void JTConvertItemWidget::on_formatButton_clicked()
{
    if (!m_media)
        return;
    const QRect anchor(ui->formatButton->mapToGlobal(QPoint(0, 0)), ui->formatButton->size());
    const QList<int> path = m_media->isDVDTitle() ? JTUtility::ripCategoryIndexPath() : JTUtility::categoryIndexPath();
    JTMedia* media = m_media;
    QPointer<JTConvertItemWidget> self(this);
    JTFormat::instance()->show(path, m_media->formatDescription(), anchor,
                               [self, media](const QList<int>& chosenPath, int index, ASFormatDescription* custom) {
                                   ASFormatDescription* preset
                                       = custom ? custom : JTFormat::instance()->findFormat(chosenPath, index);
                                   if (self && self->m_media == media && preset) {
                                       media->setFormat(preset);
                                       self->updateFormatIcon();
                                   }
                               },
                               m_media);
}

void JTConvertItemWidget::on_audioComboBox_activated(int index)
{
    if (auto* title = qobject_cast<JTDVDTitle*>(m_media))
        title->chooseAudio(index);
}

void JTConvertItemWidget::on_subComboBox_activated(int index)
{
    if (auto* title = qobject_cast<JTDVDTitle*>(m_media))
        title->chooseSubtitle(index - 1);
}

void JTConvertItemWidget::on_enableCheckBox_stateChanged(int state)
{
    if (m_media)
        m_media->setEnabled(state != 0);
}
