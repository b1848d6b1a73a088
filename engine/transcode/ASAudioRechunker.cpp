/*
 * Cuts audio for an encoder in one of two ways. Encoders that take variable frame sizes (except
 * aac_mf) get each frame restamped and passed on. All others get a reusable frame of exactly
 * frame_size samples, which goes to the write callback each time it fills. Between calls,
 * m_remainSamples counts what that frame holds and m_audioPts grows by every sample handed out. So
 * flush must follow the last push to send out the tail, and reset clears both counts and the
 * frame.
 */
#include "ASAudioRechunker.h"

#include <algorithm>
#include <cstring>

#include "ASLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

void ASAudioRechunker::reset()
{
    m_remainFrame.reset();
    m_remainSamples = 0;
    m_audioPts = 0;
}

int ASAudioRechunker::ensureBuffer(AVCodecContext* encoder)
{
    // The frame is made once and reused; reset() drops it so the next push rebuilds it from the
    // encoder's settings at that time.
    if (m_remainFrame)
        return 0;
    AVFramePtr remain(av_frame_alloc());
    if (!remain)
        return AVERROR(ENOMEM);
    const int copied = av_channel_layout_copy(&remain->ch_layout, &encoder->ch_layout);
    if (copied < 0)
        return copied;
    remain->format = encoder->sample_fmt;
    remain->sample_rate = encoder->sample_rate;
    remain->nb_samples = encoder->frame_size;
    const int allocated = av_frame_get_buffer(remain.get(), 0);
    if (allocated < 0)
        return allocated;
    m_remainFrame = std::move(remain);
    m_remainSamples = 0;
    return 0;
}

int ASAudioRechunker::push(AVCodecContext* encoder, AVFrame* frame, const Write& write)
{
    const AVCodec* codec = encoder->codec;
    // aac_mf takes the fixed-size path even though it reports variable frame sizes.
    if ((codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) && std::strcmp(codec->name, "aac_mf") != 0) {
        frame->pts = m_audioPts;
        m_audioPts += frame->nb_samples;
        return write(frame);
    }
    // A frame size of 0 or less becomes 1024, written back into the encoder so ensureBuffer and
    // every later chunk use the same value.
    if (encoder->frame_size <= 0)
        encoder->frame_size = 1024;
    const int ready = ensureBuffer(encoder);
    if (ready < 0) {
        ASLog::output("transcode", m_owner, "Could not allocate audio data.\n");
        return ready;
    }
    AVFrame* remain = m_remainFrame.get();
    const int channels = encoder->ch_layout.nb_channels;
    int offset = 0;
    while (offset < frame->nb_samples) {
        // The encoder may still hold a reference to the last chunk's buffer.
        const int writable = av_frame_make_writable(remain);
        if (writable < 0)
            return writable;
        // Takes the smaller of the room left in the chunk and the input left: with frame size
        // 1024, 1000 held and a 300-sample input, 24 fill the chunk, it is written, and the other
        // 276 start the next one.
        const int count = std::min(encoder->frame_size - m_remainSamples, frame->nb_samples - offset);
        av_samples_copy(remain->extended_data, frame->extended_data, m_remainSamples, offset, count, channels,
                        encoder->sample_fmt);
        m_remainSamples += count;
        offset += count;
        if (m_remainSamples == encoder->frame_size) {
            // nb_samples is set again on each chunk because flush may have shortened it for a
            // small last frame.
            remain->nb_samples = encoder->frame_size;
            remain->pts = m_audioPts;
            m_audioPts += encoder->frame_size;
            // Cleared before the write, so a failing write leaves the chunk's samples counted
            // once, in m_audioPts, not also as held.
            m_remainSamples = 0;
            const int written = write(remain);
            if (written < 0)
                return written;
        }
    }
    return 0;
}

int ASAudioRechunker::flush(AVCodecContext* encoder, const Write& write)
{
    AVFrame* remain = m_remainFrame.get();
    if (!remain || m_remainSamples <= 0)
        return 0;
    const int writable = av_frame_make_writable(remain);
    if (writable < 0)
        return writable;
    // Encoders that take a small last frame get only the held samples. Others get the rest of the
    // chunk filled with silence: with 300 held at frame size 1024, 724 silent samples are added
    // and the count advances by 1024.
    if (encoder->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) {
        remain->nb_samples = m_remainSamples;
    } else {
        av_samples_set_silence(remain->extended_data, m_remainSamples, encoder->frame_size - m_remainSamples,
                               encoder->ch_layout.nb_channels, encoder->sample_fmt);
        remain->nb_samples = encoder->frame_size;
    }
    remain->pts = m_audioPts;
    m_audioPts += remain->nb_samples;
    m_remainSamples = 0;
    return write(remain);
}
