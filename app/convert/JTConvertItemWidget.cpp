/*
 * Shows one queue item as a card: title and facts, an output-format button, a circular progress
 * ring that takes the button's place once the item leaves Ready, and a coloured status line.
 * updateUI rebuilds the card from the item's state and the queue's job and stopping information.
 * showProgress only moves the ring and rewrites the status at each new whole percent. The ring,
 * the buttons and the context menu call back into the queue (pause, resume, retry, stop) or open
 * the player, editor or format chooser, and the play, edit and format actions refuse while the
 * queue has a job for the item. setMedia takes over a reference without retaining it, and the card
 * releases that reference when the item is replaced or the card is destroyed. DVD titles also get
 * track boxes and a checkbox, placed by applyDVDLook.
 */
#include "JTConvertItemWidget.h"

#include "ui_JTConvertItemWidget.h"

#include <QDir>
#include <QFileInfo>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>

#include <cmath>

#include "ASFormatDescription.h"
#include "ASPlatform.h"
#include "JTCircleProgressBar.h"
#include "JTConversionJob.h"
#include "JTConversionQueue.h"
#include "JTDVDTitle.h"
#include "JTEditor.h"
#include "JTFormat.h"
#include "JTMedia.h"
#include "JTPlayer.h"
#include "JTUtility.h"

