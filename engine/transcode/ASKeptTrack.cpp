/*
 * Carries one extra audio or subtitle stream of the source into the output by decoding it and
 * encoding it again. Only what falls between a start and an end on the engine's tick clock is
 * kept, shifted so that start becomes output time zero. A track is opened once with openAudio or
 * openSubtitle, then fed packets in order with feed, and, for audio, closed with finish. Audio
 * passes through the decoder, a time check, a resampler built from the first kept frame and
 * m_rechunker, which hands frames to the caller's encode callback. Subtitles are decoded, clipped,
 * encoded into m_subtitleBuffer and passed to the write callback as packets.
 */
#include "ASKeptTrack.h"

#include <algorithm>
#include <cstring>

#include "ASFFmpegError.h"
#include "ASLog.h"
#include "ASTimebase.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
}

namespace {

// This is the engine clock; ticks() and all start and end values use it.
const AVRational kTicks{ 1, static_cast<int>(ASTimebase) };
// Room for one encoded subtitle event; text events are far smaller.
constexpr size_t kSubtitleBufferSize = 1 << 20;

std::string codecName(int codecID)
{
    return avcodec_get_name(static_cast<AVCodecID>(codecID));
}

} // namespace

// m_decoded is allocated once and reused for every frame the decoder returns.
ASKeptTrack::ASKeptTrack(const void* owner, unsigned stream, AVRational timeBase, int64_t clockStart)
    : m_owner(owner)
    , m_sourceStream(stream)
    , m_timeBase(timeBase)
    , m_clockStart(clockStart)
    , m_rechunker(owner)
    , m_decoded(av_frame_alloc())
{
}

ASKeptTrack::~ASKeptTrack()
{
    swr_free(&m_resampler);
}

bool ASKeptTrack::openDecoder(const AVCodecParameters* parameters, std::string* reason)
{
    const AVCodec* decoder = parameters ? avcodec_find_decoder(parameters->codec_id) : nullptr;
    if (!decoder) {
        *reason = "no decoder for " + codecName(parameters ? parameters->codec_id : 0);
        return false;
    }
    m_decoder.reset(avcodec_alloc_context3(decoder));
    if (!m_decoder || avcodec_parameters_to_context(m_decoder.get(), parameters) < 0) {
        *reason = "its decoder could not be set up";
        return false;
    }
    // Packet stamps are in the source stream's time base, and the decoder is told so before it
    // opens.
    m_decoder->pkt_timebase = m_timeBase;
    const int opened = avcodec_open2(m_decoder.get(), decoder, nullptr);
    if (opened < 0) {
        *reason = "its decoder could not be opened: " + ASFFmpegError::errorText(opened);
        return false;
    }
    return true;
}

// Settings are copied from model, the output's audio encoder context, so this track is encoded
// with the same sample format, rate, layout, bit rate and compliance level.
bool ASKeptTrack::openAudio(const AVCodecParameters* parameters, const AVCodecContext* model, bool globalHeader,
                            std::string* reason)
{
    m_type = ASMediaTypeAudio;
    if (!model || !model->codec) {
        *reason = "the output has no audio encoder";
        return false;
    }
    if (!openDecoder(parameters, reason))
        return false;
    m_encoder.reset(avcodec_alloc_context3(model->codec));
    AVCodecContext* encoder = m_encoder.get();
    if (!encoder || av_channel_layout_copy(&encoder->ch_layout, &model->ch_layout) < 0) {
        *reason = "its encoder could not be set up";
        return false;
    }
    encoder->sample_fmt = model->sample_fmt;
    encoder->sample_rate = model->sample_rate;
    encoder->bit_rate = model->bit_rate;
    // The time base has one tick per sample.
    encoder->time_base = AVRational{ 1, model->sample_rate };
    encoder->strict_std_compliance = model->strict_std_compliance;
    // A value of 0 lets FFmpeg choose the thread count.
    encoder->thread_count = 0;
    // This is set when the container wants the codec headers in extradata rather than in the
    // stream.
    if (globalHeader)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int opened = avcodec_open2(encoder, model->codec, nullptr);
    if (opened < 0) {
        *reason = "its encoder could not be opened: " + ASFFmpegError::errorText(opened);
        return false;
    }
    return true;
}

