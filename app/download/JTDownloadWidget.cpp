#include "JTDownloadWidget.h"

#include "ui_JTDownloadWidget.h"

#include <QDebug>
#include <algorithm>
#include <functional>
#include <QDir>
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
    if (folder.startsWith(QDir::homePath() + QLatin1Char('/')))
        path = QStringLiteral("~") + folder.mid(QDir::homePath().size());
#endif
    ui->btnSelectPath->setText(ui->btnSelectPath->fontMetrics().elidedText(path, Qt::ElideMiddle, 260));
    ui->btnSelectPath->setToolTip(QDir::toNativeSeparators(folder));
}

void JTDownloadWidget::on_urlBar_returnPressed() { addURL(ui->urlBar->text()); }

void JTDownloadWidget::on_addButton_clicked() { addURL(ui->urlBar->text()); }

void JTDownloadWidget::addURL(const QString& text)
{
    const QString url = text.trimmed();
    if (url.isEmpty() || m_loading)
        return;
    for (const JTDownloadURL* existing : m_urls) {
        if (existing->url() == url) {
            QMessageBox::warning(this, tr("Information"), tr("URL: %1 already exist in list.").arg(url),
                                 QMessageBox::Ok);
            return;
        }
    }
    auto* address = new JTDownloadURL(url, this);
    m_urls << address;
    auto* item = new JTDownloadItemWidget(m_grid->itemParent());
    item->setLoading(url);
    m_grid->addItem(item);
    Lintrow* downloader = address->downloader();
    connect(downloader, &Lintrow::loadInfoComplteSignal, this, &JTDownloadWidget::loadCompletedSlot);
    connect(downloader, &Lintrow::downloaderStartSignal, this, &JTDownloadWidget::downloaderStartSlot);
    connect(downloader, &Lintrow::downloaderProgress, this, &JTDownloadWidget::downloaderProgressSlot);
    connect(downloader, &Lintrow::downloaderCompleteSignal, this, &JTDownloadWidget::downloaderCompleteSlot);
    connect(item, &JTDownloadItemWidget::downloadStateChanged, this, &JTDownloadWidget::downloaderStateChangedSlot);
    downloader->loadInfo();
    m_loading = true;
    ui->urlBar->clear();
    refreshButtons();
}

void JTDownloadWidget::loadCompletedSlot(Lintrow* downloader)
{
    m_loading = false;
    if (m_urls.isEmpty() || m_urls.last()->downloader() != downloader) {
        qDebug() << "error: load video info index error";
        refreshButtons();
        return;
    }
    JTDownloadURL* address = m_urls.last();
    auto* item = static_cast<JTDownloadItemWidget*>(m_grid->item(m_grid->count() - 1));
    if (downloader->hasVideo()) {
        address->makeResources();
        item->setResource(address->resources().first());
        item->updateUI();
    } else {
        const QString url = address->url();
        const QString reason = downloader->errorString();
        m_urls.removeLast();
        m_grid->removeLast();
        delete address;
        QString message = tr("Failed load url: %1").arg(url);
        if (!reason.isEmpty())
            message += QStringLiteral("\n\n") + reason;
        QMessageBox::information(this, tr("Error"), message, QMessageBox::Ok);
    }
    refreshButtons();
}

void JTDownloadWidget::refreshButtons()
{
    ui->urlBar->setEnabled(!m_loading);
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
        if (!address->canStart() || address->resources().size() > 1)
            continue;
        Lintrow* downloader = address->downloader();
        if (downloader->isRunning())
            continue;
        JTDownloadResource* resource = address->resources().first();
        resource->setState(ASDownloaderStateDownloading);
        resource->setProgress(0);
        if (JTDownloadItemWidget* item = itemFor(downloader))
            item->showDownloading();
        downloader->downloadToFolder(folder);
    }
    refreshButtons();
}

JTDownloadURL* JTDownloadWidget::urlFor(const Lintrow* downloader) const
{
    for (JTDownloadURL* address : m_urls) {
        if (address->downloader() == downloader)
            return address;
    }
    return nullptr;
}

JTDownloadItemWidget* JTDownloadWidget::itemFor(const Lintrow* downloader) const
{
    for (JTGridItem* gridItem : m_grid->items()) {
        auto* item = static_cast<JTDownloadItemWidget*>(gridItem);
        if (item->resource() && item->resource()->url()->downloader() == downloader)
            return item;
    }
    return nullptr;
}

void JTDownloadWidget::downloaderStartSlot(Lintrow* downloader)
{
    if (JTDownloadItemWidget* item = itemFor(downloader)) {
        if (item->resource()->state() != ASDownloaderStateTerminated)
            item->resource()->setState(ASDownloaderStateDownloading);
        item->updateUI();
    }
    refreshButtons();
}

void JTDownloadWidget::downloaderProgressSlot(Lintrow* downloader, double progress, int, QString info)
{
    JTDownloadItemWidget* item = itemFor(downloader);
    if (item && item->resource()->state() == ASDownloaderStateDownloading)
        item->setProgress(progress, info);
}

void JTDownloadWidget::downloaderCompleteSlot(Lintrow* downloader, ASDownloaderState state)
{
    if (JTDownloadItemWidget* item = itemFor(downloader)) {
        item->resource()->setState(state);
        item->updateUI();
    }
    refreshButtons();
}

bool JTDownloadWidget::isDownloading() const
{
    for (const JTDownloadURL* address : m_urls) {
        if (!address->resources().isEmpty()
            && address->resources().first()->state() == ASDownloaderStateDownloading)
            return true;
    }
    return false;
}

void JTDownloadWidget::removeSelected()
{
    const QList<int> selected = m_grid->selectedIndexes();
    if (selected.isEmpty())
        return;
    QList<int> removable;
    bool busy = false;
    for (int index : selected) {
        if (index < 0 || index >= m_urls.size())
            continue;
        if (m_urls[index]->isBusy())
            busy = true;
        else
            removable << index;
    }
    std::sort(removable.begin(), removable.end(), std::greater<int>());
    m_grid->removeItems(removable);
    for (int index : removable)
        delete m_urls.takeAt(index);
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
    if (chosen.isEmpty())
        return;
    JTUtility::setDownloadPath(chosen);
    showDownloadPath();
}

void JTDownloadWidget::on_showPath_clicked()
{
    const QString folder = JTUtility::downloadPath();
    QDir().mkpath(folder);
    ASPlatform::showInFileManager(folder);
}
