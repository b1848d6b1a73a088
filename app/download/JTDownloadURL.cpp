#include "JTDownloadURL.h"

#include "JTDownloadResource.h"
#include "Lintrow.h"

namespace {
// An information pass that has heard nothing for this long gives up.
constexpr quint32 kInfoTimeoutMs = 120000;
} // namespace

JTDownloadURL::JTDownloadURL(const QString& url, QObject* parent)
    : m_url(url)
    , m_downloader(new Lintrow(url, kInfoTimeoutMs, false, parent))
{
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
