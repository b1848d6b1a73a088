/*
 * Holds one video's formats and turns the raw list into the choice list. Formats are grouped into
 * audio-only, video-only and complete ones without duplicates, and each video-only one is paired
 * with its best audio. The result is sorted best first. The selected index refers to the tidy
 * list, so a rebuild that shrinks the list can clear it.
 */
#include "ASPlayListItem.h"

#include "ASMergeFormat.h"
#include "ASVideoFormat.h"

#include <algorithm>

ASPlayListItem::ASPlayListItem(QObject* parent)
    : QObject(parent)
{
}

ASPlayListItem::~ASPlayListItem()
{
    // Merged formats point into the raw ones: they go first.
    qDeleteAll(m_mergedFormats);
    qDeleteAll(m_originalFormats);
}

void ASPlayListItem::addFormat(ASVideoFormat* format)
{
    if (!format)
        return;
    // Becomes a child, but the destructor deletes it explicitly, after the merged formats that
    // point at it.
    format->setParent(this);
    m_originalFormats.append(format);
}

int ASPlayListItem::indexOfFormatSelected()
{
    // The best entry becomes the choice lazily, at the first read.
    if (m_selectedIndex < 0 && !m_tidyFormats.isEmpty())
        m_selectedIndex = 0;
    return m_selectedIndex;
}

void ASPlayListItem::setIndexOfFormatSelected(int index)
{
    // Out-of-range values are ignored: with 3 entries, 3 changes nothing while -1 clears the
    // choice.
    if (index >= -1 && index < m_tidyFormats.size())
        m_selectedIndex = index;
}

ASVideoFormat* ASPlayListItem::videoFormatSelected() const
{
    if (m_selectedIndex < 0 || m_selectedIndex >= m_tidyFormats.size())
        return nullptr;
    return m_tidyFormats.at(m_selectedIndex);
}

bool ASPlayListItem::formatExistInArray(const ASVideoFormat* format, const QList<ASVideoFormat*>& list)
{
    // Compares values with operator==, not pointers, so an equal format under another object
    // counts as present.
    return std::any_of(list.cbegin(), list.cend(),
                       [format](const ASVideoFormat* entry) { return *entry == *format; });
}

ASVideoFormat* ASPlayListItem::findBestAudioForVideo(const QList<ASVideoFormat*>& list, const ASVideoFormat* video)
{
    ASVideoFormat* best = nullptr;
    for (ASVideoFormat* audio : list) {
        if (!video->canMerge(audio))
            continue;
        // A candidate replaces the current best unless the best is strictly better than it, so of
        // two equal candidates the later one wins.
        if (!best || !best->betterThan(audio))
            best = audio;
    }
    return best;
}

void ASPlayListItem::mergeAndFilterOriginalFmt()
{
    qDeleteAll(m_mergedFormats);
    m_mergedFormats.clear();
    m_tidyFormats.clear();

    QList<ASVideoFormat*> audioOnly;
    QList<ASVideoFormat*> videoOnly;
    QList<ASVideoFormat*> complete;
    for (ASVideoFormat* format : std::as_const(m_originalFormats)) {
        // Within each group the first of several equal formats is kept.
        QList<ASVideoFormat*>& kind = format->audioOnly() ? audioOnly : format->videoOnly() ? videoOnly : complete;
        if (!formatExistInArray(format, kind))
            kind.append(format);
    }

    for (ASVideoFormat* video : std::as_const(videoOnly)) {
        if (ASVideoFormat* audio = findBestAudioForVideo(audioOnly, video))
            m_mergedFormats.append(new ASMergeFormat(audio, video, this));
    }

    // Video-only formats are offered alone only when nothing with sound exists. Otherwise a
    // video-only format without a matching audio is left out.
    if (!m_mergedFormats.isEmpty() || !complete.isEmpty()) {
        for (ASMergeFormat* merged : std::as_const(m_mergedFormats))
            m_tidyFormats.append(merged);
        m_tidyFormats += complete;
    } else {
        m_tidyFormats += videoOnly;
    }
    // Audio-only formats are always offered.
    m_tidyFormats += audioOnly;

    // stable_sort keeps formats that betterThan ranks neither way in insertion order: merged, then
    // complete, then audio-only.
    std::stable_sort(m_tidyFormats.begin(), m_tidyFormats.end(),
                     [](const ASVideoFormat* a, const ASVideoFormat* b) { return a->betterThan(b); });
    // An index still inside the list is kept as it is.
    if (m_selectedIndex >= m_tidyFormats.size())
        m_selectedIndex = -1;
}
