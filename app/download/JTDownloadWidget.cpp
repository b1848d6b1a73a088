/*
 * Runs the download page: a path bar, an address bar, a grid of cards and the Download button.
 * addURL makes a JTDownloadURL and a loading card, wires the downloader's signals and starts
 * reading its information. Only one address loads at a time (m_loading). loadCompletedSlot turns
 * the loaded playlist into one resource and one card per entry. The Download button starts every
 * address that can start. Downloader signals are routed back to cards through urlFor and itemFor,
 * matched by downloader and entry index. Each change ends in refreshButtons, which recomputes the
 * Add and Download buttons from all addresses.
 */
#include "JTDownloadWidget.h"

#include "ui_JTDownloadWidget.h"

#include <QDebug>
#include <QDir>
#include <QSet>
#include <QFileDialog>
#include <QMessageBox>
#include <QVBoxLayout>

#include "ASPlatform.h"
#include "JTDownloadItemWidget.h"
#include "JTDownloadResource.h"
#include "JTDownloadURL.h"
#include "JTGridWidget.h"
#include "JTIconMgr.h"
#include "JTUtility.h"
#include "Lintrow.h"

JTDownloadWidget::JTDownloadWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::JTDownloadWidgetUI)
    , m_grid(new JTGridWidget())
{
    ui->setupUi(this);
    setFocusPolicy(Qt::StrongFocus);
    auto* listLayout = new QVBoxLayout(ui->videoListRoot);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_grid);
    m_grid->setHint(tr("Paste a web address above"));
    ui->btnSelectPath->setIcon(JTIconMgr::instance().icon(QStringLiteral("wenjian")));
    ui->btnShowPath->setIcon(JTIconMgr::instance().icon(QStringLiteral("jiantou")));
    connect(ui->btnSelectPath, &QPushButton::clicked, this, &JTDownloadWidget::on_selectPath_clicked);
    connect(ui->btnShowPath, &QPushButton::clicked, this, &JTDownloadWidget::on_showPath_clicked);
    showDownloadPath();
    refreshButtons();
}

JTDownloadWidget::~JTDownloadWidget()
{
    // The cards go first: they point at the addresses' entries.
    delete m_grid;
    qDeleteAll(m_urls);
    delete ui;
}

void JTDownloadWidget::setBackgroundImage(const QString& path) { m_grid->setBackground(path); }

void JTDownloadWidget::showDownloadPath()
{
    const QString folder = JTUtility::downloadPath();
    QString path = QDir::toNativeSeparators(folder);
#ifndef _WIN32
    // Under the home folder the shown text is shortened with "~", e.g. "<home>/Videos/Orvane Video
    // Converter" → "~/Videos/Orvane Video Converter". The tooltip keeps the full path.
    if (folder.startsWith(QDir::homePath() + QLatin1Char('/')))
        path = QStringLiteral("~") + folder.mid(QDir::homePath().size());
#endif
    // Cutting in the middle keeps both the start and the last folder visible.
    ui->btnSelectPath->setText(ui->btnSelectPath->fontMetrics().elidedText(path, Qt::ElideMiddle, 260));
    ui->btnSelectPath->setToolTip(QDir::toNativeSeparators(folder));
}

void JTDownloadWidget::on_urlBar_returnPressed() { addURL(ui->urlBar->text()); }

void JTDownloadWidget::on_addButton_clicked() { addURL(ui->urlBar->text()); }

