/*
 * Holds a loaded disc and the demuxer sources of its titles. The loader builds it and hands each
 * source's reference to AddSource. The destructor releases those sources before deleting the disc
 * they read through.
 */
#include "ASDVDContext.h"

#include "ASDVDContextPrivate.h"
#include "ASDVDTitle.h"
#include "ASDemuxerSource.h"

ASDVDContext::ASDVDContext(const std::string& path, ASDVDContextPrivate* disc) : m_path(path), m_private(disc) {}

ASDVDContext::~ASDVDContext()
{
    // Sources read through the disc; they go before it closes.
    for (ASDemuxerSource* source : m_sources)
        source->release();
    // Clearing after the releases leaves no pointers to released sources.
    m_sources.clear();
    delete m_private;
}

void ASDVDContext::AddSource(ASDemuxerSource* source)
{
    if (source)
        m_sources.push_back(source);
}

std::string ASDVDContext::volumeName() const { return m_private ? m_private->GetVolumeName() : std::string(); }

int ASDVDContext::GetTitleDemuxingSourceCount() const { return static_cast<int>(m_sources.size()); }

ASDemuxerSource* ASDVDContext::GetTitleDemuxingSource(int i) const
{
    if (i < 0 || i >= GetTitleDemuxingSourceCount())
        return nullptr;
    return m_sources[static_cast<size_t>(i)];
}

ASDVDTitle* ASDVDContext::GetTitleAtIndex(int i) const
{
    ASDemuxerSource* source = GetTitleDemuxingSource(i);
    // The title is the source's I/O source cast to ASDVDTitle; a source over anything else yields
    // null.
    return source ? dynamic_cast<ASDVDTitle*>(source->ioSource()) : nullptr;
}