bool ASKeptTrack::isTextSubtitle(int codecID)
{
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(static_cast<AVCodecID>(codecID));
    return descriptor && descriptor->type == AVMEDIA_TYPE_SUBTITLE && (descriptor->props & AV_CODEC_PROP_TEXT_SUB);
}

int ASKeptTrack::textFormatFor(const AVOutputFormat* muxer, int codecID)
{
    if (!muxer)
        return AV_CODEC_ID_NONE;
    // The first candidate wins that is a text subtitle format, has an encoder and is one the muxer
    // reports it can store. The candidates are, in order, the source's own codec, SubRip, the
    // muxer's default, ASS, mov_text and WebVTT. AV_CODEC_ID_NONE is returned otherwise, and also
    // for a null muxer.
    const int candidates[] = { codecID, AV_CODEC_ID_SUBRIP, muxer->subtitle_codec, AV_CODEC_ID_ASS,
                               AV_CODEC_ID_MOV_TEXT, AV_CODEC_ID_WEBVTT };
    for (int candidate : candidates) {
        const AVCodecID id = static_cast<AVCodecID>(candidate);
        if (isTextSubtitle(id) && avcodec_find_encoder(id)
            && avformat_query_codec(muxer, id, FF_COMPLIANCE_NORMAL) == 1)
            return id;
    }
    return AV_CODEC_ID_NONE;
}

bool ASKeptTrack::openSubtitle(const AVCodecParameters* parameters, int outputCodec, bool globalHeader,
                               std::string* reason)
{
    m_type = ASMediaTypeSubtitle;
    if (!openDecoder(parameters, reason))
        return false;
    const AVCodec* codec = avcodec_find_encoder(static_cast<AVCodecID>(outputCodec));
    m_encoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
    AVCodecContext* encoder = m_encoder.get();
    if (!encoder) {
        *reason = "no " + codecName(outputCodec) + " encoder";
        return false;
    }
    // The millisecond time base matches the subtitle display times.
    encoder->time_base = AVRational{ 1, 1000 };
    // Text encoders take the styles the decoder describes its events with.
    if (m_decoder->subtitle_header && m_decoder->subtitle_header_size > 0) {
        // One extra zeroed byte ends the copied header as a string.
        encoder->subtitle_header = static_cast<uint8_t*>(av_mallocz(m_decoder->subtitle_header_size + 1));
        if (!encoder->subtitle_header) {
            *reason = ASFFmpegError::errorText(AVERROR(ENOMEM));
            return false;
        }
        std::memcpy(encoder->subtitle_header, m_decoder->subtitle_header, m_decoder->subtitle_header_size);
        encoder->subtitle_header_size = m_decoder->subtitle_header_size;
    }
    if (globalHeader)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int opened = avcodec_open2(encoder, codec, nullptr);
    if (opened < 0) {
        *reason = "its " + codecName(outputCodec) + " encoder could not be opened: " + ASFFmpegError::errorText(opened);
        return false;
    }
    // The buffer is sized only after a successful open; decodeSubtitle encodes into it.
    m_subtitleBuffer.resize(kSubtitleBufferSize);
    return true;
}

int64_t ASKeptTrack::ticks(int64_t stamp) const
{
    // Unknown stamps and an unusable time base give AV_NOPTS_VALUE, which the callers here treat
    // as having no time.
    if (stamp == AV_NOPTS_VALUE || m_timeBase.num <= 0 || m_timeBase.den <= 0)
        return AV_NOPTS_VALUE;
    // The stamp is rescaled to ticks, then shifted so that m_clockStart becomes 0.
    return av_rescale_q(stamp, m_timeBase, kTicks) - m_clockStart;
}

