/*
 * Shows one download entry and follows it through loading, ready, waiting, downloading, completed,
 * stopped and failed. While the address loads, setLoading shows placeholder texts. setResource
 * then attaches the JTDownloadResource, and updateUI redraws the card from that resource's state.
 * showDownloading and setProgress handle the running phase. The state itself lives in the
 * resource, so the card can be redrawn at any time from it. User actions on the ring, the play
 * button, the format box and the check box change the resource or its downloader, then emit
 * downloadStateChanged so the list can re-check its Download button.
 */
#include "JTDownloadItemWidget.h"

#include "ui_JTDownloadItemWidget.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include "ASPlatform.h"
#include "JTCircleProgressBar.h"
#include "JTDownloadResource.h"
#include "JTDownloadURL.h"
#include "JTPlayer.h"
#include "JTUtility.h"
#include "Lintrow.h"

namespace {
// Status text colours: grey for loading and waiting, blue for downloading, green for done, red for
// failed, amber for stopped.
const QColor kGrey(110, 110, 110);
const QColor kBlue(16, 106, 180);
const QColor kGreen(46, 160, 67);
const QColor kRed(207, 34, 46);
const QColor kAmber(219, 140, 0);
} // namespace

JTDownloadItemWidget::JTDownloadItemWidget(QWidget* parent)
    : JTGridItem(parent)
    , ui(new Ui::JTDownloadItemWidgetUI)
    , m_progress(new JTCircleProgressBar(this))
{
    ui->setupUi(this);
    resize(538, 110);
    m_progress->setGeometry(480, 18, 42, 42);
    // The ring works in fractions from 0 to 1, so setProgress divides the downloader's percent by
    // 100 before passing it on.
    m_progress->setRange(0.0, 1.0);
    m_progress->setPausedImage(QStringLiteral(":/assert/Circular_download.png"));
    m_progress->setCursor(Qt::PointingHandCursor);
    m_progress->hide();
    ui->playButton->hide();
    // The stock thumbnail stays until setResource finds a non-null one.
    setThumbnail(QImage(QStringLiteral(":/assert/mediaDefaultThumbnail.png")));
    connect(m_progress, &JTCircleProgressBar::clicked, this, &JTDownloadItemWidget::progressClicked);
    // `on_checkStateChanged` does not follow the on_<object>_<signal> naming, so it is connected
    // by hand here.
    connect(ui->chkEnableDownload, &QCheckBox::stateChanged, this, &JTDownloadItemWidget::on_checkStateChanged);
    // With no resource yet, this shows "Unknown" and "N/A" placeholders until setLoading or
    // setResource replaces them.
    updateUI();
}

JTDownloadItemWidget::~JTDownloadItemWidget() { delete ui; }

void JTDownloadItemWidget::setElided(QLabel* label, const QString& text)
{
    // The text is cut to the label's current width. A tooltip with the full text is set only when
    // something was cut, and an old tooltip is cleared otherwise.
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, label->width());
    label->setText(shown);
    label->setToolTip(shown != text ? text : QString());
}

static void setStatus(QLabel* label, const QString& text, const QColor& color)
{
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, label->width());
    label->setText(shown);
    label->setToolTip(shown != text ? text : QString());
    // An empty status hides the line, so the ready state shows no status at all.
    label->setVisible(!text.isEmpty());
}

void JTDownloadItemWidget::setLoading(const QString& url)
{
    setElided(ui->titleLabel, url);
    setStatus(ui->loadingLabel, tr("Loading"), kGrey);
    // The "…" placeholders stay until updateUI fills in the loaded texts.
    for (QLabel* label : {ui->formatLabel, ui->resolutionLabel, ui->lengthLabel, ui->sizeLabel})
        label->setText(QStringLiteral("…"));
    ui->formatComboBox->hide();
    // The check box has no entry to write to yet, so it stays disabled until
    // setControlsEnabled(true) in updateUI.
    ui->chkEnableDownload->setEnabled(false);
    m_progress->show();
    m_progress->setState(JTCircleProgressBar::Running);
    m_progress->setToolTip(tr("Reading the page"));
    // No percent exists while the page is read, so the ring shows its waiting animation.
    // setResource stops it.
    m_progress->startWaiting();
}