void JTDownloadWidget::addURL(const QString& text)
{
    const QString url = text.trimmed();
    // While an address loads, a second one is refused. loadCompletedSlot assumes the loading
    // address is the last one.
    if (url.isEmpty() || m_loading)
        return;
    for (const JTDownloadURL* existing : m_urls) {
        // Duplicates are compared as exact trimmed text, so the same address written differently
        // is accepted.
        if (existing->url() == url) {
            QMessageBox::warning(this, tr("Information"), tr("URL: %1 already exist in list.").arg(url),
                                 QMessageBox::Ok);
            return;
        }
    }
    auto* address = new JTDownloadURL(url, this);
    m_urls << address;
    // The loading card is appended last. loadCompletedSlot takes the last card as this address's
    // card.
    JTDownloadItemWidget* item = addCard();
    item->setLoading(url);
    Lintrow* downloader = address->downloader();
    connect(downloader, &Lintrow::loadInfoCompleteSignal, this, &JTDownloadWidget::loadCompletedSlot);
    connect(downloader, &Lintrow::downloaderStartSignal, this, &JTDownloadWidget::downloaderStartSlot);
    connect(downloader, &Lintrow::downloaderProgress, this, &JTDownloadWidget::downloaderProgressSlot);
    connect(downloader, &Lintrow::downloaderCompleteSignal, this, &JTDownloadWidget::downloaderCompleteSlot);
    connect(downloader, &Lintrow::downloaderEntryStartSignal, this, &JTDownloadWidget::entryStartSlot);
    connect(downloader, &Lintrow::downloaderEntryCompleteSignal, this, &JTDownloadWidget::entryCompleteSlot);
    // The result arrives through loadInfoCompleteSignal, connected above.
    downloader->loadInfo();
    m_loading = true;
    ui->urlBar->clear();
    refreshButtons();
}

JTDownloadItemWidget* JTDownloadWidget::addCard()
{
    auto* item = new JTDownloadItemWidget(m_grid->itemParent());
    m_grid->addItem(item);
    connect(item, &JTDownloadItemWidget::downloadStateChanged, this, &JTDownloadWidget::downloaderStateChangedSlot);
    return item;
}

void JTDownloadWidget::loadCompletedSlot(Lintrow* downloader)
{
    m_loading = false;
    // Since only one address loads at a time, the signal must come from the last address. Anything
    // else is logged, and only the buttons are refreshed.
    if (m_urls.isEmpty() || m_urls.last()->downloader() != downloader) {
        qDebug() << "error: load video info index error";
        refreshButtons();
        return;
    }
    JTDownloadURL* address = m_urls.last();
    auto* item = static_cast<JTDownloadItemWidget*>(m_grid->item(m_grid->count() - 1));
    if (downloader->hasVideo()) {
        address->makeResources();
        // The loading card becomes the first entry's card, so a single video keeps the card that
        // was added for it.
        item->setResource(address->resources().first());
        item->updateUI();
        // Every further playlist entry gets a card of its own.
        for (int i = 1; i < address->resources().size(); ++i) {
            JTDownloadItemWidget* entry = addCard();
            entry->setResource(address->resources().at(i));
            entry->updateUI();
        }
    } else {
        // The text and reason are read before the address and its downloader are deleted.
        const QString url = address->url();
        const QString reason = downloader->errorString();
        m_urls.removeLast();
        // The loading card is the last one in the grid, so removing the last card drops it.
        m_grid->removeLast();
        delete address;
        QString message = tr("Failed load url: %1").arg(url);
        if (!reason.isEmpty())
            message += QStringLiteral("\n\n") + reason;
        QMessageBox::critical(this, tr("Error"), message, QMessageBox::Ok);
    }
    refreshButtons();
}

void JTDownloadWidget::refreshButtons()
{
    // The next address may be typed while one loads; it is added after.
    ui->addButton->setEnabled(!m_loading);
    ui->addButton->setToolTip(m_loading ? tr("Wait until the address being read is loaded")
                                        : tr("Add the address to the list"));
    bool startable = false;
    for (const JTDownloadURL* address : m_urls)
        startable = startable || address->canStart();
    ui->downloadButton->setEnabled(startable);
    ui->downloadButton->setToolTip(startable ? tr("Download the checked videos")
                                   : m_urls.isEmpty() ? tr("Download: add a web address first")
                                                      : tr("Download: check a video that is not downloaded yet"));
}

void JTDownloadWidget::downloaderStateChangedSlot() { refreshButtons(); }

