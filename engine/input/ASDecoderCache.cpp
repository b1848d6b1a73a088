#include "ASDecoderCache.h"

#include "ASDemuxerSource.h"
#include "ASVideoFrame.h"

namespace {
constexpr long kIdleWaitMs = 100;
constexpr long kConsumerWaitMs = 10;
}  // namespace

ASDecoderCache::ASDecoderCache(ASDemuxerSource* source) : m_source(source) { start(nullptr); }

ASDecoderCache::~ASDecoderCache()
{
    stop();
    waitUntilExit();
    discardFrames();
}

void ASDecoderCache::stop()
{
    m_quit = true;
    m_producerEvent.setEvent();
    m_consumerEvent.setEvent();
}

void ASDecoderCache::execute(void*)
{
    while (!m_quit) {
        if (!m_full) {
            if (ASVideoFrame* frame = m_source->nextFrameDirectly()) {
                if (appendFrame(frame) < kCapacity)
                    continue;
                markFullIfStillFull();
            } else {
                markFinished();
            }
        }
        m_producerEvent.waitEvent(kIdleWaitMs);
    }
}

size_t ASDecoderCache::appendFrame(ASVideoFrame* frame)
{
    size_t count;
    {
        ASCriticalSectionLocker locker(m_framesLock);
        // Checked under the lock that seekTo() holds while it disables the
        // cache, so no frame from before a seek slips in after the discard.
        if (!m_enabled) {
            frame->release();
            return m_frames.size();
        }
        m_frames.push_back(frame);
        // A decoder that failed once may deliver again: nothing is finished
        // while frames come.
        m_finished = false;
        count = m_frames.size();
    }
    m_consumerEvent.setEvent();
    return count;
}

void ASDecoderCache::markFullIfStillFull()
{
    // Decided under the lock the consumer takes frames under: a frame taken
    // meanwhile has already made room, and the producer must not sleep on it.
    ASCriticalSectionLocker locker(m_framesLock);
    if (m_frames.size() >= kCapacity)
        m_full = true;
}

void ASDecoderCache::markFinished()
{
    {
        ASCriticalSectionLocker locker(m_framesLock);
        // A disabled cache waits for a seek marker: the end it saw belongs to
        // the position before the seek.
        if (!m_enabled)
            return;
        m_finished = true;
    }
    m_consumerEvent.setEvent();
}

ASVideoFrame* ASDecoderCache::takeFrame()
{
    while (!m_quit) {
        {
            ASCriticalSectionLocker locker(m_framesLock);
            if (!m_frames.empty()) {
                ASVideoFrame* frame = m_frames.front();
                m_frames.pop_front();
                m_full = false;
                m_producerEvent.setEvent();
                return frame;
            }
            if (m_finished)
                return nullptr;
        }
        m_full = false;
        m_producerEvent.setEvent();
        m_consumerEvent.waitEvent(kConsumerWaitMs);
    }
    return nullptr;
}

void ASDecoderCache::setEnabled(bool enabled)
{
    ASCriticalSectionLocker locker(m_framesLock);
    m_enabled = enabled;
}

void ASDecoderCache::discardFrames()
{
    std::deque<ASVideoFrame*> dropped;
    {
        ASCriticalSectionLocker locker(m_framesLock);
        dropped.swap(m_frames);
        m_full = false;
    }
    for (ASVideoFrame* frame : dropped)
        frame->release();
    m_producerEvent.setEvent();
}

void ASDecoderCache::clearFinished()
{
    ASCriticalSectionLocker locker(m_framesLock);
    m_finished = false;
}
