#pragma once

#include <cstdint>
#include <functional>

#include "ASFFmpegPointers.h"

struct AVCodecContext;

// Cuts audio into the frame size the encoder takes (encoders with a fixed
// frame size refuse anything else) and stamps each piece with its running
// sample count, the presentation time in the encoder's 1/sample-rate base.
// Encoders that take any frame size get the frames as they come.
//
// One per audio encoder, used by the destination's feeding thread only.
class ASAudioRechunker {
public:
    // Encodes and writes one frame; 0 or more on success, negative stops.
    using Write = std::function<int(AVFrame*)>;

    // `owner` names the object in diagnostic lines.
    explicit ASAudioRechunker(const void* owner) : m_owner(owner) {}

    // `frame` is in the encoder's format; its data is copied or re-stamped.
    // Negative: a buffer could not be had (an FFmpeg error code) or a write
    // failed (its result).
    int push(AVCodecContext* encoder, AVFrame* frame, const Write& write);
    // The samples still held go out as a short last frame where the encoder
    // takes one, otherwise padded with silence to a whole frame.
    int flush(AVCodecContext* encoder, const Write& write);
    // The running count starts at `samples` instead of 0 (a track that
    // begins later than the output).
    void startAt(int64_t samples) { m_audioPts = samples; }
    // The samples taken so far, handed out or held.
    int64_t samplesTaken() const { return m_audioPts + m_remainSamples; }
    // Forgets held samples and the running count.
    void reset();

private:
    int ensureBuffer(AVCodecContext* encoder);

    const void* m_owner;
    AVFramePtr m_remainFrame;
    int m_remainSamples = 0;
    int64_t m_audioPts = 0;
};
