#pragma once

#include <atomic>
#include <cstdint>

#include "ASBoundedQueue.h"
#include "ASEvent.h"
#include "ASFFmpegPointers.h"
#include "ASThread.h"
#include "ASTranscodingSource.h"

extern "C" {
#include <libavutil/rational.h>
}

class ASFrame;

// The first stage of a conversion: demultiplexing, decoding and whatever
// the source does to its frames (edits, burnt-in subtitles), on a thread of
// its own, a few frames ahead of the task that re-times them. Each stream
// has a small queue. The thread reads the stream whose last frame ends
// first, as the task takes them, so the source sees its calls in the order
// it would without the thread (a merge's members line up by that order);
// only when that stream's queue is full and the task waits for the other
// one does it read the other. Memory stays bounded. A copied stream is read
// as packets.
//
// Without a thread (direct) every call goes straight to the source on the
// caller's thread, as the task did before it had stages.
//
// Create for a source (borrowed; it outlives the reader), start(), take
// frames or packets on one consumer thread, stop() (the destructor stops
// too). Between start() and stop() only the reader's thread uses the source.
class ASSourceReader final : public ASThread {
public:
    // How a stream is read.
    enum Mode {
        kSkip,
        kFrames,
        kPackets,
    };

    explicit ASSourceReader(ASTranscodingSource* source);
    ~ASSourceReader() override;
    ASSourceReader(const ASSourceReader&) = delete;
    ASSourceReader& operator=(const ASSourceReader&) = delete;

    // Starts reading; `threaded` false (or a thread that cannot be made)
    // reads on demand instead. A picture counts as lasting `frameDuration`
    // ticks, the output's frame length, as it does for the task.
    void start(Mode video, Mode audio, int64_t frameDuration, bool threaded);
    // Ends the thread and drops what it had read ahead. Consumer thread.
    void stop();

    // Consumer thread; the source's calls, from the queues. When nothing is
    // ready they wait a little and return null while the stream goes on.
    // New frame or packet (the caller releases or frees it), or null.
    ASVideoFrame* nextVideo();
    ASAudioFrame* nextAudio();
    AVPacket* nextPacket(ASMediaType type);
    // True once everything of that stream has been handed out.
    bool decodeEnd(ASMediaType type);

protected:
    // The reader's own thread.
    void execute(void* param) override;

private:
    struct Item {
        ASReleased<ASFrame> frame;
        AVPacketPtr packet;
    };
    struct Lane {
        Lane(ASMediaType kind, size_t capacity)
            : type(kind)
            , queue(capacity)
        {
        }
        const ASMediaType type;
        Mode mode = kSkip;
        ASBoundedQueue<Item> queue;
        AVRational packetTimeBase{ 0, 1 };
        // Reader's side.
        int64_t lastTime = 0;
        bool ended = false;
        // The source gave nothing without ending: the other stream goes
        // first for once.
        bool idle = false;
        // The consumer found the queue empty and waits for it.
        std::atomic<bool> starved{ false };
        // Consumer's side.
        std::atomic<bool> handedOut{ false };
    };

    Lane& laneOf(ASMediaType type) { return type == ASMediaTypeAudio ? m_audio : m_video; }
    Lane* laneToRead();
    bool readOne(Lane& lane);
    bool take(Lane& lane, Item* item);
    bool sourceEnded(Lane& lane);

    ASTranscodingSource* m_source;
    bool m_threaded = false;
    int64_t m_frameDuration = 0;
    std::atomic<bool> m_quit{ false };
    // Set by the consumer whenever it takes something (there is room again)
    // or finds nothing.
    ASEvent m_room;
    Lane m_video;
    Lane m_audio;
};
