#include "ASDemuxerSource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "ASAudioDescription.h"
#include "ASAudioFrame.h"
#include "ASBufferSrcParameter.h"
#include "ASCodecID.h"
#include "ASDecoderCache.h"
#include "ASFFmpegPointers.h"
#include "ASFileIOSource.h"
#include "ASGainContext.h"
#include "ASIOSource.h"
#include "ASSubtitleFrame.h"
#include "ASTimebase.h"
#include "ASVideoDescription.h"
#include "ASVideoFrame.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/hwcontext.h>
#include <libavutil/mathematics.h>
#include <libavutil/version.h>
}

namespace {

// Invalid packets (or decoding errors) in a row that are skipped; the next
// one ends the stream.
constexpr int kMaxFailuresInARow = 20;

std::string errorText(int error)
{
    char buffer[64] = {};
    av_strerror(error, buffer, sizeof(buffer));
    return buffer;
}

void freePacket(const AVPacket* packet)
{
    if (packet && !ASIOSource::isSeekPacket(packet)) {
        AVPacket* owned = const_cast<AVPacket*>(packet);
        av_packet_free(&owned);
    }
}

bool frameIsKey(const AVFrame* frame)
{
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(58, 7, 100)
    return frame->flags & AV_FRAME_FLAG_KEY;
#else
    return frame->key_frame == 1;
#endif
}

// The time base of `stream`, or microseconds when the source has none.
AVRational streamTimeBase(ASIOSource* source, int stream)
{
    const AVRational* timeBase = stream >= 0 ? source->getTimeBase(static_cast<unsigned>(stream)) : nullptr;
    if (timeBase && timeBase->num > 0 && timeBase->den > 0)
        return *timeBase;
    return AVRational{1, static_cast<int>(ASTimebase)};
}

int64_t streamStartTime(ASIOSource* source, int stream)
{
    return stream >= 0 ? source->getStreamStartTime(static_cast<unsigned>(stream)) : AV_NOPTS_VALUE;
}

}  // namespace

ASDemuxerSource::ASDemuxerSource(const char* path) : m_ioSource(new ASFileIOSource(path)) {}

ASDemuxerSource::ASDemuxerSource(ASIOSource* ioSource) : m_ioSource(ioSource) {}

ASDemuxerSource::~ASDemuxerSource()
{
    stopDecoderCache();
    {
        ASCriticalSectionLocker locker(m_subtitleLock);
        dropSubtitleState();
        closeSubtitleCodecContext();
    }
    {
        ASCriticalSectionLocker locker(m_audioDecodeLock);
        closeAudioCodecContext();
    }
    {
        ASCriticalSectionLocker locker(m_videoDecodeLock);
        closeVideoCodecContext();
    }
    if (m_gainContext)
        m_gainContext->release();
    if (m_ioSource)
        m_ioSource->release();
}

int ASDemuxerSource::openIOSource(bool flag)
{
    if (!m_ioSource)
        return -1;
    const int result = m_ioSource->openIOSource(flag);
    if (result < 0)
        return result;
    openVideoCodecContext();
    openAudioCodecContext();
    openSubtitleCodecContext();
    if (m_videoCodecCtx || m_audioCodecCtx || m_subtitleCodecCtx)
        return 0;
    return -1;
}

// --- Opening decoders -------------------------------------------------------

