/*
 * Opens decoders for an I/O source's current video, audio and subtitle streams and hands out
 * decoded frames with repaired timestamps, turned upright, with audio gain applied and bitmap
 * subtitles burnt in. Video comes either straight from nextFrameDirectly or from an ASDecoderCache
 * whose thread calls nextFrameDirectly itself, so the video decoder, audio decoder, gain context
 * and cache pointer each have a lock of their own. seekTo disables and empties the cache and
 * records the target; the seek marker met by the video decoder re-enables it and starts catch-up,
 * which drops pictures before the target. nextPacket and canCopyStream serve stream copying
 * without decoding.
 */
#include "ASDemuxerSource.h"

#include "ASFFmpegLog.h"
#include "ASHardwareDecoderProbe.h"
#include "ASTimestampRepair.h"
#include "ASLog.h"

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
#include "ASOrientationFilter.h"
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

// The description of a picture a quarter turn on: width and height, and the
// two terms of the sample aspect, trade places.
void turnQuarter(ASVideoDescription* description)
{
    // Example: 1920x1080 with a 4:3 sample aspect becomes 1080x1920 with 3:4.
    const int width = description->getWidth();
    description->setWidth(description->getHeight());
    description->setHeight(width);
    const int aspectNum = description->sampleAspectRatioNum();
    description->setSampleAspectRatioNum(description->sampleAspectRatioDen());
    description->setSampleAspectRatioDen(aspectNum);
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
    return ASTimestampRepair::streamTimeBase(stream >= 0 ? source->getTimeBase(static_cast<unsigned>(stream)) : nullptr);
}

int64_t streamStartTime(ASIOSource* source, int stream)
{
    // AV_NOPTS_VALUE stands for no stream, and callers then apply no start offset.
    return stream >= 0 ? source->getStreamStartTime(static_cast<unsigned>(stream)) : AV_NOPTS_VALUE;
}

}  // namespace

ASDemuxerSource::ASDemuxerSource(const char* path)
    : m_ioSource(new ASFileIOSource(path))
    , m_upright(new ASOrientationFilter)
{
    ASFFmpegLog::install();
}

// The destructor releases the given source, so the caller hands over one reference.
ASDemuxerSource::ASDemuxerSource(ASIOSource* ioSource) : m_ioSource(ioSource), m_upright(new ASOrientationFilter)
{
    ASFFmpegLog::install();
}

ASDemuxerSource::~ASDemuxerSource()
{
    // The cache goes first because its thread decodes through this object's video decoder; each
    // context is then freed under its own lock so no decode is in flight.
    stopDecoderCache();
    m_subtitles.drop();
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
    // A negative result from the I/O source is passed on as it is.
    if (result < 0)
        return result;
    openVideoCodecContext();
    openAudioCodecContext();
    m_subtitles.open(m_ioSource);
    // Opening any one decoder is enough, so a file with only audio still opens.
    if (m_videoCodecCtx || m_audioCodecCtx || m_subtitles.context())
        return 0;
    return -1;
}

// --- Opening decoders -------------------------------------------------------