int ASKeptTrack::feed(const AVPacket* packet, int64_t start, int64_t end, const EncodeFrame& encode,
                      const WritePacket& write)
{
    // Once the track has passed its end, or for a null packet, nothing is done and 0 is returned.
    // start and end are stored so that finish can drain with the same window.
    if (m_ended || !packet)
        return 0;
    m_start = start;
    m_end = end;
    return m_type == ASMediaTypeAudio ? decodeAudio(packet, start, end, encode)
                                      : decodeSubtitle(packet, start, end, write);
}

int ASKeptTrack::finish(const EncodeFrame& encode)
{
    if (m_type != ASMediaTypeAudio || !m_encoder)
        return 0;
    // The order matters. The decoder is drained with a null packet (skipped once past the end),
    // then the resampler's buffered samples are emptied, then the rechunker's partial frame.
    int result = m_ended ? 0 : decodeAudio(nullptr, m_start, m_end, encode);
    if (result >= 0 && m_resampler)
        result = convertAudio(nullptr, encode);
    if (result >= 0)
        result = m_rechunker.flush(m_encoder.get(), encode);
    return result;
}

// ---------------------------------------------------------------------------
// Audio

int ASKeptTrack::decodeAudio(const AVPacket* packet, int64_t start, int64_t end, const EncodeFrame& encode)
{
    // A null packet starts draining, and AVERROR_EOF from a repeated drain still goes on to the
    // receive loop.
    const int sent = avcodec_send_packet(m_decoder.get(), packet);
    // A damaged packet costs its own sound only, as on the main track.
    if (sent < 0 && sent != AVERROR_EOF)
        return 0;
    // Frames are received until the decoder wants more input or is drained; both come back as
    // negative values and end the loop with 0.
    for (;;) {
        const int received = avcodec_receive_frame(m_decoder.get(), m_decoded.get());
        if (received < 0)
            return 0;
        const int taken = takeAudioFrame(m_decoded.get(), start, end, encode);
        // Each frame is released after use so that m_decoded can take the next one.
        av_frame_unref(m_decoded.get());
        if (taken < 0)
            return taken;
    }
}

int ASKeptTrack::takeAudioFrame(AVFrame* frame, int64_t start, int64_t end, const EncodeFrame& encode)
{
    const int64_t time = ticks(frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts);
    // Frames before start are dropped. The first frame at or past a positive end marks the track
    // ended, so later packets and the final drain are skipped. Frames without a stamp are kept.
    if (time != AV_NOPTS_VALUE && time < start)
        return 0;
    if (time != AV_NOPTS_VALUE && end > 0 && time >= end) {
        m_ended = true;
        return 0;
    }
    if (!m_started) {
        m_started = true;
        // When the first kept frame lies after start, the gap is given to the rechunker in encoder
        // samples: half a second at 48000 Hz is 24000.
        if (time != AV_NOPTS_VALUE && time > start)
            m_rechunker.startAt(av_rescale_q(time - start, kTicks, AVRational{ 1, m_encoder->sample_rate }));
    }
    // The resampler is built once, from the first kept frame's format.
    if (!m_resampler && !openResampler(frame))
        return AVERROR(EINVAL);
    return convertAudio(frame, encode);
}

bool ASKeptTrack::openResampler(const AVFrame* frame)
{
    AVChannelLayout in{};
    // A frame without a channel layout falls back to the default layout for the decoder's channel
    // count, with at least one channel.
    if (frame->ch_layout.nb_channels > 0)
        av_channel_layout_copy(&in, &frame->ch_layout);
    else
        av_channel_layout_default(&in, std::max(1, m_decoder->ch_layout.nb_channels));
    AVCodecContext* encoder = m_encoder.get();
    const int made = swr_alloc_set_opts2(&m_resampler, &encoder->ch_layout, encoder->sample_fmt, encoder->sample_rate,
                                         &in, static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                         nullptr);
    av_channel_layout_uninit(&in);
    if (made < 0 || swr_init(m_resampler) < 0) {
        ASLog::error("transcode", m_owner, "Could not convert the sound of stream %u for its encoder\n",
                     m_sourceStream);
        swr_free(&m_resampler);
        return false;
    }
    return true;
}

