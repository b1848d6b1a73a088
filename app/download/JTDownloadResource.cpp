/*
 * Presents one playlist entry of a download address to the download card. Most texts and choices
 * are read on demand from the downloader's playlist item at this entry's index. The checked flag
 * lives in the downloader's index set. Only the reported state, waiting flag, progress and speed
 * are held in the resource itself. Every lookup goes through item(), so an index with no entry
 * yields placeholder texts instead of failing.
 */
#include "JTDownloadResource.h"

#include <QImage>

#include "ASPlayListItem.h"
#include "ASVideoFormat.h"
#include "JTDownloadURL.h"
#include "Lintrow.h"

JTDownloadResource::JTDownloadResource(JTDownloadURL* url, int index)
    : m_url(url)
    , m_index(index)
{
}

ASPlayListItem* JTDownloadResource::item() const
{
    // This is null until the playlist has loaded, and for an index outside it.
    const QList<ASPlayListItem*> items = m_url->downloader()->playlistItems();
    return m_index >= 0 && m_index < items.size() ? items[m_index] : nullptr;
}

// No flag is kept here, so all resources of one address share the downloader's single index set.
bool JTDownloadResource::isChecked() const { return m_url->downloader()->downloadIndexset().contains(m_index); }

void JTDownloadResource::setChecked(bool checked)
{
    // The set is copied, changed and written back. A set makes checking twice or unchecking an
    // absent entry harmless.
    QSet<int> set = m_url->downloader()->downloadIndexset();
    if (checked)
        set.insert(m_index);
    else
        set.remove(m_index);
    m_url->downloader()->setDownloadIndexset(set);
}

int JTDownloadResource::formatIndex() const
{
    ASPlayListItem* entry = item();
    return entry ? entry->indexOfFormatSelected() : -1;
}

void JTDownloadResource::setFormatIndex(int index)
{
    ASPlayListItem* entry = item();
    if (!entry)
        return;
    entry->setIndexOfFormatSelected(index);
    // A file of the earlier format is no longer what this entry stands for.
    entry->SetDownloadPathFile(QString());
}

QStringList JTDownloadResource::formatDescriptions() const
{
    QStringList list;
    if (ASPlayListItem* entry = item()) {
        // The list follows the order of tidyFormatList, the same list that formatIndex and
        // setFormatIndex index into.
        for (const ASVideoFormat* format : entry->tidyFormatList())
            list << format->description();
    }
    return list;
}

QString JTDownloadResource::title() const
{
    ASPlayListItem* entry = item();
    return entry && !entry->filename().isEmpty() ? entry->filename() : QStringLiteral("Unknown");
}

namespace {
const ASVideoFormat* chosen(ASPlayListItem* entry)
{
    if (!entry)
        return nullptr;
    entry->indexOfFormatSelected();
    return entry->videoFormatSelected();
}
} // namespace

QString JTDownloadResource::formatText() const
{
    const ASVideoFormat* format = chosen(item());
    return format ? format->extension().toUpper() : QStringLiteral("N/A");
}

QString JTDownloadResource::resolutionText() const
{
    const ASVideoFormat* format = chosen(item());
    if (!format)
        return QStringLiteral("N/A");
    // Numeric sizes are preferred, e.g. 1920 and 1080 give "1920x1080". Otherwise the tool's text
    // is used with its first letter upper-cased, and empty or "unknown" gives "Unknown".
    if (format->width() > 0 && format->height() > 0)
        return QStringLiteral("%1x%2").arg(format->width()).arg(format->height());
    const QString text = format->resolution();
    if (text.isEmpty() || text == QLatin1String("unknown"))
        return QStringLiteral("Unknown");
    return text.left(1).toUpper() + text.mid(1);
}

QString JTDownloadResource::lengthText() const
{
    ASPlayListItem* entry = item();
    const int seconds = entry ? entry->duration() : 0;
    // For example, 3725 seconds → 3725/3600 = 1, 3725/60 % 60 = 2, 3725 % 60 = 5 → "01:02:05".
    // Hours are not wrapped, and a missing entry shows "00:00:00".
    return QString::asprintf("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

QString JTDownloadResource::sizeText() const
{
    const ASVideoFormat* format = chosen(item());
    if (!format)
        return QStringLiteral("Unselected");
    const QString size = format->formatSize();
    return size.isEmpty() || size == QLatin1String("unknown") ? QStringLiteral("Unknown size") : size;
}

QImage* JTDownloadResource::thumbnail() const
{
    ASPlayListItem* entry = item();
    return entry ? entry->thumbnail() : nullptr;
}

QString JTDownloadResource::downloadedFile() const
{
    ASPlayListItem* entry = item();
    return entry ? entry->GetDownloadPathFile() : QString();
}

QString JTDownloadResource::failureReason() const
{
    const Lintrow* downloader = m_url->downloader();
    const QString own = downloader->entryErrorString(m_index);
    // The entry's own error is preferred for playlists. Otherwise the downloader-wide error is
    // used.
    return own.isEmpty() ? downloader->errorString() : own;
}