void JTDownloadWidget::on_downloadButton_clicked()
{
    const QString folder = JTUtility::downloadPath();
    QDir().mkpath(folder);
    for (JTDownloadURL* address : m_urls) {
        // canStart skips addresses that are running, have nothing checked, or (for a single video)
        // are not ready or stopped.
        if (!address->canStart())
            continue;
        if (address->isPlaylist()) {
            startEntries(address, address->pendingResources(), folder);
            continue;
        }
        Lintrow* downloader = address->downloader();
        // A pass that fails to start leaves the resource's state and card unchanged.
        if (!downloader->downloadToFolder(folder))
            continue;
        JTDownloadResource* resource = address->resources().first();
        // A single video has one resource at index 0. It goes straight to the running look, with
        // no waiting phase.
        resource->setState(ASDownloaderStateDownloading);
        resource->setProgress(0);
        if (JTDownloadItemWidget* item = itemFor(downloader, 0))
            item->showDownloading();
    }
    refreshButtons();
}

void JTDownloadWidget::startEntries(JTDownloadURL* address, const QList<JTDownloadResource*>& entries,
                                    const QString& folder)
{
    QSet<int> indices;
    for (JTDownloadResource* resource : entries)
        indices << resource->index();
    // An empty set or a pass that fails to start changes no resource.
    if (indices.isEmpty() || !address->startDownload(folder, indices))
        return;
    // Every chosen entry waits until the downloader reaches it.
    for (JTDownloadResource* resource : entries) {
        resource->setState(ASDownloaderStateDownloading);
        resource->setWaiting(true);
        resource->setProgress(0);
        if (JTDownloadItemWidget* item = itemFor(address->downloader(), resource->index()))
            item->updateUI();
    }
}

JTDownloadURL* JTDownloadWidget::urlFor(const Lintrow* downloader) const
{
    for (JTDownloadURL* address : m_urls) {
        if (address->downloader() == downloader)
            return address;
    }
    return nullptr;
}

JTDownloadItemWidget* JTDownloadWidget::itemFor(const Lintrow* downloader, int index) const
{
    // Loading cards have no resource and are skipped, so a card is found only after its address
    // has loaded.
    for (JTGridItem* gridItem : m_grid->items()) {
        auto* item = static_cast<JTDownloadItemWidget*>(gridItem);
        if (item->resource() && item->resource()->url()->downloader() == downloader && item->resource()->index() == index)
            return item;
    }
    return nullptr;
}

void JTDownloadWidget::downloaderStartSlot(Lintrow* downloader)
{
    JTDownloadURL* address = urlFor(downloader);
    // A playlist's cards change as each entry starts.
    if (address && !address->isPlaylist()) {
        if (JTDownloadItemWidget* item = itemFor(downloader, 0)) {
            if (item->resource()->state() != ASDownloaderStateTerminated)
                item->resource()->setState(ASDownloaderStateDownloading);
            item->updateUI();
        }
    }
    refreshButtons();
}

void JTDownloadWidget::entryStartSlot(Lintrow* downloader, int index)
{
    JTDownloadItemWidget* item = itemFor(downloader, index);
    if (!item)
        return;
    JTDownloadResource* resource = item->resource();
    // A single video stopped before its start arrived stays stopped.
    if (resource->state() != ASDownloaderStateDownloading)
        return;
    // Clearing the flag and the progress moves the card from "Waiting" to the running ring with
    // its waiting animation.
    resource->setWaiting(false);
    resource->setProgress(0);
    item->updateUI();
}

void JTDownloadWidget::downloaderProgressSlot(Lintrow* downloader, double progress, int index, QString info)
{
    JTDownloadItemWidget* item = itemFor(downloader, index);
    // Progress for a stopped entry, or for one not yet started, is dropped so its card keeps its
    // look.
    if (item && item->resource()->state() == ASDownloaderStateDownloading && !item->resource()->isWaiting())
        item->setProgress(progress, info);
}