int ASKeptTrack::convertAudio(const AVFrame* frame, const EncodeFrame& encode)
{
    AVCodecContext* encoder = m_encoder.get();
    AVFramePtr out(av_frame_alloc());
    if (!out)
        return AVERROR(ENOMEM);
    // This is an upper bound on what the resampler can return for these input samples plus its
    // buffered ones. With a null frame it covers only the buffered samples, and it is 0 when the
    // buffer is empty.
    const int room = swr_get_out_samples(m_resampler, frame ? frame->nb_samples : 0);
    if (room <= 0)
        return 0;
    out->format = encoder->sample_fmt;
    out->sample_rate = encoder->sample_rate;
    out->nb_samples = room;
    int result = av_channel_layout_copy(&out->ch_layout, &encoder->ch_layout);
    if (result >= 0)
        result = av_frame_get_buffer(out.get(), 0);
    if (result < 0)
        return result;
    const int converted = swr_convert(m_resampler, out->extended_data, room,
                                      frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                                      frame ? frame->nb_samples : 0);
    // A result of 0 means nothing came out and is passed on as success; a negative value is an
    // error.
    if (converted <= 0)
        return converted;
    out->nb_samples = converted;
    return m_rechunker.push(encoder, out.get(), encode);
}

// ---------------------------------------------------------------------------
// Subtitles

int ASKeptTrack::decodeSubtitle(const AVPacket* packet, int64_t start, int64_t end, const WritePacket& write)
{
    AVSubtitle subtitle{};
    int got = 0;
    if (avcodec_decode_subtitle2(m_decoder.get(), &subtitle, &got, const_cast<AVPacket*>(packet)) < 0 || !got)
        return 0;
    // A decoded subtitle pts is taken off the clock as is; otherwise the packet stamp is converted
    // with ticks().
    int64_t at = subtitle.pts != AV_NOPTS_VALUE ? subtitle.pts - m_clockStart : ticks(packet->pts);
    uint32_t shown = subtitle.end_display_time;
    // A display end of 0 or UINT32_MAX is treated as open and replaced by the packet's duration in
    // milliseconds.
    if ((shown == 0 || shown == UINT32_MAX) && packet->duration > 0)
        shown = static_cast<uint32_t>(av_rescale_q(packet->duration, m_timeBase, AVRational{ 1, 1000 }));
    int result = 0;
    if (at != AV_NOPTS_VALUE && shown > subtitle.start_display_time) {
        // Display times are in milliseconds and are multiplied by 1000 to reach ticks. For
        // example, at = 10,000,000, shown = 2000 ms and start = 11,000,000 give from = 11,000,000
        // and until = 12,000,000, so the event goes out at output pts 0 lasting 1000 ms.
        const int64_t from = std::max(at + int64_t(subtitle.start_display_time) * 1000, start);
        const int64_t until = at + int64_t(shown) * 1000;
        const int64_t to = end > 0 ? std::min(until, end) : until;
        if (to > from) {
            // The event goes out on the output's timeline, starting at once.
            subtitle.pts = from - start;
            subtitle.start_display_time = 0;
            subtitle.end_display_time = static_cast<uint32_t>((to - from) / 1000);
            const int size = avcodec_encode_subtitle(m_encoder.get(), m_subtitleBuffer.data(),
                                                     static_cast<int>(m_subtitleBuffer.size()), &subtitle);
            // Failed or empty encodes and failed allocations write nothing and return 0.
            AVPacketPtr out(size > 0 ? av_packet_alloc() : nullptr);
            if (out && av_new_packet(out.get(), size) >= 0) {
                std::memcpy(out->data, m_subtitleBuffer.data(), size);
                // The stamps are converted to m_stream's time base, and the packet is written to
                // m_stream's index.
                out->pts = out->dts = av_rescale_q(from - start, kTicks, m_stream->time_base);
                out->duration = av_rescale_q(to - from, kTicks, m_stream->time_base);
                out->stream_index = m_stream->index;
                result = write(std::move(out));
            }
        }
    }
    // The decoded event is freed after the encode, whether or not a packet was written.
    avsubtitle_free(&subtitle);
    return result;
}
