#pragma once

#include <cstdint>

#include "ASCodecID.h"
#include "ASFormatID.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
}

class ASAudioDescription;
class ASVideoDescription;
struct AVCodec;
struct AVCodecContext;

// How an output's encoder parameters follow from the preset, the source and
// the codec's option lists: plain functions of what they are given, so that
// each rule can be checked on its own.
class ASEncoderPolicy {
public:
    // Video

    // The preset's size when it has one; else the source's display size
    // clamped to the codec's size list. Both rounded down to even. False
    // when the codec has no size list.
    static bool videoSize(const ASVideoDescription& preset, const ASVideoDescription& source, int* width, int* height);
    // Sets time_base and framerate from the preset, else from the source's
    // rate (`sourceRate`, 0/0 when unknown) as far as the encoder takes it.
    // `owner` names the object in diagnostic lines.
    static void videoTimeBase(AVCodecContext* context, const AVCodec* codec, const ASVideoDescription& preset,
                              AVRational sourceRate, const void* owner);
    // The codec's default frame-rate entry as time base and frame rate.
    static void defaultTimeBase(AVCodecContext* context, ASCodecID codecID);
    // That entry as a frame rate (frames per second).
    static AVRational defaultFrameRate(ASCodecID codecID);
    // Whether `rate` is a rate of pictures at all: rates above 240 are
    // timestamp resolutions of variable-rate inputs (90000/1 ...).
    static bool isPictureRate(AVRational rate);
    // For a picture of width x height at frameRate; `inputFormat` is the
    // source's demuxer name (DV and DVD sources get twice the rate).
    static int64_t videoBitRate(int width, int height, AVRational frameRate, const ASVideoDescription& preset,
                                int quality, const char* inputFormat);
    static AVPixelFormat videoPixelFormat(const AVCodec* codec, const ASVideoDescription& preset);
    // MPEG-2, MJPEG and MPEG-1 settings; the bit rate must be set already.
    static void videoSpecialSetup(AVCodecContext* context);

    // Audio

    // `sourceBitRate` 0 when the source has no audio.
    static int64_t audioBitRate(const ASAudioDescription& preset, int quality, ASFormatID format, int64_t sourceBitRate);
    // `sourceRate` 0 when the source has no audio.
    static int audioSampleRate(const AVCodec* codec, const ASAudioDescription& preset, int64_t sourceRate);
    // `rate` moved to one the container `format` can store for the encoder
    // `codec` (AVCodecID): Flash Video holds 11025, 22050 and 44100 Hz only,
    // except for AAC, which carries its own rate. Others take any rate.
    static int containerSampleRate(ASFormatID format, int codec, int rate);
    // Channel mask; `sourceLayout` and `sourceChannels` 0 without audio.
    static uint64_t audioLayout(const AVCodec* codec, const ASAudioDescription& preset, uint64_t sourceLayout,
                                int sourceChannels);
    // Of the encoder's own layouts: `layout` when listed, else the one with
    // the nearest channel count (the first on ties).
    static uint64_t bestFitAudioLayout(const AVCodec* codec, uint64_t layout, int channels);

    // Quality levels scale the level-0 bit rate and clamp it to the codec's range.
    static int64_t applyQuality(int64_t bitRate, int quality, ASCodecID codecID);

    // Bit rate held to the source's

    // What a source's stream spends: 0 for what is unknown.
    struct SourceStream {
        // FFmpeg codec id (AVCodecID).
        int codec = 0;
        // Bits per second.
        int64_t bitRate = 0;
        // Width x height x frames per second (video only).
        double pixelsPerSecond = 0;
    };
    // An output with no more pixels per second than its source needs no
    // more bits than the source spent on them: at most the source's rate in
    // the source's codec, at most 0.7 of it in H.265 or VP9 from H.264.
    // `rate` otherwise, and when the source's rate is unknown. `codec` is the
    // output's FFmpeg codec id.
    static int64_t capVideoBitRate(int64_t rate, int codec, double pixelsPerSecond, const SourceStream& source);
    // At most the source's rate when the output has the source's codec.
    static int64_t capAudioBitRate(int64_t rate, int codec, const SourceStream& source);
};
