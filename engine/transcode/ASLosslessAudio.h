#pragma once

#include <cstdint>

struct AVCodec;
struct AVCodecContext;
class ASAudioDescription;

// What a lossless encoder (FLAC, ALAC) needs to give back exactly the
// source's sound: the source's sample depth and sample rate, where the
// preset leaves them on automatic. Other encoders are not concerned.
class ASLosslessAudio {
public:
    static bool isLossless(const AVCodec* codec);

    // Sets the sample format (and bits per sample) of `context` for
    // `codec` to hold the source's samples unchanged: the encoder's 32-bit
    // integer format for sources deeper than 16 bits, its 16-bit one for
    // 16-bit and 8-bit sources. False, with `context` untouched, when
    // `codec` is not lossless, there is no source or the source's samples
    // are floating point.
    static bool chooseSampleFormat(const AVCodec* codec, const ASAudioDescription* source, AVCodecContext* context);

    // `sourceRate` when `codec` is lossless and accepts it, else 0.
    static int keptSampleRate(const AVCodec* codec, int64_t sourceRate);
};
