#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "ASCriticalSection.h"
#include "ASStreamDecoder.h"
#include "ASSubtitleTrack.h"
#include "ASTranscodingSource.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

class ASDecoderCache;
class ASGainContext;
struct AVCodec;
struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;
struct AVRational;

// Decodes one input (a file, or a DVD title's ASIOSource) into engine frames.
// Create, openIOSource(), optionally select streams and enable the decode
// cache, seekTo(), then call nextVideo()/nextAudio()/nextSubtitle() until
// decodeEnd(); release when done.
//
// Video is decoded with the first hardware configuration of the decoder that
// opens and decodes a frame, else in software, with FFmpeg's automatic thread
// count. Missing video timestamps are repaired, the current subtitle stream is
// burnt into the pictures, and audio gets the I/O source's per-stream gain.
//
// Threads: nextAudio(), nextVideo(), seekTo() and stream selection may be
// called from the conversion worker while the decode cache runs
// nextFrameDirectly() on its own thread.
class ASOrientationFilter;

class ASDemuxerSource : public ASTranscodingSource {
public:
    // Decodes the file at `path` through a new ASFileIOSource. Nothing is
    // opened yet.
    explicit ASDemuxerSource(const char* path);
    // Takes over the caller's reference to `ioSource` (DVD titles).
    explicit ASDemuxerSource(ASIOSource* ioSource);
    ~ASDemuxerSource() override;
    ASDemuxerSource(const ASDemuxerSource&) = delete;
    ASDemuxerSource& operator=(const ASDemuxerSource&) = delete;

    // Opens the input and its decoders. A negative FFmpeg error when the input
    // cannot be opened; 0 when a video, audio or subtitle decoder is open;
    // -1 when none is.
    int openIOSource(bool flag);

    // Refused (false) for a non-zero time once the video was found to carry
    // no timestamps in an input without audio.
    bool seekTo(int64_t time) override;
    ASAudioFrame* nextAudio() override;
    ASVideoFrame* nextVideo() override;
    ASSubtitleFrame* nextSubtitle() override;
    uint64_t getFileDuration() override;
    ASMetadata* metaData() const override;
    int subtitleCodecID() const override;
    ASCodecID audioCodecID() override;
    ASCodecID videoCodecID() override;
    bool hasSubtitleStream() const override;
    // The I/O source's sourceName(): borrowed, may be null.
    const char* sourceFilePath() override;
    // Borrowed.
    ASIOSource* ioSource() override { return m_ioSource; }
    AVBufferRef* contextBufferRef() override;
    // On: replaces any running cache with a new one. Off: stops the cache.
    void setDecodeCacheEnabled(bool enabled) override;
    // On: after a seek no video frame before the target is handed out, and
    // the decoder does not even decode the pictures before it that no other
    // picture refers to. For players, which show the first frame at or after
    // the target; off by default, where every frame from the key frame on is
    // handed out.
    void setSkipFramesBeforeSeekTarget(bool on)
    {
        m_skipBeforeTarget = on;
        if (!on)
            m_catchingUp = false;
    }
    bool skipsFramesBeforeSeekTarget() const { return m_skipBeforeTarget; }
    ASBufferSrcParameter* bufferSrcParameterFromStream(int stream) const override;
    ASAudioDescription* audioDescription() const override;
    ASVideoDescription* videoDescription() const override;
    bool hasVideoStream() override;
    bool hasAudioStream() override;
    bool decodeEnd(ASMediaType type) override;
    float getVideoFrameRate() override;
    int64_t getVideoFrameRateNum() const override;
    int64_t getVideoFrameRateDen() const override;
    const char* inputFormatName() const override;
    int64_t getStartTime(ASMediaType type) override;
    // The I/O source's.
    std::string readFailure() override;
    // The current stream's parameters and time base as the input has them.
    const AVCodecParameters* streamParameters(ASMediaType type, AVRational* timeBase) const override;
    // Audio without a gain; video that is not turned, carries no burnt-in
    // picture subtitle, comes at a steady rate and is not read ahead by the
    // decode cache.
    bool canCopyStream(ASMediaType type) const override;
    // Packets with the stream's start time taken off, as frames have it.
    AVPacket* nextPacket(ASMediaType type) override;

    // Select container stream `stream` and reopen the decoder of that kind.
    virtual void setCurrentVideoStream(unsigned stream);
    virtual void setCurrentAudioStream(unsigned stream);
    virtual void setCurrentSubtitleStream(unsigned stream);
    virtual int getCurrentVideoStream() const;
    virtual int getCurrentAudioStream() const;
    virtual int getCurrentSubtitleStream() const;