namespace {

// The colours are used as follows: grey for idle or waiting, blue for converting, amber for paused
// or warned, green for done, red for failed.
const QColor kGrey(110, 110, 110);
const QColor kBlue(16, 106, 180);
const QColor kAmber(219, 140, 0);
const QColor kGreen(46, 160, 67);
const QColor kRed(207, 34, 46);

// "0:29", "12:04", "1:02:33"
QString clockText(double seconds)
{
    // Rounded to whole seconds and floored at zero. 3753.4 becomes 3753, giving h=1, m=2, s=33 and
    // "1:02:33". 29.6 becomes "0:30".
    const qint64 total = std::max<qint64>(0, std::llround(seconds));
    const qint64 h = total / 3600;
    const qint64 m = total / 60 % 60;
    const qint64 s = total % 60;
    // Minutes are zero-padded only when an hour part comes before them.
    return h > 0 ? QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'))
                 : QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

} // namespace

JTConvertItemWidget::JTConvertItemWidget(JTConversionQueue* queue, QWidget* parent)
    : JTGridItem(parent)
    , ui(new Ui::JTConvertItemWidgetUI)
    , m_queue(queue)
    , m_progress(new JTCircleProgressBar(this))
{
    ui->setupUi(this);
    resize(538, 110);
    // Taken after setupUi, so the ring sits exactly where the format button is; updateUI shows one
    // or the other.
    m_progress->setGeometry(ui->formatButton->geometry());
    // Matches the 0–1 fractions that progressChanged delivers.
    m_progress->setRange(0.0, 1.0);
    m_progress->setPausedImage(QStringLiteral(":/assert/Circular_continue.png"));
    m_progress->hide();
    // These stay hidden until applyDVDLook and updateButtons decide for the item.
    ui->playButton->hide();
    ui->editButton->hide();
    ui->audioComboBox->hide();
    ui->subComboBox->hide();
    ui->enableCheckBox->hide();
    connect(m_progress, &JTCircleProgressBar::clicked, this, &JTConvertItemWidget::progressClicked);
}

JTConvertItemWidget::~JTConvertItemWidget()
{
    if (m_media) {
        // The player lets go of the item before the card drops its reference.
        JTPlayer::releaseMedia(m_media);
        m_media->release();
    }
    delete ui;
}

QString JTConvertItemWidget::setElided(QLabel* label, const QString& text)
{
    // The shown text is returned, and the full text becomes the tooltip only when it was cut.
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
    // When nothing was cut, texts over 30 characters still get themselves as a tooltip; shorter
    // ones get none.
    if (ui->statusLabel->toolTip().isEmpty() && !text.isEmpty())
        ui->statusLabel->setToolTip(text.size() > 30 ? text : QString());
}

void JTConvertItemWidget::setLoading(const QString& path)
{
    m_loading = true;
    setElided(ui->titleLabel, QFileInfo(path).fileName());
    // The file's suffix serves as the format until updateUI shows the container from the item's
    // info.
    ui->formatLabel->setText(QFileInfo(path).suffix().toUpper());
    for (QLabel* label : {ui->resolutionLabel, ui->lengthLabel, ui->sizeLabel})
        label->setText(QStringLiteral("…"));
    // A still look: a hundred spinning rings would keep the GUI thread busy
    // painting while the files are opened.
    showStatus(tr("Opening…"), kGrey);
    ui->formatButton->hide();
    m_progress->hide();
}

void JTConvertItemWidget::setMedia(JTMedia* media)
{
    // Only the old item is released. The new pointer is kept without a retain, so the card holds
    // the reference its caller passed.
    if (m_media)
        m_media->release();
    m_media = media;
    m_loading = false;
    // A null item is allowed: there is then no thumbnail and no DVD layout.
    if (m_media)
        setThumbnail(m_media->thumbnailImage());
    // qobject_cast gives null for anything but a DVD title, so only titles get the track boxes.
    if (auto* title = qobject_cast<JTDVDTitle*>(m_media))
        applyDVDLook(title);
}

void JTConvertItemWidget::applyDVDLook(JTDVDTitle* title)
{
    ui->audioComboBox->clear();
    for (int i = 0; i < title->audioCount(); ++i)
        ui->audioComboBox->addItem(title->audioLabel(i));
    // A title without audio still shows one entry, so the box is never empty.
    if (title->audioCount() == 0)
        ui->audioComboBox->addItem(tr("No Audio"));
    ui->subComboBox->clear();
    // Entry 0 means no subtitle, so box entry i stands for subtitle i-1 (see
    // on_subComboBox_activated).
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
    // The preset is null until one is chosen, and the tooltip then asks for one.
    const ASFormatDescription* preset = m_media->formatDescription();
    const QPixmap icon = JTFormat::instance()->iconFor(preset);
    ui->formatButton->setIcon(QIcon(icon));
    QString tip = preset ? tr("Output format: %1").arg(QString::fromUtf8(preset->getDescription()))
                         : tr("Choose an output format");
    // Tracks kept beyond the first, or a subtitle burnt in, are chosen in the
    // advanced settings and easy to forget.
    const QString tracks = preset ? QString::fromStdString(preset->trackSelection().summary()) : QString();
    if (!tracks.isEmpty())
        tip += QLatin1Char('\n') + tracks;
    ui->formatButton->setToolTip(tip);
}

QString JTConvertItemWidget::progressText() const
{
    // The fraction is truncated: 0.456 shows 45, and 100 appears only at a fraction of exactly 1.
    const int percent = static_cast<int>(m_fraction * 100);
    const JTConversionJob* job = m_queue->jobOf(m_media);
    // The speed and time left appear only once the job reports a positive speed, as in "Converting
    // 45% · 2.3× · 1:05 left".
    if (!job || job->speed() <= 0)
        return tr("Converting %1%").arg(percent);
    return tr("Converting %1% · %2× · %3 left")
        .arg(percent)
        .arg(job->speed(), 0, 'f', 1)
        .arg(clockText(job->secondsLeft()));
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
    // Both tooltips are cleared first, so a state that sets none does not keep the previous
    // state's text.
    m_progress->setToolTip(QString());
    ui->statusLabel->setToolTip(QString());

    // Read once; for Converting and Paused it replaces the status with "Stopping…".
    const bool stopping = m_queue->isStopping(m_media);
    switch (m_media->state()) {
    case JTMediaStateReady:
        // Zeroed so that a later run's progress starts from 0 and showProgress sees its first new
        // percent.
        m_fraction = 0;
        m_progress->hide();
        m_progress->stopWaiting();
        m_progress->setValue(0);
        ui->formatButton->show();
        showStatus(QString(), kGrey);
        break;
    case JTMediaStateWaiting:
        m_progress->show();
        m_progress->setState(JTCircleProgressBar::Running);
        m_progress->startWaiting();
        ui->formatButton->hide();
        m_progress->setToolTip(tr("Waiting for a free slot"));
        showStatus(tr("Waiting"), kGrey);
        break;
    case JTMediaStateConverting:
        m_progress->show();
        m_progress->stopWaiting();
        m_progress->setState(JTCircleProgressBar::Running);
        ui->formatButton->hide();
        m_progress->setToolTip(stopping ? QString() : tr("Pause"));
        showStatus(stopping ? tr("Stopping…") : progressText(), kBlue);
        break;
    case JTMediaStatePaused:
        m_progress->show();
        m_progress->stopWaiting();
        m_progress->setState(JTCircleProgressBar::Paused);
        ui->formatButton->hide();
        m_progress->setToolTip(tr("Continue"));
        showStatus(stopping ? tr("Stopping…") : tr("Paused at %1%").arg(int(m_fraction * 100)), kAmber);
        break;
    case JTMediaStateCompleted: {
        m_progress->show();
        m_progress->stopWaiting();
        m_progress->setState(JTCircleProgressBar::Succeeded);
        // Forced to full, because the last progress step may have stopped short of 1.
        m_progress->setValue(1.0);
        ui->formatButton->hide();
        m_progress->setToolTip(tr("Show in folder: %1").arg(QDir::toNativeSeparators(m_media->outputPath())));
        const QString name = QFileInfo(m_media->outputPath()).fileName();
        const QString took = m_media->workSeconds() > 0 ? tr("Done in %1: %2").arg(clockText(m_media->workSeconds()), name)
                                                        : tr("Done: %1").arg(name);
        if (m_media->warning().isEmpty())
            showStatus(took, kGreen);
        else
            showStatus(took + QStringLiteral(" · ") + m_media->warning(), kAmber);
        // What was copied rather than encoded, and where a copied cut starts,
        // is worth knowing but too long for the line.
        QStringList notes{took};
        if (!m_media->warning().isEmpty())
            notes << m_media->warning();
        if (!m_media->copyNote().isEmpty())
            notes << m_media->copyNote();
        // The full notes become the tooltip when there is more than one, or when showStatus
        // already set one because the line was elided.
        if (notes.size() > 1 || !ui->statusLabel->toolTip().isEmpty())
            ui->statusLabel->setToolTip(notes.join(QLatin1Char('\n')));
        break;
    }
    case JTMediaStateFailed:
        m_progress->show();
        m_progress->stopWaiting();
        m_progress->setState(JTCircleProgressBar::Failed);
        ui->formatButton->hide();
        m_progress->setToolTip(tr("%1\nClick to try again.").arg(m_media->failureReason()));
        showStatus(tr("Failed: %1").arg(m_media->failureReason()), kRed);
        // The plain reason replaces whatever tooltip showStatus chose.
        ui->statusLabel->setToolTip(m_media->failureReason());
        break;
    }
    // Which controls show depends on the state set above, so they follow it.
    updateButtons();
    setToolTip(outputToolTip());
}

QString JTConvertItemWidget::outputToolTip() const
{
    // In this file, this is called only from updateUI after its null check on m_media.
    switch (m_media->state()) {
    case JTMediaStateReady:
    case JTMediaStateWaiting:
        // Before a run there is only a predicted path; once the item converts, the real output
        // path is used. A Failed item gets no tooltip.
        return tr("Will be written to %1").arg(QDir::toNativeSeparators(m_media->predictedOutputPath()));
    case JTMediaStateConverting:
    case JTMediaStatePaused:
        return tr("Being written to %1").arg(QDir::toNativeSeparators(m_media->outputPath()));
    case JTMediaStateCompleted:
        return tr("Written to %1").arg(QDir::toNativeSeparators(m_media->outputPath()));
    case JTMediaStateFailed:
        break;
    }
    return QString();
}

void JTConvertItemWidget::showProgress(double fraction)
{
    // Whole percents are compared so the status text changes at most once per percent: 0.451 then
    // 0.459 both give 45 and skip it, while the ring still gets every value.
    const bool newPercent = int(fraction * 100) != int(m_fraction * 100);
    m_fraction = fraction;
    m_progress->setValue(fraction);
    // A stopping item keeps its "Stopping…" text.
    if (newPercent && m_media && m_media->state() == JTMediaStateConverting && !m_queue->isStopping(m_media))
        showStatus(progressText(), kBlue);
}

// Which controls a state offers: the preset, the editor and the tracks only
// while the item is not in a conversion; the preview while nothing reads the
// source.
void JTConvertItemWidget::updateButtons()
{
    if (!m_media)
        return;
    const JTMediaState state = m_media->state();
    // A Waiting item has no job yet but is in a run, so it counts as not idle.
    const bool idle = !m_queue->jobOf(m_media) && state != JTMediaStateWaiting;
    const bool editable = idle && (state == JTMediaStateReady || state == JTMediaStateFailed);
    ui->editButton->setVisible(editable && !m_locked);
    ui->editButton->setToolTip(tr("Edit: trim, crop, rotate, effects, watermark, subtitles, volume"));
    const bool dvd = m_media->isDVDTitle();
    ui->audioComboBox->setVisible(dvd);
    ui->subComboBox->setVisible(dvd);
    ui->enableCheckBox->setVisible(dvd);
    // Completed and Failed items stay checkable even while their job is still registered.
    ui->enableCheckBox->setEnabled(!m_locked && (idle || state == JTMediaStateCompleted || state == JTMediaStateFailed));
    ui->audioComboBox->setEnabled(idle && !m_locked);
    ui->subComboBox->setEnabled(idle && !m_locked);
    const bool playable = idle && !m_locked
        && (state == JTMediaStateReady || state == JTMediaStateCompleted || state == JTMediaStateFailed);
    // The play button shows only on the selected card.
    ui->playButton->setVisible(playable && isSelected());
}

void JTConvertItemWidget::setControlsLocked(bool locked)
{
    // Nothing changes, so no refresh is done.
    if (m_locked == locked)
        return;
    m_locked = locked;
    ui->formatButton->setEnabled(!locked);
    ui->editButton->setEnabled(!locked);
    updateButtons();
}

void JTConvertItemWidget::setSelected(bool selected)
{
    // The play button depends on selection, so the buttons are refreshed.
    JTGridItem::setSelected(selected);
    updateButtons();
}

void JTConvertItemWidget::progressClicked()
{
    if (!m_media)
        return;
    switch (m_media->state()) {
    case JTMediaStateConverting:
        m_queue->pause(m_media);
        break;
    case JTMediaStatePaused:
        m_queue->resume(m_media);
        break;
    case JTMediaStateCompleted:
        // A Completed item that still has a job does not open its folder.
        if (!m_queue->jobOf(m_media))
            ASPlatform::showInFileManager(m_media->outputPath());
        break;
    case JTMediaStateFailed:
        // retry itself refuses during a merge or when the item is not Failed.
        m_queue->retry(m_media);
        break;
    default:
        break;
    }
}

QMenu* JTConvertItemWidget::makeContextMenu()
{
    auto* menu = new QMenu(this);
    if (!m_media)
        return menu;
    const JTMediaState state = m_media->state();
    // Waiting counts as in a run, although such an item has no job.
    const bool inRun = m_queue->jobOf(m_media) || state == JTMediaStateWaiting;
    const bool settled = state == JTMediaStateReady || state == JTMediaStateCompleted || state == JTMediaStateFailed;
    QAction* play = menu->addAction(tr("Play"), this, &JTConvertItemWidget::on_playButton_clicked);
    play->setEnabled(!inRun && settled);
    QAction* edit = menu->addAction(tr("Edit…"), this, &JTConvertItemWidget::on_editButton_clicked);
    edit->setEnabled(!inRun && !m_locked && (state == JTMediaStateReady || state == JTMediaStateFailed));
    QAction* format = menu->addAction(tr("Output Format…"), this, &JTConvertItemWidget::on_formatButton_clicked);
    format->setEnabled(!inRun && !m_locked);
    const bool done = state == JTMediaStateCompleted && !inRun;
    // The folder of the output is shown only for a finished item with no job; otherwise it is the
    // source's folder. An empty path disables the action.
    const QString shown = done ? m_media->outputPath() : m_media->path();
    QAction* folder = menu->addAction(tr("Show in Folder"), this, [shown]() { ASPlatform::showInFileManager(shown); });
    folder->setEnabled(!shown.isEmpty());
    folder->setToolTip(QDir::toNativeSeparators(shown));
    if (m_queue->jobOf(m_media)) {
        // The lambda reads m_media when the action fires, not when the menu is built.
        QAction* stop = menu->addAction(tr("Stop"), this, [this]() { m_queue->stop(m_media); });
        stop->setEnabled(!m_queue->isStopping(m_media));
    }
    if (state == JTMediaStateFailed)
        menu->addAction(tr("Try Again"), this, [this]() { m_queue->retry(m_media); });
    menu->addSeparator();
    // Removal itself is left to whoever handles removeRequested.
    menu->addAction(tr("Remove"), this, [this]() { emit removeRequested(this); });
    return menu;
}

void JTConvertItemWidget::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeContextMenu();
    // Each popup is deleted when it closes, so repeated right-clicks do not pile up menus on the
    // card.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void JTConvertItemWidget::on_playButton_clicked()
{
    if (m_media && !m_queue->jobOf(m_media))
        JTPlayer::instance()->playMedia(m_media);
}

void JTConvertItemWidget::on_editButton_clicked()
{
    if (m_media && !m_queue->jobOf(m_media))
        JTEditor::instance()->openEditor(m_media);
}

void JTConvertItemWidget::on_formatButton_clicked()
{
    if (!m_media)
        return;
    const QRect anchor(ui->formatButton->mapToGlobal(QPoint(0, 0)), ui->formatButton->size());
    // DVD titles choose from the ripping categories, and other items from the converter ones.
    const QList<int> path = m_media->isDVDTitle() ? JTUtility::ripCategoryIndexPath() : JTUtility::categoryIndexPath();
    JTMedia* media = m_media;
    // The chooser calls back later, so the card is tracked with QPointer and may be gone by then.
    QPointer<JTConvertItemWidget> self(this);
    JTFormat::instance()->show(path, m_media->formatDescription(), anchor,
                               [self, media](const QList<int>& chosenPath, int index, ASFormatDescription* custom) {
                                   ASFormatDescription* preset
                                       = custom ? custom : JTFormat::instance()->findFormat(chosenPath, index);
                                   // The callback does nothing if the card is gone, the card now
                                   // shows another item, or no preset was found. When reset
                                   // refuses, updateUI is called directly to show the new icon and
                                   // tooltip.
                                   if (self && self->m_media == media && preset) {
                                       media->setFormat(preset);
                                       emit self->presetChosen(media);
                                       // A finished or failed item runs again with it.
                                       if (!self->m_queue->reset(media))
                                           self->updateUI();
                                   }
                               },
                               tr("Output format for %1").arg(m_media->info().title), m_media);
}

void JTConvertItemWidget::on_audioComboBox_activated(int index)
{
    // Ignored for anything but a DVD title.
    if (auto* title = qobject_cast<JTDVDTitle*>(m_media))
        title->chooseAudio(index);
}

void JTConvertItemWidget::on_subComboBox_activated(int index)
{
    // Entry 0 ("No Subtitle") passes -1.
    if (auto* title = qobject_cast<JTDVDTitle*>(m_media))
        title->chooseSubtitle(index - 1);
}

void JTConvertItemWidget::on_enableCheckBox_stateChanged(int state)
{
    // Any nonzero state, including partly checked, enables the item.
    if (m_media)
        m_media->setEnabled(state != 0);
}
