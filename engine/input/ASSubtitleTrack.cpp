/*
 * Decodes the source's current subtitle stream into `ASSubtitleFrame`s and lays the one showing at
 * a video frame's time over that frame. `m_lock` guards the decoder context, a partly used packet
 * and the current subtitle; the `Locked` helpers expect it held. `blend()` first calls `follow()`,
 * which reopens the decoder when the source's current subtitle stream changed. It then drops the
 * current subtitle once it has ended and pulls new ones through `next()` until one is current.
 * Subtitle times come out in microseconds, on the video's clock with the video stream's start
 * taken away.
 */
#include "ASSubtitleTrack.h"

#include <cstdio>
#include <string>

#include "ASFFmpegError.h"
#include "ASIOSource.h"
#include "ASLog.h"
#include "ASSubtitleFrame.h"
#include "ASTimestampRepair.h"
#include "ASVideoFrame.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mathematics.h>
}

namespace {

AVRational timeBaseOf(ASIOSource* io, int stream)
{
    // A negative stream, meaning none is current, passes a null time base on to
    // `ASTimestampRepair`.
    return ASTimestampRepair::streamTimeBase(stream >= 0 ? io->getTimeBase(static_cast<unsigned>(stream)) : nullptr);
}

} // namespace

ASSubtitleTrack::~ASSubtitleTrack()
{
    ASCriticalSectionLocker locker(m_lock);
    dropLocked();
    closeLocked();
}

int ASSubtitleTrack::open(ASIOSource* io)
{
    ASCriticalSectionLocker locker(m_lock);
    return openLocked(io);
}

void ASSubtitleTrack::select(ASIOSource* io, unsigned stream)
{
    ASCriticalSectionLocker locker(m_lock);
    // The pending packet and current subtitle belong to the old stream, so they go before the
    // source switches streams and the decoder is reopened for the new one.
    dropLocked();
    io->setCurrentSubtitleStream(stream);
    openLocked(io);
}

void ASSubtitleTrack::follow(ASIOSource* io)
{
    ASCriticalSectionLocker locker(m_lock);
    // An unchanged stream keeps its decoder and its decoding state.
    if (io->getCurrentSubtitleStream() == m_stream)
        return;
    dropLocked();
    openLocked(io);
}

void ASSubtitleTrack::drop()
{
    ASCriticalSectionLocker locker(m_lock);
    dropLocked();
}

int ASSubtitleTrack::codecID() const
{
    ASCriticalSectionLocker locker(m_lock);
    return m_context ? m_context->codec_id : 0;
}

int ASSubtitleTrack::openLocked(ASIOSource* io)
{
    closeLocked();
    // The stream is recorded even when no context comes back, so `follow()` does not retry on
    // every frame; `m_context` then stays null and `next()` gives nothing.
    m_stream = io->getCurrentSubtitleStream();
    AVCodecContext* context = io->getSubtitleCodecContext();
    if (!context)
        return -1;
    // DVD titles know the colours of their subpictures; the decoder would
    // otherwise guess grey levels.
    AVDictionary* options = nullptr;
    const unsigned int* palette = io->getPalette();
    if (io->getSubtitlePalleteSet() && palette && context->codec_id == AV_CODEC_ID_DVD_SUBTITLE) {
        std::string text;
        // The palette option is 16 comma-separated six-digit hex colours; the top byte is masked,
        // so 0x00ff8040 becomes "ff8040".
        for (int i = 0; i < 16; ++i) {
            char entry[16];
            std::snprintf(entry, sizeof(entry), "%s%06x", i ? "," : "", palette[i] & 0xffffff);
            text += entry;
        }
        av_dict_set(&options, "palette", text.c_str(), 0);
    }
    const int result = avcodec_open2(context, io->getSubtitleCodecDecoder(), &options);
    av_dict_free(&options);
    if (result < 0) {
        ASLog::error("input", m_owner, "Failed to open codec %d\n", 2);
        avcodec_free_context(&context);
        return -1;
    }
    // The context is kept only once it opened; a failed one is freed above.
    m_context = context;
    return 0;
}

void ASSubtitleTrack::closeLocked()
{
    avcodec_free_context(&m_context);
}

