#pragma once

#include <memory>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

class ASObject;
struct AVCodecContext;
struct AVFormatContext;
struct AVPacket;

// Owning pointers for the FFmpeg objects (and reference-counted engine
// objects) that engine implementations hold, so that no early return leaks
// them. Members and locals only: public interfaces hand out engine objects
// or borrowed FFmpeg pointers, never these.

struct AVFrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using AVFramePtr = std::unique_ptr<AVFrame, AVFrameDeleter>;

struct SwsContextDeleter {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
using SwsContextPtr = std::unique_ptr<SwsContext, SwsContextDeleter>;

struct AVCodecContextDeleter {
    void operator()(AVCodecContext* context) const;
};
using AVCodecContextPtr = std::unique_ptr<AVCodecContext, AVCodecContextDeleter>;

struct AVPacketDeleter {
    void operator()(AVPacket* packet) const;
};
using AVPacketPtr = std::unique_ptr<AVPacket, AVPacketDeleter>;

// An output context: closes its file (unless the muxer has none) and frees it.
struct AVOutputContextDeleter {
    void operator()(AVFormatContext* context) const;
};
using AVOutputContextPtr = std::unique_ptr<AVFormatContext, AVOutputContextDeleter>;

// An input context opened by avformat_open_input: closes its input and frees it.
struct AVInputContextDeleter {
    void operator()(AVFormatContext* context) const;
};
using AVInputContextPtr = std::unique_ptr<AVFormatContext, AVInputContextDeleter>;

// Drops the holder's reference of an engine object.
struct ASObjectReleaser {
    void operator()(const ASObject* object) const;
};
template <class T>
using ASReleased = std::unique_ptr<T, ASObjectReleaser>;
