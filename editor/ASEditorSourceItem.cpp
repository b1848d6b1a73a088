/*
 * Feeds the player from a transcoding source and answers its frame, seek, stream and duration
 * queries from that source. It holds the source, retained, and its two descriptions, releasing all
 * three in the destructor. Each decoded video frame is also submitted to the preview pipeline so
 * edits can be prepared ahead. A seek clears the pipeline so frames prepared for the old position
 * are dropped.
 */
#include "ASEditorSourceItem.h"

#include "ASAudioDescription.h"
#include "ASAudioFrame.h"
#include "ASEditorPreviewPipeline.h"
#include "ASTranscodingSource.h"
#include "ASVideoDescription.h"
#include "ASVideoFrame.h"

ASEditorSourceItem::ASEditorSourceItem(ASTranscodingSource* source) : m_source(source)
{
    if (m_source) {
        m_source->retain();
        m_audioDescription = m_source->audioDescription();
        m_videoDescription = m_source->videoDescription();
    }
}

ASEditorSourceItem::~ASEditorSourceItem()
{
    if (m_audioDescription)
        m_audioDescription->release();
    if (m_videoDescription)
        m_videoDescription->release();
    if (m_source)
        m_source->release();
}

ASAudioDescription* ASEditorSourceItem::playerAudioDescription()
{
    return m_audioDescription;
}

int ASEditorSourceItem::playerNextAudioFrame(ASAudioFrame** out)
{
    // Returns 0 with a frame, 1 when decoding has ended or there is no source, and -1 when no
    // frame came but decoding has not ended.
    if (!m_source)
        return 1;
    *out = m_source->nextAudio();
    if (*out)
        return 0;
    return m_source->decodeEnd(ASMediaTypeAudio) ? 1 : -1;
}

int ASEditorSourceItem::playerSeek(long long ticks)
{
    if (m_pipeline)
        m_pipeline->clear();
    // 0 only when there is a source and its seek succeeds.
    return m_source && m_source->seekTo(ticks) ? 0 : -1;
}

bool ASEditorSourceItem::playerHasAudio()
{
    return m_source && m_source->hasAudioStream();
}

long long ASEditorSourceItem::playerAudioDuration()
{
    // Audio and video both report the whole file's duration.
    return m_source ? (long long)m_source->getFileDuration() : 0;
}

int ASEditorSourceItem::playerNextVideoFrame(ASVideoFrame** out)
{
    if (!m_source)
        return 1;
    *out = m_source->nextVideo();
    if (*out) {
        if (m_pipeline)
            m_pipeline->submit(*out);
        return 0;
    }
    return m_source->decodeEnd(ASMediaTypeVideo) ? 1 : -1;
}

bool ASEditorSourceItem::playerHasVideo()
{
    return m_source && m_source->hasVideoStream();
}

long long ASEditorSourceItem::playerVideoDuration()
{
    return m_source ? (long long)m_source->getFileDuration() : 0;
}

ASVideoDescription* ASEditorSourceItem::playerVideoDescription()
{
    return m_videoDescription;
}

float ASEditorSourceItem::playerFrameRate()
{
    return m_source ? m_source->getVideoFrameRate() : 0.0f;
}
