#include "ASStreamDecoder.h"

#include "ASFFmpegError.h"
#include "ASFFmpegPointers.h"
#include "ASIOSource.h"
#include "ASLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

void ASStreamDecoder::reset()
{
    m_draining = false;
    m_failures = 0;
    m_gaveUp = false;
}

bool ASStreamDecoder::noteFailure()
{
    if (++m_failures <= kMaxFailuresInARow)
        return false;
    m_gaveUp = true;
    return true;
}

AVFrame* ASStreamDecoder::nextFrame(AVCodecContext* context, const NextPacket& next, const OnSeek& onSeek)
{
    if (m_gaveUp || !context)
        return nullptr;
    AVFramePtr frame(av_frame_alloc());
    if (!frame)
        return nullptr;
    for (;;) {
        const int received = avcodec_receive_frame(context, frame.get());
        if (received >= 0) {
            m_failures = 0;
            if (frame->best_effort_timestamp != AV_NOPTS_VALUE)
                frame->pts = frame->best_effort_timestamp;
            return frame.release();
        }
        if (received != AVERROR(EAGAIN) && received != AVERROR_EOF) {
            // Counted, so that a decoder failing on every call ends its
            // stream instead of being polled for ever.
            noteFailure();
            return nullptr;
        }
        int sent = sendPacket(context, next, onSeek);
        while (sent == AVERROR_INVALIDDATA) {
            if (noteFailure())
                return nullptr;
            // One damaged packet is just skipped: a flush would throw away
            // the reference pictures and every frame still in flight, so
            // that nothing more came out until the next key frame, often
            // many seconds later. Only a decoder that keeps refusing is
            // reset.
            if (m_failures > 1)
                avcodec_flush_buffers(context);
            sent = sendPacket(context, next, onSeek);
        }
        if (sent < 0)
            return nullptr;
    }
}

int ASStreamDecoder::sendPacket(AVCodecContext* context, const NextPacket& next, const OnSeek& onSeek)
{
    bool flushed = false;
    for (;;) {
        const AVPacket* packet = next();
        if (!packet) {
            if (m_draining)
                return -1;
            // The input has no more packets, but the decoder still holds
            // frames (reordering, frame threads): ask for them.
            m_draining = true;
            return avcodec_send_packet(context, nullptr) < 0 ? -1 : 0;
        }
        if (ASIOSource::isSeekPacket(packet)) {
            if (!flushed) {
                avcodec_flush_buffers(context);
                m_draining = false;
                m_failures = 0;
                flushed = true;
            }
            // Each marker stands for a seek of its own: one may have come
            // (and undone what the owner did for the one before) while this
            // call waited for the next packet.
            if (onSeek)
                onSeek();
            continue;
        }
        const int result = avcodec_send_packet(context, packet);
        AVPacket* owned = const_cast<AVPacket*>(packet);
        av_packet_free(&owned);
        if (result < 0) {
            ASLog::error("input", m_owner, "Error submitting a packet for decoding %d (%s)\n", result,
                         ASFFmpegError::errorText(result).c_str());
            return result;
        }
        m_failures = 0;
        return result;
    }
}