AVCodecContext* ASDemuxerSource::newVideoContext(const AVCodec* decoder, const AVCodecParameters* parameters) const
{
    // Serves both the hardware attempt, through the factory given to the probe, and the software
    // fallback, so each gets a context of its own.
    AVCodecContext* context = avcodec_alloc_context3(decoder);
    if (!context)
        return nullptr;
    if (avcodec_parameters_to_context(context, parameters) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    // Tells the decoder which time base the packets' timestamps use.
    context->pkt_timebase = streamTimeBase(m_ioSource, m_ioSource->getCurrentVideoStream());
    // As many threads as FFmpeg finds useful, as the ffmpeg tool does.
    context->thread_count = 0;
    return context;
}

int ASDemuxerSource::openVideoCodecContext()
{
    ASCriticalSectionLocker locker(m_videoDecodeLock);
    closeVideoCodecContext();
    const int stream = m_ioSource->getCurrentVideoStream();
    // The orientation is set before the decoder is checked, so videoDescription sees the right
    // axis swap even when no decoder opens.
    m_upright->setOrientation(stream >= 0 ? m_ioSource->getStreamOrientation(static_cast<unsigned>(stream))
                                          : ASVideoOrientation());
    m_uprightSwapsAxes = m_upright->orientation().swapsAxes();
    const AVCodec* decoder = m_ioSource->getVideoCodecDecoder();
    const AVCodecParameters* parameters = m_ioSource->getVideoCodecParameters();
    if (!decoder || !parameters)
        return -1;
    // The probe gets a context factory, the get_format callback, the place for the negotiated
    // hardware pixel format and a test that decodes one frame; when it reports no hardware
    // decoder, the software one is opened instead.
    const bool hardware = ASHardwareDecoderProbe::open(
        decoder, [&] { return newVideoContext(decoder, parameters); }, this, getBestFormatForHWAccel,
        &m_hwPixelFormat, [this](AVCodecContext* context) { return proveHardwareContext(context); }, this);
    return hardware ? 0 : openSoftwareVideoDecoder(decoder, parameters);
}

// Decodes a first frame with the opened hardware context, then rewinds.
bool ASDemuxerSource::proveHardwareContext(AVCodecContext* context)
{
    m_videoCodecCtx = context;
    m_hasVideoDecoder = true;
    // Decodes one frame as proof, then flushes the decoder, seeks back to 0 and resets the
    // timeline and the packet feed, so the first real read starts over from the beginning.
    ASVideoFrame* frame = nextFrameDirectly();
    avcodec_flush_buffers(context);
    m_ioSource->seekTo(0);
    resetVideoTimeline();
    m_videoFeed.reset();
    if (frame) {
        frame->release();
        return true;
    }
    // Closing also sets the hardware pixel format back to -1.
    closeVideoCodecContext();
    return false;
}

int ASDemuxerSource::openSoftwareVideoDecoder(const AVCodec* decoder, const AVCodecParameters* parameters)
{
    AVCodecContext* context = newVideoContext(decoder, parameters);
    if (!context)
        return -1;
    ASLog::error("input", this, "Using software decoder %s.\n", decoder->name);
    if (avcodec_open2(context, decoder, nullptr) < 0) {
        ASLog::error("input", this, "Failed to open codec %d\n", 0);
        avcodec_free_context(&context);
        return -1;
    }
    m_videoCodecCtx = context;
    m_hasVideoDecoder = true;
    return 0;
}

AVPixelFormat ASDemuxerSource::getBestFormatForHWAccel(AVCodecContext* context, const AVPixelFormat* formats)
{
    // The owning source is read from the context's opaque field. With no match the stored hardware
    // format becomes -1, so nextFrameDirectly stops trying to download frames from the graphics
    // card.
    ASDemuxerSource* source = context ? static_cast<ASDemuxerSource*>(context->opaque) : nullptr;
    if (source && formats) {
        for (const AVPixelFormat* format = formats; *format != AV_PIX_FMT_NONE; ++format) {
            if (*format == source->m_hwPixelFormat)
                return *format;
        }
        source->m_hwPixelFormat = -1;
    }
    ASLog::error("input", source, "Negotiate hardware accel pix format PIX_FMT_NONE.\n");
    return AV_PIX_FMT_NONE;
}

int ASDemuxerSource::openAudioCodecContext()
{
    ASCriticalSectionLocker locker(m_audioDecodeLock);
    closeAudioCodecContext();
    // The audio context comes from the I/O source and is only opened here.
    AVCodecContext* context = m_ioSource->getAudioCodecContext();
    if (!context)
        return -1;
    context->thread_count = 0;
    if (avcodec_open2(context, m_ioSource->getAudioCodecDecoder(), nullptr) < 0) {
        ASLog::error("input", this, "Failed to open codec %d\n", 1);
        avcodec_free_context(&context);
        return -1;
    }
    m_audioCodecCtx = context;
    m_hasAudioDecoder = true;
    return 0;
}

void ASDemuxerSource::closeVideoCodecContext()
{
    m_hasVideoDecoder = false;
    // avcodec_free_context accepts a null context and leaves the pointer null, so closing twice
    // does no harm.
    avcodec_free_context(&m_videoCodecCtx);
    m_hwPixelFormat = -1;
    // A fresh feed keeps no packet or state left over from the old decoder.
    m_videoFeed.reset();
}

void ASDemuxerSource::closeAudioCodecContext()
{
    m_hasAudioDecoder = false;
    avcodec_free_context(&m_audioCodecCtx);
    m_audioFeed.reset();
}

// --- Decoding ---------------------------------------------------------------

// A seek marker reached the video decoder: pictures up to the next key
// frame would show garbage, and the cache may fill again.
void ASDemuxerSource::onVideoSeekMarker()
{
    m_waitKeyFrame = true;
    // Catch-up follows the skip setting as it stands when the marker arrives; re-enabling the
    // cache here pairs with seekTo disabling it.
    m_catchingUp = m_skipBeforeTarget.load();
    ASCriticalSectionLocker locker(m_cacheLock);
    if (m_decoderCache)
        m_decoderCache->setEnabled(true);
}

// While catching up to a seek target, a picture before the target that no
// other picture refers to would only be thrown away: the decoder may skip it.
// Decided packet by packet, so that one at or after the target, even a
// B-frame right there, is always decoded in full.
const AVPacket* ASDemuxerSource::nextVideoPacket()
{
    const AVPacket* packet = m_ioSource->getCurrentVideoPacket();
    if (!packet || ASIOSource::isSeekPacket(packet))
        return packet;
    bool skippable = false;
    // Example: start time 1000, time base 1/1000, packet pts 3000 gives 2000 ticks, which is
    // 2,000,000 microseconds; with a target of 2,500,000 the packet may skip pictures nothing
    // refers to.
    if (m_catchingUp && packet->pts != AV_NOPTS_VALUE) {
        const int stream = m_ioSource->getCurrentVideoStream();
        const int64_t startTime = streamStartTime(m_ioSource, stream);
        const int64_t pts = startTime != AV_NOPTS_VALUE ? packet->pts - startTime : packet->pts;
        skippable = beforeSeekTarget(pts, streamTimeBase(m_ioSource, stream));
    }
    // Set again for every packet, so skipping never lasts past catch-up.
    m_videoCodecCtx->skip_frame = skippable ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
    return packet;
}

// Compared in ticks as the player compares frame times with a seek target.
bool ASDemuxerSource::beforeSeekTarget(int64_t pts, const AVRational& timeBase) const
{
    // A zero term in the time base means no picture counts as early, so nothing is dropped.
    if (timeBase.num == 0 || timeBase.den == 0)
        return false;
    // Example: pts 90000 in 1/90000 becomes 1,000,000 microseconds.
    return av_rescale_q(pts, timeBase, AVRational{1, 1000000}) < m_seekTarget.load();
}

AVFrame* ASDemuxerSource::downloadHardwareFrame(AVFrame* frame)
{
    // Both frames are owned by smart pointers, so the hardware frame is freed on every path and
    // nothing leaks when the transfer fails.
    AVFramePtr surface(frame);
    AVFramePtr software(av_frame_alloc());
    if (!software || av_hwframe_transfer_data(software.get(), surface.get(), 0) < 0) {
        ASLog::error("input", this, "Error transferring the data to system memory\n");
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
    // Marking timestamps valid again lets seekTo accept non-zero targets.
    m_videoTimestampsValid = true;
    m_waitKeyFrame = false;
}

void ASDemuxerSource::videoPtsCorrection(AVFrame* frame, const AVRational& timeBase, int64_t startTime)
{
    bool missing = false;
    frame->pts = ASTimestampRepair::videoPts(frame->pts, frame->pkt_dts, m_videoCodecCtx->framerate, timeBase,
                                             startTime, m_lastVideoPts, m_hasLastVideoPts, &missing);
    // Missing timestamps block seeking only without an audio decoder; with one, seeks stay
    // allowed.
    if (!missing)
        m_videoTimestampsValid = true;
    else if (!m_hasAudioDecoder)
        m_videoTimestampsValid = false;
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
    // Per frame: download from the graphics card, wait for a key frame, repair the pts, drop
    // frames before the seek target, copy the aspect, turn upright. A frame dropped by continue is
    // freed by its smart pointer.
    for (;;) {
        AVFramePtr frame(m_videoFeed.nextFrame(
            m_videoCodecCtx, [this] { return nextVideoPacket(); }, [this] { onVideoSeekMarker(); }));
        if (!frame)
            return nullptr;
        // Only frames in the negotiated hardware format need downloading.
        if (m_hwPixelFormat >= 0 && frame->format == m_hwPixelFormat) {
            frame.reset(downloadHardwareFrame(frame.release()));
            if (!frame)
                return nullptr;
        }
        if (m_waitKeyFrame && !frameIsKey(frame.get()))
            continue;
        m_waitKeyFrame = false;
        // Repaired before the catch-up test, which compares the corrected pts; frames dropped
        // afterwards still move the last video pts forward.
        videoPtsCorrection(frame.get(), timeBase, startTime);
        if (m_catchingUp) {
            if (beforeSeekTarget(frame->pts, timeBase))
                continue;
            m_catchingUp = false;
        }
        const AVRational aspect = m_videoCodecCtx->sample_aspect_ratio;
        // Copies the decoder's aspect only when neither term is 1: 64:45 is copied, while 1:1 or
        // 0:1 leaves the frame's own.
        if (aspect.num != 1 && aspect.den != 1)
            frame->sample_aspect_ratio = aspect;
        // The frame passes through the orientation filter and is stamped with the stream's time
        // base.
        return new ASVideoFrame(m_upright->apply(frame.release()), &timeBase);
    }
}

ASVideoFrame* ASDemuxerSource::nextVideo()
{
    if (!m_hasVideoDecoder)
        return nullptr;
    ASVideoFrame* frame = nullptr;
    // The copy keeps the cache alive while takeFrame waits, even if stopDecoderCache runs
    // meanwhile.
    std::shared_ptr<ASDecoderCache> cache = currentCache();
    if (m_decodeCacheEnabled && cache)
        frame = cache->takeFrame();
    else
        frame = nextFrameDirectly();
    if (!frame)
        return nullptr;
    // When a subtitle is drawn, the new frame replaces the decoded one, which is released.
    if (ASVideoFrame* blended = m_subtitles.blend(m_ioSource, frame)) {
        frame->release();
        return blended;
    }
    return frame;
}

void ASDemuxerSource::audioPtsCorrection(AVFrame* frame, const AVRational& timeBase, int64_t startTime)
{
    // Whatever the first frame after a seek carries, the seek is settled.
    const bool firstAfterSeek = m_audioSeekPending.exchange(false);
    frame->pts = ASTimestampRepair::audioPts(frame->pts, frame->nb_samples, frame->sample_rate, timeBase, startTime,
                                             firstAfterSeek, m_seekTarget, m_lastAudioPts);
    m_lastAudioPts = frame->pts;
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
        AVFrame* frame = m_audioFeed.nextFrame(
            m_audioCodecCtx, [this] { return m_ioSource->getCurrentAudioPacket(); }, nullptr);
        if (!frame)
            return nullptr;
        audioPtsCorrection(frame, timeBase, streamStartTime(m_ioSource, stream));
        audio = new ASAudioFrame(frame, &timeBase);
    }
    // Gain is applied outside the decode lock, under its own lock.
    return applyGain(audio);
}

ASAudioFrame* ASDemuxerSource::applyGain(ASAudioFrame* frame)
{
    const int stream = m_ioSource->getCurrentAudioStream();
    // Gain is set per stream; 0 leaves the frame as it is and builds no context.
    const int gain = stream >= 0 ? m_ioSource->GetAudioGainValue(static_cast<unsigned>(stream)) : 0;
    if (gain == 0)
        return frame;
    ASCriticalSectionLocker locker(m_gainLock);
    const ASAudioDescription* description = frame->getAudioDes();
    // The context is rebuilt only when the frame's description or the gain differ from the ones it
    // was made for.
    if (!m_gainContext || !m_gainContext->checkGain(description, gain)) {
        if (m_gainContext)
            m_gainContext->release();
        m_gainContext = new ASGainContext(description, gain);
    }
    ASAudioFrame* gained = nullptr;
    // On failure or no output the original frame goes on unchanged.
    if (m_gainContext->applyGain(frame, &gained) && gained) {
        frame->release();
        return gained;
    }
    return frame;
}

// --- Subtitles --------------------------------------------------------------

ASSubtitleFrame* ASDemuxerSource::nextSubtitle()
{
    return m_subtitles.next(m_ioSource);
}

void ASDemuxerSource::dropGainContext()
{
    ASCriticalSectionLocker locker(m_gainLock);
    if (m_gainContext) {
        m_gainContext->release();
        m_gainContext = nullptr;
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
    // A seek to 0 is always tried; other targets are refused while video timestamps cannot be
    // trusted.
    if (!m_videoTimestampsValid && time != 0)
        return false;
    m_lastVideoPts = 0;
    m_hasLastVideoPts = false;
    dropGainContext();
    std::shared_ptr<ASDecoderCache> cache = currentCache();
    if (cache) {
        // Disabled before the discard so the producer cannot add a frame from before the seek
        // after the discard.
        cache->setEnabled(false);
        cache->discardFrames();
        cache->clearFinished();
    }
    m_subtitles.drop();
    // Set before the I/O seek so the first audio frame and the catch-up test see the new target.
    m_seekTarget = time;
    m_audioSeekPending = true;
    const bool sought = m_ioSource->seekTo(time);
    if (sought) {
        // After a successful seek, feeds that had given up read again.
        m_videoFeed.clearGaveUp();
        m_audioFeed.clearGaveUp();
    } else if (cache) {
        // On failure the cache is re-enabled here instead of at a seek marker.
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
    // A cache is made only when a video decoder is open; otherwise nextVideo goes the direct way.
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
        // Swapped under the lock, so a later currentCache returns null.
        cache.swap(m_decoderCache);
    }
    // Stopped outside the lock: its thread may need the lock to finish a frame.
    if (cache)
        cache->stop();
}

void ASDemuxerSource::setCurrentVideoStream(unsigned stream)
{
    std::shared_ptr<ASDecoderCache> cache = currentCache();
    // Disabled first so frames decoded from the old stream are dropped.
    if (cache)
        cache->setEnabled(false);
    {
        // Reopened under the decode lock, so the cache thread is not mid-decode while the decoder
        // changes.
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
    // The gain context belongs to the old stream's description.
    dropGainContext();
    openAudioCodecContext();
}

void ASDemuxerSource::setCurrentSubtitleStream(unsigned stream)
{
    m_subtitles.select(m_ioSource, stream);
}

int ASDemuxerSource::getCurrentVideoStream() const { return m_ioSource->getCurrentVideoStream(); }

int ASDemuxerSource::getCurrentAudioStream() const { return m_ioSource->getCurrentAudioStream(); }

int ASDemuxerSource::getCurrentSubtitleStream() const { return m_ioSource->getCurrentSubtitleStream(); }

// --- Forwarders and descriptions --------------------------------------------

namespace {

bool hasDecoder(ASCriticalSection& lock, const AVCodecContext* const& context)
{
    // The context is taken by reference, so its current value is read under the lock.
    ASCriticalSectionLocker locker(lock);
    return context != nullptr;
}

} // namespace

bool ASDemuxerSource::decodeEnd(ASMediaType type)
{
    // Types other than video, audio and subtitle ask about stream 0.
    int stream = 0;
    switch (type) {
    case ASMediaTypeVideo:
        // A stream without a decoder is never read, so its end would
        // never be seen.
        if (m_videoFeed.gaveUp() || !hasDecoder(m_videoDecodeLock, m_videoCodecCtx))
            return true;
        stream = m_ioSource->getCurrentVideoStream();
        break;
    case ASMediaTypeAudio:
        if (m_audioFeed.gaveUp() || !hasDecoder(m_audioDecodeLock, m_audioCodecCtx))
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
    // An unknown or non-positive duration gives 0.
    return duration > 0 ? static_cast<uint64_t>(duration) : 0;
}

ASMetadata* ASDemuxerSource::metaData() const { return m_ioSource->metaData(); }

int ASDemuxerSource::subtitleCodecID() const { return m_subtitles.codecID(); }

ASCodecID ASDemuxerSource::audioCodecID()
{
    // With no decoder open, AAC and H.264 are reported.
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
    // Quarter-turned streams swap size and aspect so the description matches the upright frames.
    if (m_uprightSwapsAxes)
        turnQuarter(description);
    // The stream's time base fills in only when the codec context has none.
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
    // -1 asks for the current video stream; the stream's time base overrides the one in the
    // description.
    if (stream == -1 || (video >= 0 && stream == video)) {
        // Frames reach filter graphs stamped in the stream's time base.
        ASVideoDescription* description = videoDescription();
        if (description) {
            const AVRational timeBase = streamTimeBase(m_ioSource, video);
            description->setTimeBaseNum(timeBase.num);
            description->setTimeBaseDen(timeBase.den);
        }
        ASBufferSrcParameter* parameter = new ASBufferSrcParameter(description, nullptr);
        // The parameter is built first, then this function's reference to the description is
        // dropped.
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
    // Any other stream has no buffer source.
    return nullptr;
}

bool ASDemuxerSource::hasVideoStream() { return m_hasVideoDecoder; }

bool ASDemuxerSource::hasAudioStream() { return m_hasAudioDecoder; }

float ASDemuxerSource::getVideoFrameRate()
{
    const int num = m_ioSource->getVideoFrameRateNum();
    const int den = m_ioSource->getVideoFrameRateDen();
    // 0 when either term is 0.
    return num && den ? static_cast<float>(num) / static_cast<float>(den) : 0.0f;
}

int64_t ASDemuxerSource::getVideoFrameRateNum() const { return m_ioSource->getVideoFrameRateNum(); }

int64_t ASDemuxerSource::getVideoFrameRateDen() const { return m_ioSource->getVideoFrameRateDen(); }

const char* ASDemuxerSource::inputFormatName() const { return m_ioSource->inputFormatName(); }

// With no I/O source the failure text is empty.
std::string ASDemuxerSource::readFailure() { return m_ioSource ? m_ioSource->readFailure() : std::string(); }
int ASDemuxerSource::currentStream(ASMediaType type) const
{
    switch (type) {
    case ASMediaTypeVideo:
        return m_ioSource->getCurrentVideoStream();
    case ASMediaTypeAudio:
        return m_ioSource->getCurrentAudioStream();
    case ASMediaTypeSubtitle:
        return m_ioSource->getCurrentSubtitleStream();
    }
    // -1 for any other media type.
    return -1;
}

// Text subtitles are never drawn onto the pictures, bitmap ones are.
bool ASDemuxerSource::burnsPictureSubtitles() const
{
    // Brings the subtitle decoder in line with the current stream before it is examined.
    m_subtitles.follow(m_ioSource);
    const AVCodecContext* subtitles = m_subtitles.context();
    if (m_ioSource->getCurrentSubtitleStream() < 0 || !subtitles)
        return false;
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(subtitles->codec_id);
    // A codec without a descriptor is treated as bitmap and burnt in.
    return !descriptor || (descriptor->props & AV_CODEC_PROP_BITMAP_SUB);
}

const AVCodecParameters* ASDemuxerSource::streamParameters(ASMediaType type, AVRational* timeBase) const
{
    const int stream = currentStream(type);
    if (stream < 0)
        return nullptr;
    const AVCodecParameters* parameters = m_ioSource->codecParametersAtIndex(static_cast<unsigned>(stream));
    // The time base is written only when parameters were found.
    if (parameters && timeBase)
        *timeBase = streamTimeBase(m_ioSource, stream);
    return parameters;
}

bool ASDemuxerSource::canCopyStream(ASMediaType type) const
{
    const int stream = currentStream(type);
    if (stream < 0 || !m_ioSource->codecParametersAtIndex(static_cast<unsigned>(stream)))
        return false;
    // Audio can be copied only while no gain is set for it.
    if (type == ASMediaTypeAudio)
        return m_ioSource->GetAudioGainValue(static_cast<unsigned>(stream)) == 0;
    if (type != ASMediaTypeVideo)
        return false;
    // Video can be copied only when nothing would change its pictures or timing: no cache, no
    // burnt subtitles, upright orientation and a steady frame rate.
    return !m_decodeCacheEnabled && !burnsPictureSubtitles() && m_upright->orientation().isUpright()
        && m_ioSource->hasSteadyFrameRate(static_cast<unsigned>(stream));
}

AVPacket* ASDemuxerSource::nextPacket(ASMediaType type)
{
    const int stream = currentStream(type);
    if (stream < 0 || type == ASMediaTypeSubtitle)
        return nullptr;
    for (;;) {
        const AVPacket* packet = type == ASMediaTypeVideo ? m_ioSource->getCurrentVideoPacket()
                                                          : m_ioSource->getCurrentAudioPacket();
        if (!packet)
            return nullptr;
        // Seek markers are no media packets and are passed over.
        if (ASIOSource::isSeekPacket(packet))
            continue;
        // The I/O source hands real packets over to the caller.
        AVPacket* taken = const_cast<AVPacket*>(packet);
        // Timestamps are shifted in place so the stream starts at 0: start 900 and pts 1800 give
        // 900.
        const int64_t startTime = streamStartTime(m_ioSource, stream);
        if (startTime != AV_NOPTS_VALUE) {
            if (taken->pts != AV_NOPTS_VALUE)
                taken->pts -= startTime;
            if (taken->dts != AV_NOPTS_VALUE)
                taken->dts -= startTime;
        }
        return taken;
    }
}

int64_t ASDemuxerSource::getStartTime(ASMediaType type)
{
    // Every type but audio reads the video stream's start time.
    const int stream = type == ASMediaTypeAudio ? m_ioSource->getCurrentAudioStream()
                                                : m_ioSource->getCurrentVideoStream();
    return m_ioSource->getStreamStartTime(static_cast<unsigned>(stream));
}
