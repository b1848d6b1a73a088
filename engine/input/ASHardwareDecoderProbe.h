#pragma once

#include <atomic>
#include <functional>

extern "C" {
#include <libavutil/pixfmt.h>
}

struct AVCodec;
struct AVCodecContext;

// Finds a hardware configuration of a video decoder that works on this
// machine: each device configuration of the decoder in turn gets a context,
// a device and an open, and must then decode a first frame; the first that
// does is kept. Each failure says why on standard error and the next one is
// tried.
class ASHardwareDecoderProbe {
public:
    // A new context for the decoder with the stream's parameters (caller of
    // the probe frees it on failure), or null.
    using NewContext = std::function<AVCodecContext*()>;
    // Takes the opened context and decodes one frame with it. True keeps the
    // context (the callee owns it from then on); false means the callee has
    // freed it.
    using Proof = std::function<bool(AVCodecContext*)>;
    using GetFormat = AVPixelFormat (*)(AVCodecContext*, const AVPixelFormat*);

    // True when a configuration passed the proof. While one is tried,
    // *hwPixelFormat holds its surface format (the `getFormat` callback reads
    // it through `opaque`); it is -1 again after each failure.
    static bool open(const AVCodec* decoder, const NewContext& newContext, void* opaque, GetFormat getFormat,
                     std::atomic<int>* hwPixelFormat, const Proof& proof, const void* owner);
};