void ASSubtitleTrack::dropLocked()
{
    av_packet_free(&m_pendingPacket);
    if (m_current) {
        m_current->release();
        m_current = nullptr;
    }
}

ASSubtitleFrame* ASSubtitleTrack::next(ASIOSource* io)
{
    ASCriticalSectionLocker locker(m_lock);
    if (!m_context)
        return nullptr;
    const int stream = io->getCurrentSubtitleStream();
    const AVRational timeBase = timeBaseOf(io, stream);
    // Subtitles share the video's clock, whose start the video frames leave out.
    const int videoStream = io->getCurrentVideoStream();
    // The video start is rescaled to microseconds. A start of 90000 in 1/90000 becomes 1000000, so
    // a subtitle at 5 s is reported at 4 s.
    int64_t videoStart = videoStream >= 0 ? io->getStreamStartTime(static_cast<unsigned>(videoStream)) : AV_NOPTS_VALUE;
    videoStart = videoStart == AV_NOPTS_VALUE
                     ? 0
                     : av_rescale_q(videoStart, timeBaseOf(io, videoStream), AVRational{ 1, 1000000 });
    for (;;) {
        // Bytes left over from a packet the decoder only partly used are decoded before any new
        // packet is taken.
        AVPacket* packet = m_pendingPacket;
        m_pendingPacket = nullptr;
        if (!packet)
            packet = const_cast<AVPacket*>(io->getCurrentSubPacket());
        if (!packet)
            return nullptr;
        if (ASIOSource::isSeekPacket(packet)) {
            // The seek marker flushes the decoder and is not freed, since it is shared.
            avcodec_flush_buffers(m_context);
            continue;
        }
        ASSubtitleFrame* subtitle = new ASSubtitleFrame();
        int gotSubtitle = 0;
        const int64_t packetPts = packet->pts;
        const int used = avcodec_decode_subtitle2(m_context, subtitle->subtitle(), &gotSubtitle, packet);
        if (used < 0) {
            ASLog::output("input", m_owner, "Failed to decode subtitle(%s). Error %s.", m_context->codec->name,
                          ASFFmpegError::errorText(used).c_str());
            av_packet_free(&packet);
            subtitle->release();
            return nullptr;
        }
        // Partial use shifts the packet past the used bytes and keeps it. A 100-byte packet of
        // which 60 were used is resumed with its last 40 bytes.
        if (used > 0 && used < packet->size) {
            packet->data += used;
            packet->size -= used;
            m_pendingPacket = packet;
        } else {
            av_packet_free(&packet);
        }
        if (!gotSubtitle) {
            subtitle->release();
            continue;
        }
        AVSubtitle* decoded = subtitle->subtitle();
        // When the decoder gave no time, the packet's pts is rescaled from the stream's time base
        // to microseconds.
        if (decoded->pts == AV_NOPTS_VALUE && packetPts != AV_NOPTS_VALUE)
            decoded->pts = av_rescale_q(packetPts, timeBase, AVRational{ 1, 1000000 });
        if (decoded->pts != AV_NOPTS_VALUE)
            decoded->pts -= videoStart;
        return subtitle;
    }
}

ASVideoFrame* ASSubtitleTrack::blend(ASIOSource* io, const ASVideoFrame* frame)
{
    // With no subtitle stream current, nothing is blended and the decoder is left as it is.
    if (io->getCurrentSubtitleStream() < 0)
        return nullptr;
    follow(io);
    const int64_t time = frame->getFramePts();
    // The loop repeats when a fetched subtitle has already ended before the frame's time: the next
    // pass drops it and fetches again.
    for (;;) {
        {
            ASCriticalSectionLocker locker(m_lock);
            if (m_current && m_current->endTime() < time) {
                m_current->release();
                m_current = nullptr;
            }
            if (m_current)
                return m_current->blendToVideoFrame(frame);
        }
        // `m_lock` is not held here, since `next()` takes it itself.
        ASSubtitleFrame* fetched = next(io);
        if (!fetched)
            return nullptr;
        ASCriticalSectionLocker locker(m_lock);
        // Another thread may have set a current subtitle meanwhile; the one already set is kept
        // and the fetched one released.
        if (m_current)
            fetched->release();
        else
            m_current = fetched;
    }
}