    // Borrowed decoder contexts, null when that decoder is not open.
    AVCodecContext* getCurrentVideoCodecContext() const { return m_videoCodecCtx; }
    AVCodecContext* getCurrentAudioCodecContext() const { return m_audioCodecCtx; }
    AVCodecContext* getCurrentSubtitleCodecContext() const { return m_subtitles.context(); }

    // The video decoder's pixel-format negotiation: the hardware surface
    // format when offered, else AV_PIX_FMT_NONE (the configuration fails).
    static AVPixelFormat getBestFormatForHWAccel(AVCodecContext* context, const AVPixelFormat* formats);

    // The next decoded video frame without subtitles and without the cache
    // (new, caller releases), or null. Runs on the decode cache's thread when
    // the cache is enabled.
    ASVideoFrame* nextFrameDirectly();

private:
    int openVideoCodecContext();
    bool proveHardwareContext(AVCodecContext* context);
    int openSoftwareVideoDecoder(const AVCodec* decoder, const AVCodecParameters* parameters);
    AVCodecContext* newVideoContext(const AVCodec* decoder, const AVCodecParameters* parameters) const;
    int openAudioCodecContext();
    void closeVideoCodecContext();
    void closeAudioCodecContext();

    void onVideoSeekMarker();
    const AVPacket* nextVideoPacket();
    bool beforeSeekTarget(int64_t pts, const AVRational& timeBase) const;
    AVFrame* downloadHardwareFrame(AVFrame* frame);
    void videoPtsCorrection(AVFrame* frame, const AVRational& timeBase, int64_t startTime);
    void audioPtsCorrection(AVFrame* frame, const AVRational& timeBase, int64_t startTime);
    ASAudioFrame* applyGain(ASAudioFrame* frame);
    void dropGainContext();
    void stopDecoderCache();
    std::shared_ptr<ASDecoderCache> currentCache() const;
    int currentStream(ASMediaType type) const;
    bool burnsPictureSubtitles() const;
    void resetVideoTimeline();

    ASIOSource* m_ioSource = nullptr;
    std::atomic<int> m_hwPixelFormat{-1};
    ASGainContext* m_gainContext = nullptr;
    ASCriticalSection m_gainLock;
    // Shared so that a consumer waiting in takeFrame() keeps the cache alive
    // while another call replaces it.
    std::shared_ptr<ASDecoderCache> m_decoderCache;
    // Guards the m_decoderCache pointer (never held while waiting for frames).
    mutable ASCriticalSection m_cacheLock;
    std::atomic<bool> m_decodeCacheEnabled{false};
    std::atomic<int64_t> m_lastVideoPts{0};
    // False until the first repaired video frame after opening or a seek,
    // which is stamped at the position itself rather than one frame later.
    std::atomic<bool> m_hasLastVideoPts{false};
    std::atomic<bool> m_waitKeyFrame{false};
    std::atomic<bool> m_videoTimestampsValid{true};
    std::atomic<int64_t> m_lastAudioPts{0};
    std::atomic<int64_t> m_seekTarget{0};
    std::atomic<bool> m_skipBeforeTarget{false};
    // Between a seek marker reaching the video decoder and the first frame
    // at or after the target (only with m_skipBeforeTarget).
    std::atomic<bool> m_catchingUp{false};
    // Set at opening too, so that the first audio frame without a timestamp
    // is stamped at 0 rather than one frame later.
    std::atomic<bool> m_audioSeekPending{true};
    std::atomic<bool> m_hasAudioDecoder{false};
    std::atomic<bool> m_hasVideoDecoder{false};
    // Mutable: asking whether pictures are burnt in first follows a stream
    // selected on the I/O source.
    mutable ASSubtitleTrack m_subtitles{this};
    // Held while a decoder context is used or replaced, so that a stream
    // switch never frees a context under a decoding thread.
    ASCriticalSection m_videoDecodeLock;
    ASCriticalSection m_audioDecodeLock;
    AVCodecContext* m_videoCodecCtx = nullptr;
    AVCodecContext* m_audioCodecCtx = nullptr;
    ASStreamDecoder m_videoFeed{this};
    ASStreamDecoder m_audioFeed{this};
    // Turns pictures upright as the stream's display matrix asks; used
    // under m_videoDecodeLock.
    std::unique_ptr<ASOrientationFilter> m_upright;
    std::atomic<bool> m_uprightSwapsAxes{false};
};
