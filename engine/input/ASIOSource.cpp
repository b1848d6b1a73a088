/*
 * Holds the packets read for the current video, audio and subtitle streams in three queues, each
 * with its own lock. A get*Packet call takes the front of its queue and asks the subclass's
 * getPacketAtIndex only when the queue is empty. While reading, the subclass files packets of
 * other streams through attachPacketAtIndex, which queues them, parks them for a kept stream or
 * frees them. One shared marker packet enters every queue after a seek, and switching a stream
 * empties its queue.
 */
#include "ASIOSource.h"

extern "C" {
#include <libavcodec/packet.h>
}

ASIOSource::~ASIOSource()
{
    clearAllStreamPacketVector();
    stopKeepingStreams();
}

const AVPacket* ASIOSource::seekMarker()
{
    // Allocated once and never freed: queues compare entries against its
    // address, and several sources hold it at the same time.
    static const AVPacket* const marker = av_packet_alloc();
    return marker;
}

// A null packet is never the marker, even if allocating the marker returned null.
bool ASIOSource::isSeekPacket(const AVPacket* packet) { return packet && packet == seekMarker(); }

const AVPacket* ASIOSource::takeFront(PacketQueue& queue)
{
    ASCriticalSectionLocker locker(queue.lock);
    if (queue.packets.empty())
        return nullptr;
    const AVPacket* packet = queue.packets.front();
    queue.packets.pop_front();
    return packet;
}

void ASIOSource::clearQueue(PacketQueue& queue)
{
    ASCriticalSectionLocker locker(queue.lock);
    for (const AVPacket* packet : queue.packets) {
        // The marker is shared and never freed, so only real packets are freed.
        if (isSeekPacket(packet))
            continue;
        AVPacket* owned = const_cast<AVPacket*>(packet);
        av_packet_free(&owned);
    }
    queue.packets.clear();
}

void ASIOSource::appendToQueue(PacketQueue& queue, const AVPacket* packet)
{
    ASCriticalSectionLocker locker(queue.lock);
    queue.packets.push_back(packet);
}

const AVPacket* ASIOSource::currentPacket(PacketQueue& queue, int stream, std::atomic<bool>* ended)
{
    // A negative stream means none is selected: nothing is read and the ended flag is left alone.
    if (stream < 0)
        return nullptr;
    if (const AVPacket* queued = takeFront(queue))
        return queued;
    const AVPacket* packet = getPacketAtIndex(static_cast<unsigned>(stream));
    // Only an empty read sets the flag; the subtitle path passes no flag, so its end is never
    // recorded here.
    if (!packet && ended)
        *ended = true;
    return packet;
}

const AVPacket* ASIOSource::getCurrentVideoPacket()
{
    return currentPacket(m_videoQueue, m_currentVideoStream.load(), &videoEnded);
}

const AVPacket* ASIOSource::getCurrentAudioPacket()
{
    return currentPacket(m_audioQueue, m_currentAudioStream.load(), &audioEnded);
}

const AVPacket* ASIOSource::getCurrentSubPacket()
{
    return currentPacket(m_subtitleQueue, m_currentSubtitleStream.load(), nullptr);
}

ASIOSource::PacketQueue* ASIOSource::queueForStream(unsigned stream)
{
    const int index = static_cast<int>(stream);
    // A stream number above INT_MAX turns negative in the cast and gets no queue.
    if (index < 0)
        return nullptr;
    // Checked in this order, so an index current for two types, say video 2 and audio 2, feeds the
    // video queue.
    if (index == m_currentVideoStream.load())
        return &m_videoQueue;
    if (index == m_currentAudioStream.load())
        return &m_audioQueue;
    if (index == m_currentSubtitleStream.load())
        return &m_subtitleQueue;
    return nullptr;
}