void JTDownloadWidget::entryCompleteSlot(Lintrow* downloader, int index, ASDownloaderState state)
{
    JTDownloadURL* address = urlFor(downloader);
    JTDownloadItemWidget* item = itemFor(downloader, index);
    // A single video's outcome is the pass's, which comes next.
    if (!address || !address->isPlaylist() || !item)
        return;
    item->resource()->setWaiting(false);
    // The entry's own outcome is stored, so downloaderCompleteSlot later skips it.
    item->resource()->setState(state);
    item->updateUI();
}

void JTDownloadWidget::downloaderCompleteSlot(Lintrow* downloader, ASDownloaderState state)
{
    JTDownloadURL* address = urlFor(downloader);
    if (address && address->isPlaylist()) {
        // Entries a stop kept from starting read as stopped, ready to go again.
        for (JTDownloadResource* resource : address->resources()) {
            if (!resource->isWaiting() && resource->state() != ASDownloaderStateDownloading)
                continue;
            resource->setWaiting(false);
            resource->setState(ASDownloaderStateTerminated);
            if (JTDownloadItemWidget* item = itemFor(downloader, resource->index()))
                item->updateUI();
        }
    } else if (JTDownloadItemWidget* item = itemFor(downloader, 0)) {
        // A single video takes the pass's final state.
        item->resource()->setState(state);
        item->updateUI();
    }
    refreshButtons();
}

bool JTDownloadWidget::isDownloading() const
{
    for (const JTDownloadURL* address : m_urls) {
        for (const JTDownloadResource* resource : address->resources()) {
            // Waiting playlist entries also count, since they hold the downloading state.
            if (resource->state() == ASDownloaderStateDownloading)
                return true;
        }
    }
    return false;
}

void JTDownloadWidget::removeSelected()
{
    const QList<int> selected = m_grid->selectedIndexes();
    if (selected.isEmpty())
        return;
    // A card stands for its whole address: a playlist goes with all its cards.
    QSet<JTDownloadURL*> chosen;
    bool busy = false;
    for (int index : selected) {
        auto* item = static_cast<JTDownloadItemWidget*>(m_grid->item(index));
        if (item && item->resource())
            chosen << item->resource()->url();
        else if (item)
            busy = true; // still loading its address
    }
    QSet<JTDownloadURL*> removable;
    for (JTDownloadURL* address : std::as_const(chosen)) {
        // An address that is loading or running is kept entirely, including its cards, and the
        // note below is shown.
        if (address->isBusy())
            busy = true;
        else
            removable << address;
    }
    QList<int> cards;
    // All cards of a removable address are collected, including unselected ones, so no card is
    // left pointing at a deleted resource.
    for (int i = 0; i < m_grid->count(); ++i) {
        auto* item = static_cast<JTDownloadItemWidget*>(m_grid->item(i));
        if (item->resource() && removable.contains(item->resource()->url()))
            cards << i;
    }
    // Cards go before their addresses, since they point at the addresses' resources.
    m_grid->removeItems(cards);
    for (JTDownloadURL* address : std::as_const(removable)) {
        m_urls.removeOne(address);
        // Deleting the address deletes its resources and its downloader.
        delete address;
    }
    refreshButtons();
    if (busy)
        QMessageBox::information(this, tr("Note"),
                                 tr("Downloads are in progress, you cannot delete them. If you want to delete them, "
                                    "please stop the downloads first."),
                                 QMessageBox::Ok);
}

void JTDownloadWidget::on_selectPath_clicked()
{
    const QString chosen = QFileDialog::getExistingDirectory(
        this, tr("Select Download Save Path"), JTUtility::downloadPath(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // An empty result means the dialog was cancelled, and the stored folder stays.
    if (chosen.isEmpty())
        return;
    JTUtility::setDownloadPath(chosen);
    showDownloadPath();
}

void JTDownloadWidget::on_showPath_clicked()
{
    const QString folder = JTUtility::downloadPath();
    // The folder is created first, so the file manager has a folder to open even before any
    // download.
    QDir().mkpath(folder);
    ASPlatform::showInFileManager(folder);
}
