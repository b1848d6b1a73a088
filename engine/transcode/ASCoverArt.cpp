/*
 * Puts a cover picture into the output in one of two ways, chosen by muxer name. One is an MJPEG
 * encoder whose packets form an attached-picture stream; the other, for Matroska, stores the raw
 * JPEG or PNG bytes as an attachment stream. For the encoder route openEncoder must run before
 * addStream, which skips when no encoder is open. preparePacket then moves each encoded packet to
 * the cover stream at time 0. m_stream and m_isAttachment record which route was taken, and reset
 * clears them along with the encoder.
 */
#include "ASCoverArt.h"

#include <cstring>
#include <vector>

#include "ASEncoderChoice.h"
#include "ASFFmpegError.h"
#include "ASLog.h"
#include "ASMetadata.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// Fixed encoder settings for every cover picture, whatever size the source picture has.
constexpr int kMetaWidth = 600;
constexpr int kMetaHeight = 600;
constexpr int64_t kMetaBitRate = 380000;

} // namespace

void ASCoverArt::reset()
{
    m_encoder.reset();
    m_stream = nullptr;
    m_isAttachment = false;
}

// Every candidate is tried, not only the first: a build may carry a hardware
// MJPEG encoder that cannot open on this machine, and the cover would then be
// lost although the software encoder is there.
void ASCoverArt::openEncoder(const AVFormatContext* output)
{
    const std::vector<const AVCodec*> codecs = ASEncoderChoice::encoders(ASCodecIDMJPEG);
    if (codecs.empty()) {
        ASLog::error("transcode", m_owner, "metaCodec not found\n");
        return;
    }
    for (const AVCodec* codec : codecs) {
        if (ASEncoderChoice::cannotOpenHere(codec))
            continue;
        // Each attempt replaces the context left by a candidate that failed to open.
        m_encoder.reset(avcodec_alloc_context3(codec));
        AVCodecContext* context = m_encoder.get();
        if (!context) {
            ASLog::error("transcode", m_owner, "Could not allocate meta codec context\n");
            return;
        }
        context->width = kMetaWidth;
        context->height = kMetaHeight;
        context->bit_rate = kMetaBitRate;
        context->time_base = AVRational{ 25, 1 };
        context->framerate = AVRational{ 1, 25 };
        context->pix_fmt = AV_PIX_FMT_YUVJ420P;
        // The global-header flag has to be set before avcodec_open2 for containers that want it.
        if (output && output->oformat && (output->oformat->flags & AVFMT_GLOBALHEADER))
            context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        const int opened = avcodec_open2(context, codec, nullptr);
        if (opened >= 0)
            return;
        ASLog::error("transcode", m_owner, "Could not open codec %s.\n", ASFFmpegError::errorText(opened).c_str());
    }
    // Once every candidate has failed, no encoder is kept, so addStream adds no cover stream.
    m_encoder.reset();
    ASLog::error("transcode", m_owner, "meta parameters set err\n");
}

void ASCoverArt::addStream(AVFormatContext* output, const ASMetadata& metadata, const AllocStream& allocStream)
{
    const char* muxer = output->oformat->name;
    const auto named = [muxer](const char* name) { return std::strcmp(muxer, name) == 0; };
    if (named("mp3") || named("mp4") || named("mov") || named("ipod") || named("flac")) {
        // Without an opened encoder the picture is skipped instead of failing the file.
        if (!m_encoder || !avcodec_is_open(m_encoder.get()))
            return;
        m_stream = allocStream(m_encoder.get());
        // ATTACHED_PIC makes the muxer treat the stream as a cover picture rather than as video.
        if (m_stream)
            m_stream->disposition |= AV_DISPOSITION_ATTACHED_PIC;
    } else if (named("matroska")) {
        addAttachment(output, metadata);
    }
}

void ASCoverArt::addAttachment(AVFormatContext* output, const ASMetadata& metadata)
{
    const uint8_t* picture = metadata.metaPicData();
    const int size = metadata.metaPicDataSize();
    // The format comes from the leading bytes, a JPEG start marker or the PNG signature. The size
    // tests come first, so a null or short picture is never read, and anything else is not
    // attached.
    const bool jpeg = size > 3 && picture[0] == 0xff && picture[1] == 0xd8;
    const bool png = size > 8 && std::memcmp(picture, "\x89PNG", 4) == 0;
    if (!jpeg && !png)
        return;
    AVStream* stream = avformat_new_stream(output, nullptr);
    if (!stream)
        return;
    stream->codecpar->codec_type = AVMEDIA_TYPE_ATTACHMENT;
    stream->codecpar->codec_id = jpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_PNG;
    // av_mallocz zeroes the padding that FFmpeg expects after extradata.
    stream->codecpar->extradata = static_cast<uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!stream->codecpar->extradata)
        return;
    std::memcpy(stream->codecpar->extradata, picture, size);
    stream->codecpar->extradata_size = size;
    av_dict_set(&stream->metadata, "filename", jpeg ? "cover.jpg" : "cover.png", 0);
    av_dict_set(&stream->metadata, "mimetype", jpeg ? "image/jpeg" : "image/png", 0);
    m_stream = stream;
    m_isAttachment = true;
}

int ASCoverArt::writePacket(AVFormatContext* output, const AVPacket* packet)
{
    AVPacketPtr prepared;
    const int ready = preparePacket(packet, &prepared);
    // An attachment returns 0 with no packet, so nothing is written for it here.
    if (ready < 0 || !prepared)
        return ready;
    // A cover the muxer rejects costs only the cover; a failing file is
    // caught by the trailer.
    return av_interleaved_write_frame(output, prepared.get());
}

int ASCoverArt::preparePacket(const AVPacket* packet, AVPacketPtr* prepared) const
{
    if (!m_stream || !packet)
        return -1;
    // An attachment is stored with the header.
    if (m_isAttachment)
        return 0;
    if (!m_encoder)
        return -1;
    prepared->reset(av_packet_clone(packet));
    if (!*prepared)
        return AVERROR(ENOMEM);
    AVPacket* copy = prepared->get();
    // The clone is moved to the cover stream at time 0 with no duration, since one picture has no
    // timing of its own.
    copy->stream_index = m_stream->index;
    copy->pts = copy->dts = 0;
    copy->duration = 0;
    return 0;
}