void JTDownloadItemWidget::setResource(JTDownloadResource* resource)
{
    m_resource = resource;
    // The waiting animation is stopped and the box emptied even for a null resource, so a failed
    // load leaves no stale spinner or formats.
    m_progress->stopWaiting();
    ui->formatComboBox->clear();
    if (!m_resource)
        return;
    QImage* thumbnail = m_resource->thumbnail();
    if (thumbnail && !thumbnail->isNull())
        setThumbnail(*thumbnail);
    // The box is narrow: long descriptions end in "…" and show whole as tips.
    const int room = ui->formatComboBox->width() - 30;
    for (const QString& description : m_resource->formatDescriptions()) {
        // The shown text may be cut, but the full description is kept as item data and as the
        // item's tooltip. on_formatComboBox_activated reads it back for the box's tooltip.
        ui->formatComboBox->addItem(ui->formatComboBox->fontMetrics().elidedText(description, Qt::ElideRight, room),
                                    description);
        ui->formatComboBox->setItemData(ui->formatComboBox->count() - 1, description, Qt::ToolTipRole);
    }
    // formatIndex() is -1 when the entry has no item, which leaves the box with no current entry.
    ui->formatComboBox->setCurrentIndex(m_resource->formatIndex());
    ui->formatComboBox->setToolTip(ui->formatComboBox->currentData().toString());
    ui->formatComboBox->show();
}

void JTDownloadItemWidget::setControlsEnabled(bool enabled)
{
    ui->chkEnableDownload->setEnabled(enabled);
    // An entry with no formats keeps its box disabled even when the card is otherwise enabled.
    ui->formatComboBox->setEnabled(enabled && ui->formatComboBox->count() > 0);
}

void JTDownloadItemWidget::updateUI()
{
    if (!m_resource) {
        ui->playButton->hide();
        m_progress->hide();
        setElided(ui->titleLabel, QStringLiteral("Unknown"));
        for (QLabel* label : {ui->formatLabel, ui->resolutionLabel, ui->lengthLabel, ui->sizeLabel})
            label->setText(QStringLiteral("N/A"));
        return;
    }
    {
        // Without the blocker, syncing the box from the resource would run on_checkStateChanged.
        // That would write the same value back and emit downloadStateChanged.
        const QSignalBlocker blocker(ui->chkEnableDownload);
        ui->chkEnableDownload->setChecked(m_resource->isChecked());
    }
    // Read once here and used only by the failure branch.
    const QString reason = m_resource->failureReason();
    switch (m_resource->state()) {
    case ASDownloaderStateInfoLoaded:
        setElided(ui->titleLabel, m_resource->title());
        ui->formatLabel->setText(m_resource->formatText());
        ui->resolutionLabel->setText(m_resource->resolutionText());
        ui->lengthLabel->setText(m_resource->lengthText());
        ui->sizeLabel->setText(m_resource->sizeText());
        setStatus(ui->loadingLabel, QString(), kGrey);
        // The ring is reset and hidden, so a card returning to ready shows no leftover progress or
        // state.
        m_progress->setValue(0);
        m_progress->setState(JTCircleProgressBar::Running);
        m_progress->hide();
        ui->playButton->hide();
        setControlsEnabled(true);
        break;
    case ASDownloaderStateDownloading:
        // showDownloading decides between the waiting look of an unreached playlist entry and the
        // running look.
        showDownloading();
        break;
    case ASDownloaderStateCompleted:
        m_progress->show();
        m_progress->setValue(1.0);
        m_progress->setState(JTCircleProgressBar::Succeeded);
        // Clicking the ring in this state opens the file manager (see progressClicked), so the
        // tooltip names the file.
        m_progress->setToolTip(tr("Show in folder: %1").arg(QDir::toNativeSeparators(m_resource->downloadedFile())));
        ui->playButton->show();
        setControlsEnabled(true);
        setStatus(ui->loadingLabel, tr("Done: %1").arg(QFileInfo(m_resource->downloadedFile()).fileName()), kGreen);
        break;
    case ASDownloaderStateTerminated:
        m_progress->show();
        // The paused image is the download icon, and clicking runs restart().
        m_progress->setState(JTCircleProgressBar::Paused);
        m_progress->setToolTip(tr("Download again"));
        ui->playButton->hide();
        setControlsEnabled(true);
        setStatus(ui->loadingLabel, tr("Stopped"), kAmber);
        break;
    default:
        // Only failed states are drawn here. Any other state leaves the card as it already is.
        if (m_resource->isFailed()) {
            m_progress->show();
            // A failure can arrive while the ring still spins with no percent, so the animation is
            // stopped before the failed state is shown.
            m_progress->stopWaiting();
            m_progress->setState(JTCircleProgressBar::Failed);
            m_progress->setToolTip(tr("Failed: %1\nClick to try again.").arg(reason));
            ui->playButton->hide();
            setControlsEnabled(true);
            setStatus(ui->loadingLabel,
                      m_resource->state() == ASDownloaderStateLoginRequired
                          ? tr("Failed: the page needs an account")
                          : tr("Failed: %1").arg(reason.isEmpty() ? tr("the download did not finish") : reason),
                      kRed);
        }
        break;
    }
}

