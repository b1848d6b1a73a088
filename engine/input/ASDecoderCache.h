#pragma once

#include <atomic>
#include <deque>

#include "ASCriticalSection.h"
#include "ASEvent.h"
#include "ASThread.h"

class ASDemuxerSource;
class ASVideoFrame;

// Decodes the video of a demuxer source ahead of its consumer, on a thread of
// its own, keeping up to kCapacity frames. The thread starts in the
// constructor; the destructor stops it and releases the frames still held.
// Owned by the demuxer source, which must outlive it.
//
// The producer and the consumer wake each other: taking a frame wakes a
// producer waiting for room, adding one wakes a consumer waiting for a frame,
// so the 10 ms and 100 ms waits are only ceilings.
class ASDecoderCache final : public ASThread {
public:
    static constexpr size_t kCapacity = 30;

    explicit ASDecoderCache(ASDemuxerSource* source);
    ~ASDecoderCache() override;

    // The oldest decoded frame (caller releases), waiting for one while the
    // producer is still at work; null once it has nothing more to give.
    // Consumer thread.
    ASVideoFrame* takeFrame();
    // A disabled cache keeps decoding but drops what it decodes: used while a
    // seek is pending, until the decoder meets the seek marker.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled.load(); }
    // Releases every buffered frame.
    void discardFrames();
    // Forgets that decoding had reached the end (after a seek).
    void clearFinished();
    // Asks the thread to end; the destructor waits for it.
    void stop();

protected:
    // Runs on the cache's own thread.
    void execute(void* param) override;

private:
    // Stores `frame` unless the cache is disabled; returns the frame count.
    size_t appendFrame(ASVideoFrame* frame);
    void markFullIfStillFull();
    void markFinished();

    ASDemuxerSource* m_source;
    ASCriticalSection m_framesLock;
    std::deque<ASVideoFrame*> m_frames;
    ASEvent m_producerEvent;
    ASEvent m_consumerEvent;
    std::atomic<bool> m_enabled{true};
    std::atomic<bool> m_full{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_quit{false};
};
