#include "JTDownloadURL.h"

#include "ASMediaFileCheck.h"
#include "JTDownloadResource.h"
#include "Lintrow.h"

namespace {
// An information pass that has heard nothing for this long gives up.
constexpr quint32 kInfoTimeoutMs = 120000;
} // namespace

JTDownloadURL::JTDownloadURL(const QString& url, QObject* parent)
    : m_url(url)
    // With the playlist flag a page of several videos lists them all; a page
    // of one video reads the same either way.
    , m_downloader(new Lintrow(url, kInfoTimeoutMs, true, parent))
{
    m_downloader->setFileCheck(&ASMediaFileCheck::problem);
}

JTDownloadURL::~JTDownloadURL()
{
    qDeleteAll(m_resources);
    m_downloader->terminateDownload();
    delete m_downloader;
}

void JTDownloadURL::makeResources()
{
    qDeleteAll(m_resources);
    m_resources.clear();
    for (int i = 0; i < m_downloader->numberOfVideoInPlaylist(); ++i)
        m_resources << new JTDownloadResource(this, i);
}

bool JTDownloadURL::isBusy() const
{
    if (m_downloader->isRunning())
        return true;
    for (const JTDownloadResource* resource : m_resources) {
        if (resource->isBusy())
            return true;
    }
    return false;
}

bool JTDownloadURL::canStart() const
{
    if (m_resources.isEmpty() || m_downloader->isRunning())
        return false;
    if (isPlaylist())
        return !pendingResources().isEmpty();
    const ASDownloaderState state = m_resources.first()->state();
    const bool startable = state == ASDownloaderStateInfoLoaded || state == ASDownloaderStateTerminated;
    if (!startable)
        return false;
    for (const JTDownloadResource* resource : m_resources) {
        if (resource->isChecked())
            return true;
    }
    return false;
}

namespace {
bool isStartable(const JTDownloadResource* resource)
{
    const ASDownloaderState state = resource->state();
    return state == ASDownloaderStateInfoLoaded || state == ASDownloaderStateTerminated || resource->isFailed();
}
} // namespace

QList<JTDownloadResource*> JTDownloadURL::pendingResources() const
{
    QList<JTDownloadResource*> pending;
    for (JTDownloadResource* resource : m_resources) {
        if (resource->isChecked() && isStartable(resource))
            pending << resource;
    }
    return pending;
}

bool JTDownloadURL::startDownload(const QString& folder, const QSet<int>& entries)
{
    if (!isPlaylist())
        return m_downloader->downloadToFolder(folder);
    // The pass takes its entries from the index set when it starts; the
    // user's checks come back right after.
    const QSet<int> checked = m_downloader->downloadIndexset();
    m_downloader->setDownloadIndexset(entries);
    const bool started = m_downloader->downloadToFolder(folder);
    m_downloader->setDownloadIndexset(checked);
    return started;
}