void JTDownloadItemWidget::showWaiting()
{
    ui->playButton->hide();
    // A waiting entry is part of a pass already started, so its check box and format cannot be
    // changed.
    setControlsEnabled(false);
    // Nothing runs for this entry yet: no ring to watch or click.
    m_progress->stopWaiting();
    m_progress->hide();
    setStatus(ui->loadingLabel, tr("Waiting"), kGrey);
}

void JTDownloadItemWidget::showDownloading()
{
    // Playlist entries chosen for a pass are marked waiting until the downloader reports their
    // start. Until then they show "Waiting" instead of a running ring.
    if (m_resource && m_resource->isWaiting()) {
        showWaiting();
        return;
    }
    ui->playButton->hide();
    setControlsEnabled(false);
    m_progress->show();
    m_progress->setState(JTCircleProgressBar::Running);
    m_progress->setToolTip(tr("Stop"));
    // Before any percent arrives the ring animates. After that the text shows the percent, e.g.
    // 0.425 → int(42.5) → "Downloading 42%".
    if (m_resource && m_resource->progress() <= 0)
        m_progress->startWaiting();
    setStatus(ui->loadingLabel,
              m_resource && m_resource->progress() > 0
                  ? tr("Downloading %1%").arg(int(m_resource->progress() * 100))
                  : tr("Downloading…"),
              kBlue);
}

void JTDownloadItemWidget::setProgress(double percent, const QString& info)
{
    if (!m_resource)
        return;
    // The fraction and speed are also stored on the resource, so a later updateUI or
    // showDownloading reprints the same percent.
    m_resource->setProgress(percent / 100.0);
    m_resource->setSpeed(info);
    m_progress->setValue(percent / 100.0);
    // For example, percent 42.7 with info "1.2MiB/s" gives "Downloading 42%  ·  1.2MiB/s".
    QString text = tr("Downloading %1%").arg(int(percent));
    if (!info.isEmpty())
        text += QStringLiteral("  ·  ") + info;
    setStatus(ui->loadingLabel, text, kBlue);
}

void JTDownloadItemWidget::restart()
{
    JTDownloadURL* address = m_resource->url();
    // One downloader runs one pass at a time. While another entry of the same playlist downloads,
    // nothing starts and the card keeps its state.
    if (address->downloader()->isRunning())
        return;
    const QString folder = JTUtility::downloadPath();
    QDir().mkpath(folder);
    // A playlist entry goes again on its own.
    if (!address->startDownload(folder, {m_resource->index()}))
        return;
    m_resource->setState(ASDownloaderStateDownloading);
    // A playlist entry waits for the downloader's entry-start signal, which clears the flag. A
    // single video shows the running look at once.
    m_resource->setWaiting(address->isPlaylist());
    m_resource->setProgress(0);
    showDownloading();
}

void JTDownloadItemWidget::progressClicked()
{
    if (!m_resource)
        return;
    const ASDownloaderState state = m_resource->state();
    if (state == ASDownloaderStateDownloading) {
        // The state is set to stopped before the tool is terminated, so start and entry-start
        // signals arriving afterwards leave the card stopped.
        m_resource->setState(ASDownloaderStateTerminated);
        m_resource->url()->downloader()->terminateDownload();
        emit downloadStopped();
    } else if (state == ASDownloaderStateCompleted) {
        const QString file = m_resource->downloadedFile();
        // If the file was moved or deleted, the download folder is opened instead.
        ASPlatform::showInFileManager(QFileInfo::exists(file) ? file : JTUtility::downloadPath());
    } else if (state == ASDownloaderStateTerminated || m_resource->isFailed()) {
        restart();
        emit downloadResumed();
    }
    // The card is redrawn first, then the list is told, so its Download button sees the new state.
    updateUI();
    emit downloadStateChanged();
}

void JTDownloadItemWidget::on_playButton_clicked()
{
    if (!m_resource)
        return;
    const QString file = m_resource->downloadedFile();
    // A missing file, for example one deleted after download, does nothing.
    if (QFileInfo::exists(file))
        JTPlayer::instance()->playFile(file);
}

void JTDownloadItemWidget::on_formatComboBox_activated(int index)
{
    if (!m_resource)
        return;
    // setFormatIndex also clears the entry's downloaded file path, since that file belongs to the
    // old format.
    m_resource->setFormatIndex(index);
    ui->formatComboBox->setToolTip(ui->formatComboBox->itemData(index).toString());
    // updateUI rereads the format, resolution and size texts from the new choice.
    updateUI();
    emit downloadStateChanged();
}

void JTDownloadItemWidget::on_checkStateChanged(int value)
{
    if (!m_resource)
        return;
    // The check is stored in the downloader's index set. Emitting lets the list re-enable or
    // disable its Download button.
    m_resource->setChecked(value == Qt::Checked);
    emit downloadStateChanged();
}