AVCodecContext* ASDemuxerSource::newVideoContext(const AVCodec* decoder, const AVCodecParameters* parameters) const
{
    AVCodecContext* context = avcodec_alloc_context3(decoder);
    if (!context)
        return nullptr;
    if (avcodec_parameters_to_context(context, parameters) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    context->pkt_timebase = streamTimeBase(m_ioSource, m_ioSource->getCurrentVideoStream());
    // As many threads as FFmpeg finds useful, as the ffmpeg tool does.
    context->thread_count = 0;
    return context;
}

int ASDemuxerSource::openVideoCodecContext()
{
    ASCriticalSectionLocker locker(m_videoDecodeLock);
    closeVideoCodecContext();
    const AVCodec* decoder = m_ioSource->getVideoCodecDecoder();
    const AVCodecParameters* parameters = m_ioSource->getVideoCodecParameters();
    if (!decoder || !parameters)
        return -1;
    for (int i = 0;; ++i) {
        const AVCodecHWConfig* config = avcodec_get_hw_config(decoder, i);
        if (!config)
            break;
        if (config->device_type == AV_HWDEVICE_TYPE_VIDEOTOOLBOX && decoder->id == AV_CODEC_ID_VP9)
            continue;
        if (!(config->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX))
            continue;
        if (tryHardwareConfiguration(decoder, parameters, config) == 0)
            return 0;
        m_hwPixelFormat = -1;
    }
    return openSoftwareVideoDecoder(decoder, parameters);
}

int ASDemuxerSource::tryHardwareConfiguration(const AVCodec* decoder, const AVCodecParameters* parameters,
                                              const AVCodecHWConfig* config)
{
    const char* deviceName = av_hwdevice_get_type_name(config->device_type);
    AVCodecContext* context = newVideoContext(decoder, parameters);
    if (!context)
        return -1;
    m_hwPixelFormat = config->pix_fmt;
    context->opaque = this;
    context->get_format = getBestFormatForHWAccel;

    AVBufferRef* device = nullptr;
    if (av_hwdevice_ctx_create(&device, config->device_type, nullptr, nullptr, 0) < 0) {
        fprintf(stderr, "Failed to create specified HW device %s.\n", deviceName);
        avcodec_free_context(&context);
        return -1;
    }
    context->hw_device_ctx = device;
    if (avcodec_open2(context, decoder, nullptr) < 0) {
        fprintf(stderr, "Failed to open codec %d\n", 0);
        fprintf(stderr, "Failed to open codec with HW device %s.\n", deviceName);
        avcodec_free_context(&context);
        return -1;
    }
    m_videoCodecCtx = context;
    m_hasVideoDecoder = true;

    // Devices exist that open but cannot decode this stream: only a decoded
    // frame proves the configuration.
    ASVideoFrame* frame = nextFrameDirectly();
    avcodec_flush_buffers(context);
    m_ioSource->seekTo(0);
    resetVideoTimeline();
    m_videoFeed.draining = false;
    m_videoFeed.failures = 0;
    m_videoFeed.gaveUp = false;
    if (frame) {
        frame->release();
        fprintf(stderr, "Decoder %s using hardware %s to decode.\n", decoder->name, deviceName);
        return 0;
    }
    fprintf(stderr, "Decoder %s failed to accel by hardware %s.\n", decoder->name, deviceName);
    closeVideoCodecContext();
    return -1;
}

int ASDemuxerSource::openSoftwareVideoDecoder(const AVCodec* decoder, const AVCodecParameters* parameters)
{
    AVCodecContext* context = newVideoContext(decoder, parameters);
    if (!context)
        return -1;
    fprintf(stderr, "Using software decoder %s.\n", decoder->name);
    if (avcodec_open2(context, decoder, nullptr) < 0) {
        fprintf(stderr, "Failed to open codec %d\n", 0);
        avcodec_free_context(&context);
        return -1;
    }
    m_videoCodecCtx = context;
    m_hasVideoDecoder = true;
    return 0;
}

AVPixelFormat ASDemuxerSource::getBestFormatForHWAccel(AVCodecContext* context, const AVPixelFormat* formats)
{
    ASDemuxerSource* source = context ? static_cast<ASDemuxerSource*>(context->opaque) : nullptr;
    if (source && formats) {
        for (const AVPixelFormat* format = formats; *format != AV_PIX_FMT_NONE; ++format) {
            if (*format == source->m_hwPixelFormat)
                return *format;
        }
        source->m_hwPixelFormat = -1;
    }
    fprintf(stderr, "Negotiate hardware accel pix format PIX_FMT_NONE.\n");
    return AV_PIX_FMT_NONE;
}

int ASDemuxerSource::openAudioCodecContext()
{
    ASCriticalSectionLocker locker(m_audioDecodeLock);
    closeAudioCodecContext();
    AVCodecContext* context = m_ioSource->getAudioCodecContext();
    if (!context)
        return -1;
    context->thread_count = 0;
    if (avcodec_open2(context, m_ioSource->getAudioCodecDecoder(), nullptr) < 0) {
        fprintf(stderr, "Failed to open codec %d\n", 1);
        avcodec_free_context(&context);
        return -1;
    }
    m_audioCodecCtx = context;
    m_hasAudioDecoder = true;
    return 0;
}

int ASDemuxerSource::openSubtitleCodecContext()
{
    ASCriticalSectionLocker locker(m_subtitleLock);
    closeSubtitleCodecContext();
    AVCodecContext* context = m_ioSource->getSubtitleCodecContext();
    if (!context)
        return -1;
    // DVD titles know the colours of their subpictures; the decoder would
    // otherwise guess grey levels.
    AVDictionary* options = nullptr;
    const unsigned int* palette = m_ioSource->getPalette();
    if (m_ioSource->getSubtitlePalleteSet() && palette && context->codec_id == AV_CODEC_ID_DVD_SUBTITLE) {
        std::string text;
        for (int i = 0; i < 16; ++i) {
            char entry[16];
            snprintf(entry, sizeof(entry), "%s%06x", i ? "," : "", palette[i] & 0xffffff);
            text += entry;
        }
        av_dict_set(&options, "palette", text.c_str(), 0);
    }
    const int result = avcodec_open2(context, m_ioSource->getSubtitleCodecDecoder(), &options);
    av_dict_free(&options);
    if (result < 0) {
        fprintf(stderr, "Failed to open codec %d\n", 2);
        avcodec_free_context(&context);
        return -1;
    }
    m_subtitleCodecCtx = context;
    return 0;
}

void ASDemuxerSource::closeVideoCodecContext()
{
    m_hasVideoDecoder = false;
    avcodec_free_context(&m_videoCodecCtx);
    m_hwPixelFormat = -1;
    m_videoFeed.draining = false;
    m_videoFeed.failures = 0;
    m_videoFeed.gaveUp = false;
}

void ASDemuxerSource::closeAudioCodecContext()
{
    m_hasAudioDecoder = false;
    avcodec_free_context(&m_audioCodecCtx);
    m_audioFeed.draining = false;
    m_audioFeed.failures = 0;
    m_audioFeed.gaveUp = false;
}

void ASDemuxerSource::closeSubtitleCodecContext() { avcodec_free_context(&m_subtitleCodecCtx); }

// --- Decoding ---------------------------------------------------------------

bool ASDemuxerSource::noteFailure(FeedState& state)
{
    if (++state.failures <= kMaxFailuresInARow)
        return false;
    state.gaveUp = true;
    return true;
}

AVFrame* ASDemuxerSource::nextFrame(AVCodecContext* context, ASMediaType type)
{
    FeedState& feed = feedState(type);
    if (feed.gaveUp)
        return nullptr;
    AVFramePtr frame(av_frame_alloc());
    if (!frame)
        return nullptr;
    for (;;) {
        const int received = avcodec_receive_frame(context, frame.get());
        if (received >= 0) {
            feed.failures = 0;
            if (frame->best_effort_timestamp != AV_NOPTS_VALUE)
                frame->pts = frame->best_effort_timestamp;
            if (type == ASMediaTypeVideo && m_hwPixelFormat >= 0 && frame->format == m_hwPixelFormat)
                return downloadHardwareFrame(frame.release());
            return frame.release();
        }
        if (received != AVERROR(EAGAIN) && received != AVERROR_EOF) {
            // Counted, so that a decoder failing on every call ends its
            // stream instead of being polled for ever.
            noteFailure(feed);
            return nullptr;
        }
        int sent = sendPacket(context, type);
        while (sent == AVERROR_INVALIDDATA) {
            if (noteFailure(feed))
                return nullptr;
            // One damaged packet is just skipped: a flush would throw away
            // the reference pictures and every frame still in flight, so
            // that nothing more came out until the next key frame, often
            // many seconds later. Only a decoder that keeps refusing is
            // reset.
            if (feed.failures > 1)
                avcodec_flush_buffers(context);
            sent = sendPacket(context, type);
        }
        if (sent < 0)
            return nullptr;
    }
}

int ASDemuxerSource::sendPacket(AVCodecContext* context, ASMediaType type)
{
    FeedState& feed = feedState(type);
    bool flushed = false;
    for (;;) {
        const AVPacket* packet = type == ASMediaTypeVideo ? m_ioSource->getCurrentVideoPacket()
                                                          : m_ioSource->getCurrentAudioPacket();
        if (!packet) {
            if (feed.draining)
                return -1;
            // The input has no more packets, but the decoder still holds
            // frames (reordering, frame threads): ask for them.
            feed.draining = true;
            return avcodec_send_packet(context, nullptr) < 0 ? -1 : 0;
        }
        if (ASIOSource::isSeekPacket(packet)) {
            if (!flushed) {
                avcodec_flush_buffers(context);
                feed.draining = false;
                feed.failures = 0;
                if (type == ASMediaTypeVideo) {
                    m_waitKeyFrame = true;
                    ASCriticalSectionLocker locker(m_cacheLock);
                    if (m_decoderCache)
                        m_decoderCache->setEnabled(true);
                }
                flushed = true;
            }
            continue;
        }
        const int result = avcodec_send_packet(context, packet);
        freePacket(packet);
        if (result < 0) {
            fprintf(stderr, "Error submitting a packet for decoding %d (%s)\n", result, errorText(result).c_str());
            return result;
        }
        feed.failures = 0;
        return result;
    }
}

AVFrame* ASDemuxerSource::downloadHardwareFrame(AVFrame* frame)
{
    AVFramePtr surface(frame);
    AVFramePtr software(av_frame_alloc());
    if (!software || av_hwframe_transfer_data(software.get(), surface.get(), 0) < 0) {
        fprintf(stderr, "Error transferring the data to system memory\n");
        return nullptr;
    }
    av_frame_copy_props(software.get(), surface.get());
    software->pts = surface->pts;
    return software.release();
}

void ASDemuxerSource::resetVideoTimeline()
{
    m_lastVideoPts = 0;
    m_hasLastVideoPts = false;
    m_videoTimestampsValid = true;
    m_waitKeyFrame = false;
}

void ASDemuxerSource::videoPtsCorrection(AVFrame* frame, const AVRational& timeBase, int64_t startTime)
{
    if (frame->pts == AV_NOPTS_VALUE && frame->pkt_dts == AV_NOPTS_VALUE) {
        if (!m_hasAudioDecoder)
            m_videoTimestampsValid = false;
        const AVRational rate = m_videoCodecCtx->framerate;
        const double step = (rate.num && rate.den)
                                ? static_cast<double>(rate.den) / rate.num * timeBase.den / timeBase.num
                                : timeBase.den * 0.04 / timeBase.num;
        // Rounded, not truncated: 1/25 s in 1/1200000 units is 47999.99...
        const int64_t ticks = std::max<int64_t>(1, std::llround(step));
        frame->pts = m_hasLastVideoPts ? m_lastVideoPts + ticks : m_lastVideoPts.load();
    } else if (frame->pts == AV_NOPTS_VALUE) {
        frame->pts = frame->pkt_dts;
        m_videoTimestampsValid = true;
    } else {
        if (startTime != AV_NOPTS_VALUE)
            frame->pts -= startTime;
        m_videoTimestampsValid = true;
    }
    m_lastVideoPts = frame->pts;
    m_hasLastVideoPts = true;
}

ASVideoFrame* ASDemuxerSource::nextFrameDirectly()
{
    ASCriticalSectionLocker locker(m_videoDecodeLock);
    if (!m_videoCodecCtx)
        return nullptr;
    const int stream = m_ioSource->getCurrentVideoStream();
    const AVRational timeBase = streamTimeBase(m_ioSource, stream);
    const int64_t startTime = streamStartTime(m_ioSource, stream);
    for (;;) {
        AVFramePtr frame(nextFrame(m_videoCodecCtx, ASMediaTypeVideo));
        if (!frame)
            return nullptr;
        if (m_waitKeyFrame && !frameIsKey(frame.get()))
            continue;
        m_waitKeyFrame = false;
        videoPtsCorrection(frame.get(), timeBase, startTime);
        const AVRational aspect = m_videoCodecCtx->sample_aspect_ratio;
        if (aspect.num != 1 && aspect.den != 1)
            frame->sample_aspect_ratio = aspect;
        return new ASVideoFrame(frame.release(), &timeBase);
    }
}

ASVideoFrame* ASDemuxerSource::nextVideo()
{
    if (!m_hasVideoDecoder)
        return nullptr;
    ASVideoFrame* frame = nullptr;
    std::shared_ptr<ASDecoderCache> cache = currentCache();
    if (m_decodeCacheEnabled && cache)
        frame = cache->takeFrame();
    else
        frame = nextFrameDirectly();
    if (!frame)
        return nullptr;
    if (ASVideoFrame* blended = BlendSubtitleFrame(frame)) {
        frame->release();
        return blended;
    }
    return frame;
}

void ASDemuxerSource::audioPtsCorrection(AVFrame* frame, const AVRational& timeBase, int64_t startTime)
{
    // Whatever the first frame after a seek carries, the seek is settled.
    const bool firstAfterSeek = m_audioSeekPending.exchange(false);
    int64_t pts;
    if (frame->pts == AV_NOPTS_VALUE) {
        const double duration = frame->sample_rate > 0 ? static_cast<double>(frame->nb_samples) / frame->sample_rate *
                                                             timeBase.den / timeBase.num
                                                       : 0.0;
        const int64_t step = static_cast<int64_t>(duration);
        if (firstAfterSeek && frame->nb_samples > 0) {
            // The seek target in stream units, rounded down to whole frames.
            const int64_t target = av_rescale_rnd(m_seekTarget, timeBase.den,
                                                  static_cast<int64_t>(timeBase.num) * 1000000, AV_ROUND_ZERO);
            pts = target / frame->nb_samples * step;
        } else {
            pts = m_lastAudioPts + step;
        }
    } else {
        pts = frame->pts;
        if (startTime != AV_NOPTS_VALUE)
            pts -= startTime;
    }
    frame->pts = pts;
    m_lastAudioPts = pts;
}

ASAudioFrame* ASDemuxerSource::nextAudio()
{
    ASAudioFrame* audio = nullptr;
    {
        ASCriticalSectionLocker locker(m_audioDecodeLock);
        if (!m_audioCodecCtx)
            return nullptr;
        const int stream = m_ioSource->getCurrentAudioStream();
        const AVRational timeBase = streamTimeBase(m_ioSource, stream);
        AVFrame* frame = nextFrame(m_audioCodecCtx, ASMediaTypeAudio);
        if (!frame)
            return nullptr;
        audioPtsCorrection(frame, timeBase, streamStartTime(m_ioSource, stream));
        audio = new ASAudioFrame(frame, &timeBase);
    }
    return applyGain(audio);
}

ASAudioFrame* ASDemuxerSource::applyGain(ASAudioFrame* frame)
{
    const int stream = m_ioSource->getCurrentAudioStream();
    const int gain = stream >= 0 ? m_ioSource->GetAudioGainValue(static_cast<unsigned>(stream)) : 0;
    if (gain == 0)
        return frame;
    ASCriticalSectionLocker locker(m_gainLock);
    const ASAudioDescription* description = frame->getAudioDes();
    if (!m_gainContext || !m_gainContext->checkGain(description, gain)) {
        if (m_gainContext)
            m_gainContext->release();
        m_gainContext = new ASGainContext(description, gain);
    }
    ASAudioFrame* gained = nullptr;
    if (m_gainContext->applyGain(frame, &gained) && gained) {
        frame->release();
        return gained;
    }
    return frame;
}

// --- Subtitles --------------------------------------------------------------

ASSubtitleFrame* ASDemuxerSource::nextSubtitle()
{
    ASCriticalSectionLocker locker(m_subtitleLock);
    if (!m_subtitleCodecCtx)
        return nullptr;
    const int stream = m_ioSource->getCurrentSubtitleStream();
    const AVRational timeBase = streamTimeBase(m_ioSource, stream);
    // Subtitles share the video's clock, whose start the video frames leave out.
    const int videoStream = m_ioSource->getCurrentVideoStream();
    int64_t videoStart = streamStartTime(m_ioSource, videoStream);
    videoStart = videoStart == AV_NOPTS_VALUE
                     ? 0
                     : av_rescale_q(videoStart, streamTimeBase(m_ioSource, videoStream), AVRational{1, 1000000});
    for (;;) {
        AVPacket* packet = m_pendingSubtitlePacket;
        m_pendingSubtitlePacket = nullptr;
        if (!packet)
            packet = const_cast<AVPacket*>(m_ioSource->getCurrentSubPacket());
        if (!packet)
            return nullptr;
        if (ASIOSource::isSeekPacket(packet)) {
            avcodec_flush_buffers(m_subtitleCodecCtx);
            continue;
        }
        ASSubtitleFrame* subtitle = new ASSubtitleFrame();
        int gotSubtitle = 0;
        const int64_t packetPts = packet->pts;
        const int used = avcodec_decode_subtitle2(m_subtitleCodecCtx, subtitle->subtitle(), &gotSubtitle, packet);
        if (used < 0) {
            fprintf(stdout, "Failed to decode subtitle(%s). Error %s.", m_subtitleCodecCtx->codec->name,
                    errorText(used).c_str());
            fflush(stdout);
            av_packet_free(&packet);
            subtitle->release();
            return nullptr;
        }
        if (used > 0 && used < packet->size) {
            packet->data += used;
            packet->size -= used;
            m_pendingSubtitlePacket = packet;
        } else {
            av_packet_free(&packet);
        }
        if (!gotSubtitle) {
            subtitle->release();
            continue;
        }
        AVSubtitle* decoded = subtitle->subtitle();
        if (decoded->pts == AV_NOPTS_VALUE && packetPts != AV_NOPTS_VALUE)
            decoded->pts = av_rescale_q(packetPts, timeBase, AVRational{1, 1000000});
        if (decoded->pts != AV_NOPTS_VALUE)
            decoded->pts -= videoStart;
        return subtitle;
    }
}

ASVideoFrame* ASDemuxerSource::BlendSubtitleFrame(const ASVideoFrame* frame)
{
    if (m_ioSource->getCurrentSubtitleStream() < 0)
        return nullptr;
    const int64_t time = frame->getFramePts();
    for (;;) {
        {
            ASCriticalSectionLocker locker(m_subtitleLock);
            if (m_currentSubtitle && m_currentSubtitle->endTime() < time) {
                m_currentSubtitle->release();
                m_currentSubtitle = nullptr;
            }
            if (m_currentSubtitle)
                return m_currentSubtitle->blendToVideoFrame(frame);
        }
        ASSubtitleFrame* fetched = nextSubtitle();
        if (!fetched)
            return nullptr;
        ASCriticalSectionLocker locker(m_subtitleLock);
        if (m_currentSubtitle)
            fetched->release();
        else
            m_currentSubtitle = fetched;
    }
}

void ASDemuxerSource::dropSubtitleState()
{
    av_packet_free(&m_pendingSubtitlePacket);
    if (m_currentSubtitle) {
        m_currentSubtitle->release();
        m_currentSubtitle = nullptr;
    }
}

// --- Seeking, streams and the cache -----------------------------------------

std::shared_ptr<ASDecoderCache> ASDemuxerSource::currentCache() const
{
    ASCriticalSectionLocker locker(m_cacheLock);
    return m_decoderCache;
}

bool ASDemuxerSource::seekTo(int64_t time)
{
    if (!m_videoTimestampsValid && time != 0)
        return false;
    m_lastVideoPts = 0;
    m_hasLastVideoPts = false;
    {
        ASCriticalSectionLocker locker(m_gainLock);
        if (m_gainContext) {
            m_gainContext->release();
            m_gainContext = nullptr;
        }
    }
    std::shared_ptr<ASDecoderCache> cache = currentCache();
    if (cache) {
        cache->setEnabled(false);
        cache->discardFrames();
        cache->clearFinished();
    }
    {
        ASCriticalSectionLocker locker(m_subtitleLock);
        dropSubtitleState();
    }
    m_seekTarget = time;
    m_audioSeekPending = true;
    const bool sought = m_ioSource->seekTo(time);
    if (sought) {
        m_videoFeed.gaveUp = false;
        m_audioFeed.gaveUp = false;
    } else if (cache) {
        cache->setEnabled(true);
    }
    m_lastAudioPts = 0;
    return sought;
}

void ASDemuxerSource::setDecodeCacheEnabled(bool enabled)
{
    m_decodeCacheEnabled = enabled;
    // A cache left running would decode the same stream as the direct path.
    stopDecoderCache();
    if (enabled && m_hasVideoDecoder) {
        ASCriticalSectionLocker locker(m_cacheLock);
        m_decoderCache = std::make_shared<ASDecoderCache>(this);
    }
}

void ASDemuxerSource::stopDecoderCache()
{
    std::shared_ptr<ASDecoderCache> cache;
    {
        ASCriticalSectionLocker locker(m_cacheLock);
        cache.swap(m_decoderCache);
    }
    // Stopped outside the lock: its thread may need the lock to finish a frame.
    if (cache)
        cache->stop();
}

void ASDemuxerSource::setCurrentVideoStream(unsigned stream)
{
    std::shared_ptr<ASDecoderCache> cache = currentCache();
    if (cache)
        cache->setEnabled(false);
    {
        ASCriticalSectionLocker locker(m_videoDecodeLock);
        m_ioSource->setCurrentVideoStream(stream);
        openVideoCodecContext();
    }
    if (cache) {
        cache->discardFrames();
        cache->clearFinished();
        cache->setEnabled(true);
    } else if (m_decodeCacheEnabled) {
        setDecodeCacheEnabled(true);
    }
}

void ASDemuxerSource::setCurrentAudioStream(unsigned stream)
{
    ASCriticalSectionLocker locker(m_audioDecodeLock);
    m_ioSource->setCurrentAudioStream(stream);
    {
        ASCriticalSectionLocker gainLocker(m_gainLock);
        if (m_gainContext) {
            m_gainContext->release();
            m_gainContext = nullptr;
        }
    }
    openAudioCodecContext();
}

void ASDemuxerSource::setCurrentSubtitleStream(unsigned stream)
{
    ASCriticalSectionLocker locker(m_subtitleLock);
    dropSubtitleState();
    m_ioSource->setCurrentSubtitleStream(stream);
    openSubtitleCodecContext();
}

int ASDemuxerSource::getCurrentVideoStream() const { return m_ioSource->getCurrentVideoStream(); }

int ASDemuxerSource::getCurrentAudioStream() const { return m_ioSource->getCurrentAudioStream(); }

int ASDemuxerSource::getCurrentSubtitleStream() const { return m_ioSource->getCurrentSubtitleStream(); }

// --- Forwarders and descriptions --------------------------------------------

namespace {

bool hasDecoder(ASCriticalSection& lock, const AVCodecContext* const& context)
{
    ASCriticalSectionLocker locker(lock);
    return context != nullptr;
}

} // namespace

bool ASDemuxerSource::decodeEnd(ASMediaType type)
{
    int stream = 0;
    switch (type) {
    case ASMediaTypeVideo:
        // A stream without a decoder is never read, so its end would
        // never be seen.
        if (m_videoFeed.gaveUp || !hasDecoder(m_videoDecodeLock, m_videoCodecCtx))
            return true;
        stream = m_ioSource->getCurrentVideoStream();
        break;
    case ASMediaTypeAudio:
        if (m_audioFeed.gaveUp || !hasDecoder(m_audioDecodeLock, m_audioCodecCtx))
            return true;
        stream = m_ioSource->getCurrentAudioStream();
        break;
    case ASMediaTypeSubtitle:
        stream = m_ioSource->getCurrentSubtitleStream();
        break;
    default:
        break;
    }
    return m_ioSource->streamHasDecodeEnd(static_cast<unsigned>(stream));
}

uint64_t ASDemuxerSource::getFileDuration()
{
    const int64_t duration = m_ioSource->getFileDuration();
    return duration > 0 ? static_cast<uint64_t>(duration) : 0;
}

ASMetadata* ASDemuxerSource::metaData() const { return m_ioSource->metaData(); }

int ASDemuxerSource::subtitleCodecID() const { return m_subtitleCodecCtx ? m_subtitleCodecCtx->codec_id : 0; }

ASCodecID ASDemuxerSource::audioCodecID()
{
    return m_audioCodecCtx ? codecIDFromAVCodecID(m_audioCodecCtx->codec_id) : ASCodecIDAAC;
}

ASCodecID ASDemuxerSource::videoCodecID()
{
    return m_videoCodecCtx ? codecIDFromAVCodecID(m_videoCodecCtx->codec_id) : ASCodecIDH264;
}

bool ASDemuxerSource::hasSubtitleStream() const { return m_ioSource->getCurrentSubtitleStream() >= 0; }

const char* ASDemuxerSource::sourceFilePath() { return m_ioSource->sourceName(); }

AVBufferRef* ASDemuxerSource::contextBufferRef()
{
    return m_videoCodecCtx ? m_videoCodecCtx->hw_device_ctx : nullptr;
}

ASVideoDescription* ASDemuxerSource::videoDescription() const
{
    if (!m_videoCodecCtx)
        return nullptr;
    ASVideoDescription* description = new ASVideoDescription(m_videoCodecCtx);
    if (description->timeBaseNum() == 0 || description->timeBaseDen() == 0) {
        const AVRational timeBase = streamTimeBase(m_ioSource, m_ioSource->getCurrentVideoStream());
        description->setTimeBaseNum(timeBase.num);
        description->setTimeBaseDen(timeBase.den);
    }
    return description;
}

ASAudioDescription* ASDemuxerSource::audioDescription() const
{
    if (!m_audioCodecCtx)
        return nullptr;
    ASAudioDescription* description = new ASAudioDescription(m_audioCodecCtx);
    description->setCodecID(codecIDFromAVCodecID(m_audioCodecCtx->codec_id));
    const AVRational timeBase = streamTimeBase(m_ioSource, m_ioSource->getCurrentAudioStream());
    description->setTimeBaseNum(timeBase.num);
    description->setTimeBaseDen(timeBase.den);
    return description;
}

ASBufferSrcParameter* ASDemuxerSource::bufferSrcParameterFromStream(int stream) const
{
    const int video = m_ioSource->getCurrentVideoStream();
    const int audio = m_ioSource->getCurrentAudioStream();
    if (stream == -1 || (video >= 0 && stream == video)) {
        // Frames reach filter graphs stamped in the stream's time base.
        ASVideoDescription* description = videoDescription();
        if (description) {
            const AVRational timeBase = streamTimeBase(m_ioSource, video);
            description->setTimeBaseNum(timeBase.num);
            description->setTimeBaseDen(timeBase.den);
        }
        ASBufferSrcParameter* parameter = new ASBufferSrcParameter(description, nullptr);
        if (description)
            description->release();
        parameter->setHwAccelCtx(m_videoCodecCtx ? m_videoCodecCtx->hw_device_ctx : nullptr);
        return parameter;
    }
    if (audio >= 0 && stream == audio) {
        ASAudioDescription* description = audioDescription();
        ASBufferSrcParameter* parameter = new ASBufferSrcParameter(nullptr, description);
        if (description)
            description->release();
        parameter->setHwAccelCtx(m_audioCodecCtx ? m_audioCodecCtx->hw_device_ctx : nullptr);
        return parameter;
    }
    return nullptr;
}

bool ASDemuxerSource::hasVideoStream() { return m_hasVideoDecoder; }

bool ASDemuxerSource::hasAudioStraam() { return m_hasAudioDecoder; }

float ASDemuxerSource::getVideoFrameRate()
{
    const int num = m_ioSource->getVideoFrameRateNum();
    const int den = m_ioSource->getVideoFrameRateDen();
    return num && den ? static_cast<float>(num) / static_cast<float>(den) : 0.0f;
}

int64_t ASDemuxerSource::getVideoFrameRateNum() const { return m_ioSource->getVideoFrameRateNum(); }

int64_t ASDemuxerSource::getVideoFrameRateDen() const { return m_ioSource->getVideoFrameRateDen(); }

const char* ASDemuxerSource::inputFormateName() const { return m_ioSource->inputFormateName(); }

int64_t ASDemuxerSource::getStartTime(ASMediaType type)
{
    const int stream = type == ASMediaTypeAudio ? m_ioSource->getCurrentAudioStream()
                                                : m_ioSource->getCurrentVideoStream();
    return m_ioSource->getStreamStartTime(static_cast<unsigned>(stream));
}
