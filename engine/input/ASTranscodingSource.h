#pragma once

#include <cstdint>
#include <string>

#include "ASCodecID.h"
#include "ASObject.h"

class ASAudioDescription;
class ASAudioFrame;
class ASBufferSrcParameter;
class ASIOSource;
class ASMetadata;
class ASSubtitleFrame;
class ASVideoDescription;
class ASVideoFrame;
struct AVBufferRef;
struct AVCodecParameters;
struct AVPacket;
struct AVRational;

// Kind of a stream, as the frame calls and decodeEnd() name it.
enum ASMediaType : int32_t {
    ASMediaTypeVideo = 0,
    ASMediaTypeAudio = 1,
    ASMediaTypeSubtitle = 2,
};

// The engine's frame source: decoded video, audio and subtitle frames of one
// input (a file, a DVD title, or several members played one after another).
// All times are ASTimebase ticks (microseconds) unless a method says otherwise.
//
// Ownership: frames and descriptions marked "new" belong to the caller, who
// releases them; everything else is borrowed from the source and lives as long
// as it does.
class ASTranscodingSource : public ASObject {
public:
    ASTranscodingSource() = default;
    ~ASTranscodingSource() override = default;

    // Repositions every stream to `time`. False when the source refuses or the
    // input cannot seek; the frame calls then go on where they were.
    virtual bool seekTo(int64_t time) = 0;
    // New frame, or null at the end of the stream or on a decoding failure
    // (ask decodeEnd() which it was).
    virtual ASAudioFrame* nextAudio() = 0;
    // New frame, or null as for nextAudio().
    virtual ASVideoFrame* nextVideo() = 0;
    // New subtitle, or null when none is left or decoding failed.
    virtual ASSubtitleFrame* nextSubtitle() = 0;
    virtual uint64_t getFileDuration() = 0;
    // Borrowed; null when the source has none.
    virtual ASMetadata* metaData() const = 0;
    // FFmpeg codec id (AVCodecID) of the current subtitle decoder, 0 if none.
    virtual int subtitleCodecID() const = 0;
    virtual ASCodecID audioCodecID() = 0;
    virtual ASCodecID videoCodecID() = 0;
    virtual bool hasSubtitleStream() const = 0;
    // Borrowed text, or null.
    virtual const char* sourceFilePath() = 0;
    // Borrowed, or null for sources that do not demultiplex themselves.
    virtual ASIOSource* ioSource() = 0;
    // Borrowed hardware device context of the video decoder; null when the
    // video is decoded in software.
    virtual AVBufferRef* contextBufferRef() = 0;
    // Decoding video ahead on a thread of its own.
    virtual void setDecodeCacheEnabled(bool enabled) = 0;
    // New filter-source parameters for `stream` (-1: the current video
    // stream), or null when the stream is not current.
    virtual ASBufferSrcParameter* bufferSrcParameterFromStream(int stream) const = 0;
    // New description, or null.
    virtual ASAudioDescription* audioDescription() const = 0;
    // New description, or null.
    virtual ASVideoDescription* videoDescription() const = 0;
    virtual bool hasVideoStream() = 0;
    virtual bool hasAudioStream() = 0;
    // True once the stream of that kind has delivered everything.
    virtual bool decodeEnd(ASMediaType type) = 0;
    // Frames per second, 0 when unknown.
    virtual float getVideoFrameRate() = 0;
    virtual int64_t getVideoFrameRateNum() const = 0;
    virtual int64_t getVideoFrameRateDen() const = 0;
    // Short name of the demuxer ("mov,mp4,m4a,3gp,3g2,mj2", "vob" ...); borrowed.
    virtual const char* inputFormatName() const = 0;
    // Start time of the current stream of that kind, in its stream time base.
    virtual int64_t getStartTime(ASMediaType type) = 0;
    // Why the input could not be read past its first seconds since the last
    // seek, in words for the user; empty when it could. Asked once its
    // frames have ended early.
    virtual std::string readFailure() { return {}; }
    // The window of the input that a merge plays: its start and its length.
    virtual int64_t mergeStartTime() { return 0; }
    virtual int64_t mergeLength() { return static_cast<int64_t>(getFileDuration()); }
    // Why the source cannot give what it was asked for, in words for the
    // user ("the subtitle /x/cues.srt cannot be applied: ..."), once that is
    // known; empty while it works. A source that fails ends its streams, so
    // a conversion asks when they end. Any thread.
    virtual std::string sourceFailureReason() const { return std::string(); }

    // The stream as the input stores it, for keeping it as it is.

    // Borrowed parameters of the current stream of `type` as the input
    // stores it (compressed), and in `timeBase` (may be null) the time base
    // of its packets; null when the source has no such stream to show.
    virtual const AVCodecParameters* streamParameters(ASMediaType /*type*/, AVRational* /*timeBase*/) const
    {
        return nullptr;
    }
    // Whether nextPacket() may hand out that stream's packets to be copied:
    // nothing the source does changes the frames of that kind (no edit,
    // burnt-in subtitle, gain or turning) and nothing else reads its packets.
    virtual bool canCopyStream(ASMediaType /*type*/) const { return false; }
    // The next packet of the current stream of `type`, in decoding order
    // (new; the caller frees it with av_packet_free), its timestamps in the
    // streamParameters time base on the timeline of the frames; null at the
    // end. A stream whose packets are taken gives no frames any more: both
    // read the same packets.
    virtual AVPacket* nextPacket(ASMediaType /*type*/) { return nullptr; }
};