void ASIOSource::attachPacketAtIndex(unsigned stream, const AVPacket* packet)
{
    if (!packet)
        return;
    if (PacketQueue* queue = queueForStream(stream)) {
        ASCriticalSectionLocker locker(queue->lock);
        // The stream may have been switched while we looked; the switch
        // empties the queue under this lock, so check again inside it.
        if (queueForStream(stream) == queue) {
            queue->packets.push_back(packet);
            return;
        }
    }
    // parkKeptPacket refuses the marker, so a marker for a stream without a queue is dropped
    // unfreed.
    if (parkKeptPacket(stream, packet))
        return;
    // Nobody decodes this stream: the packet would otherwise be lost unfreed.
    if (!isSeekPacket(packet)) {
        AVPacket* owned = const_cast<AVPacket*>(packet);
        av_packet_free(&owned);
    }
}

const AVPacket* ASIOSource::takeQueuedPacketAtIndex(unsigned stream)
{
    PacketQueue* queue = queueForStream(stream);
    return queue ? takeFront(*queue) : nullptr;
}

// A queue whose stream is none keeps its marker until it is cleared or its stream is set, since
// currentPacket returns before taking from it.
void ASIOSource::attachSeekPacket()
{
    appendToQueue(m_subtitleQueue, seekMarker());
    appendToQueue(m_videoQueue, seekMarker());
    appendToQueue(m_audioQueue, seekMarker());
}

void ASIOSource::clearAllStreamPacketVector()
{
    clearVideoStreamPacketVector();
    clearAudioStreamPacketVector();
    clearSubtitleStreamPacketVector();
    // Kept queues are emptied but stay registered, unlike in stopKeepingStreams.
    ASCriticalSectionLocker locker(m_keptLock);
    for (auto& kept : m_kept)
        clearQueue(*kept.second);
}

void ASIOSource::keepStream(unsigned stream)
{
    ASCriticalSectionLocker locker(m_keptLock);
    // Keeping a stream twice leaves its queue and the packets in it untouched.
    if (!m_kept.count(stream))
        m_kept[stream].reset(new PacketQueue);
}

void ASIOSource::stopKeepingStreams()
{
    ASCriticalSectionLocker locker(m_keptLock);
    for (auto& kept : m_kept)
        clearQueue(*kept.second);
    m_kept.clear();
}

bool ASIOSource::parkKeptPacket(unsigned stream, const AVPacket* packet)
{
    if (isSeekPacket(packet))
        return false;
    ASCriticalSectionLocker locker(m_keptLock);
    const auto kept = m_kept.find(stream);
    if (kept == m_kept.end())
        return false;
    appendToQueue(*kept->second, packet);
    return true;
}

AVPacket* ASIOSource::takeKeptPacket(unsigned stream)
{
    ASCriticalSectionLocker locker(m_keptLock);
    const auto kept = m_kept.find(stream);
    // The caller owns the packet it takes and must free it.
    return kept == m_kept.end() ? nullptr : const_cast<AVPacket*>(takeFront(*kept->second));
}

void ASIOSource::clearVideoStreamPacketVector() { clearQueue(m_videoQueue); }

void ASIOSource::clearAudioStreamPacketVector() { clearQueue(m_audioQueue); }

void ASIOSource::clearSubtitleStreamPacketVector() { clearQueue(m_subtitleQueue); }

void ASIOSource::setCurrentVideoStream(unsigned stream)
{
    ASCriticalSectionLocker locker(m_videoQueue.lock);
    // Assigned and emptied under the queue's lock, so attachPacketAtIndex, which checks again
    // under that lock, never adds an old stream's packet after the emptying.
    m_currentVideoStream = static_cast<int>(stream);
    clearQueue(m_videoQueue);
}

void ASIOSource::setCurrentAudioStream(unsigned stream)
{
    ASCriticalSectionLocker locker(m_audioQueue.lock);
    m_currentAudioStream = static_cast<int>(stream);
    clearQueue(m_audioQueue);
}

void ASIOSource::setCurrentSubtitleStream(unsigned stream)
{
    ASCriticalSectionLocker locker(m_subtitleQueue.lock);
    m_currentSubtitleStream = static_cast<int>(stream);
    clearQueue(m_subtitleQueue);
}

int ASIOSource::getCurrentVideoStream() const { return m_currentVideoStream.load(); }

int ASIOSource::getCurrentAudioStream() const { return m_currentAudioStream.load(); }

int ASIOSource::getCurrentSubtitleStream() const { return m_currentSubtitleStream.load(); }
