#pragma once

#include <atomic>
#include <functional>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

// Feeds one decoder (video or audio) packet by packet and takes its frames:
// a damaged packet is skipped, a decoder that keeps refusing is reset and,
// after too many failures in a row, the stream is given up until a seek; at
// the end of the input the decoder is drained of what it still holds.
//
// Used by one thread at a time (the owner's decode lock); gaveUp() may be
// read from any thread.
class ASStreamDecoder {
public:
    // Returns the stream's next packet (the I/O source keeps it until it is
    // freed with ASIOSource rules), or null when there is none yet.
    using NextPacket = std::function<const AVPacket*()>;
    // Called for every seek marker met (markers in a row flush the decoder
    // once).
    using OnSeek = std::function<void()>;

    // `owner` names the object in diagnostic lines.
    explicit ASStreamDecoder(const void* owner) : m_owner(owner) {}

    // The next decoded frame (new, caller frees with av_frame_free), its pts
    // set from the best-effort timestamp; null when the decoder has nothing
    // now, the input is exhausted or the stream was given up.
    AVFrame* nextFrame(AVCodecContext* context, const NextPacket& next, const OnSeek& onSeek);

    // Forgets everything about the feeding: after opening, closing or
    // rewinding the decoder.
    void reset();
    // A seek may bring the stream back.
    void clearGaveUp() { m_gaveUp = false; }
    bool gaveUp() const { return m_gaveUp.load(); }

    // Invalid packets (or decoding errors) in a row that are skipped; the
    // next one ends the stream.
    static constexpr int kMaxFailuresInARow = 20;

private:
    int sendPacket(AVCodecContext* context, const NextPacket& next, const OnSeek& onSeek);
    bool noteFailure();

    const void* m_owner;
    // The input had no packet left and the decoder was asked to give up what
    // it still holds.
    bool m_draining = false;
    int m_failures = 0;
    std::atomic<bool> m_gaveUp{false};
};
