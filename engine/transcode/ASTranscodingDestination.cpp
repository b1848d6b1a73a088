/*
 * Writes one output file. It picks a container, tries the preset's encoder candidates, and drops
 * an encoder in favour of copying when the stored stream already matches its settings.
 * readyToReceive adds the streams and writes the header. Frames pass through a scale or resample
 * graph to be encoded. Copied, kept and cover packets go toward the muxer. After startStages,
 * encoding and muxing run on two chained stage threads. The first failure, set once in
 * m_writeError, stops every later write. finalizeTranscoding drains and closes the file;
 * abandonOutput removes it.
 */
#include "ASTranscodingDestination.h"

#include "ASFFmpegError.h"
#include "ASBitRatePlan.h"
#include "ASEncoderChoice.h"
#include "ASEncoderPolicy.h"
#include "ASFFmpegLog.h"
#include "ASLog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ASAudioDescription.h"
#include "ASAudioFrame.h"
#include "ASBufferSrcParameter.h"
#include "ASDisposer.h"
#include "ASFormatDescription.h"
#include "ASIOSource.h"
#include "ASLosslessAudio.h"
#include "ASMetadata.h"
#include "ASResampleFilterGraph.h"
#include "ASScaleFilterGraph.h"
#include "ASStreamTags.h"
#include "ASTimebase.h"
#include "ASTranscodingSource.h"
#include "ASVideoDescription.h"
#include "ASVideoFrame.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
}

namespace {

std::string errorText(int error)
{
    return ASFFmpegError::errorText(error);
}

// Takes the text from the last dot after the last slash, dot included: "/a.b/clip.mkv" gives
// ".mkv", while "/a.b/clip" gives an empty string, because a dot in a folder name is never looked
// at.
std::string extensionOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    const char* dot = std::strrchr(slash ? slash : path, '.');
    return dot ? std::string(dot) : std::string();
}

// avcodec_is_open takes a non-const context, hence the cast; a null or allocated but unopened
// context counts as closed.
bool isOpen(const AVCodecContext* context)
{
    return context && avcodec_is_open(const_cast<AVCodecContext*>(context));
}

// The queues between the stages, in units: a picture costs 16, a piece of
// sound or a packet 1, so that at most four pictures wait for the encoder.
constexpr size_t kEncoderQueue = 64;
constexpr size_t kPictureCost = 16;
// The muxer queue counts every packet at 1, so up to 128 packets wait for the file.
constexpr size_t kMuxerQueue = 128;

// An unset or invalid ratio (num or den not positive) counts as square, so a stored 0/1 matches an
// encoder's 1/1.
bool sameAspect(AVRational a, AVRational b)
{
    const AVRational square{ 1, 1 };
    if (a.num <= 0 || a.den <= 0)
        a = square;
    if (b.num <= 0 || b.den <= 0)
        b = square;
    return av_cmp_q(a, b) == 0;
}

// The counts must match. A stored layout of unspecified order needs nothing more, so two unordered
// channels match stereo. A known order must compare equal.
bool sameChannels(const AVChannelLayout& stored, const AVChannelLayout& encoded)
{
    if (stored.nb_channels != encoded.nb_channels)
        return false;
    return stored.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_compare(&stored, &encoded) == 0;
}

} // namespace

// Copies at most kPathSize - 1 bytes into a zeroed buffer, so a longer path is cut but stays
// terminated. m_packet is the one packet that writeFrame reuses for each receive.
ASTranscodingDestination::ASTranscodingDestination(const char* outputPath, const ASFormatDescription* preset,
                                                   const ASTranscodingSource* source)
    : m_formatDescription(preset)
    , m_source(source)
    , m_packet(av_packet_alloc())
{
    ASFFmpegLog::install();
    std::memset(m_outputPath, 0, sizeof m_outputPath);
    if (outputPath)
        std::strncpy(m_outputPath, outputPath, kPathSize - 1);
}

ASTranscodingDestination::~ASTranscodingDestination()
{
    // The stage threads stop first, so no job still uses an encoder or the muxer while these are
    // freed.
    abortStages();
    // Encoders before the muxer that their streams belong to.
    m_audioCodecCtx.reset();
    m_videoCodecCtx.reset();
    m_subtitleCodecCtx.reset();
    m_kept.clear();
    m_cover.reset();
    m_formatContext.reset();
}

// ---------------------------------------------------------------------------
// Encoder candidates

std::vector<const char*> ASTranscodingDestination::GetCodecNames(ASCodecID codecID)
{
    return ASEncoderChoice::codecNames(codecID);
}

std::vector<const AVCodec*> ASTranscodingDestination::GetAVCodec(ASCodecID codecID)
{
    return ASEncoderChoice::encoders(codecID);
}

// ---------------------------------------------------------------------------
// Output context and encoder choice

bool ASTranscodingDestination::checkParameter(const ASFormatDescription* preset)
{
    // A null preset keeps the current one. Each call starts again from an empty output, which lets
    // readyToReceive repeat the check with copying turned off.
    if (preset)
        m_formatDescription = preset;
    resetOutput();
    // When no context can be made, the reason is given by the extension, since outside DVD and MPG
    // presets the path is all that FFmpeg guesses the container from.
    if (!m_formatDescription || !createOutputContext()) {
        const std::string extension = extensionOf(m_outputPath);
        noteFailure(-1, extension.empty() ? std::string("the output file name has no extension to choose a container by")
                                          : "no container is known for the extension \"" + extension + "\"");
        ASLog::output("transcode", this, "Could not deduce output format from file\n");
        return false;
    }
    if (!openVideoEncoder()) {
        ASLog::output("transcode", this, "222Could not deduce output format from file\n");
        return false;
    }
    if (!openAudioEncoder()) {
        ASLog::output("transcode", this, "111Could not deduce output format from file\n");
        return false;
    }
    // The cover's encoder is opened on the same context; its outcome does not fail the check.
    m_cover.openEncoder(m_formatContext.get());
    // Before the copies: the extra audio tracks take the main encoder's
    // settings.
    openKeptTracks();
    // chooseCopies may free the main encoders, so it runs after everything that reads their
    // settings.
    chooseCopies();
    return true;
}

// The encoder was opened all the same: its settings are what the stream
// must already have.
void ASTranscodingDestination::chooseCopies()
{
    // Copied video keeps the encoder's frame rate for the output stream and the frame duration,
    // and the source's time base for rescaling packets. The encoder is then freed, so
    // addVideoFrame finds nothing to encode with.
    if (fitsEncoder(ASMediaTypeVideo, m_videoCodecCtx.get())) {
        m_copies[ASMediaTypeVideo] = true;
        m_copiedFrameRate = m_videoCodecCtx->framerate;
        m_source->streamParameters(ASMediaTypeVideo, &m_copyTimeBase[ASMediaTypeVideo]);
        m_videoCodecCtx.reset();
    }
    if (fitsEncoder(ASMediaTypeAudio, m_audioCodecCtx.get())) {
        m_copies[ASMediaTypeAudio] = true;
        m_source->streamParameters(ASMediaTypeAudio, &m_copyTimeBase[ASMediaTypeAudio]);
        m_audioCodecCtx.reset();
    }
}

bool ASTranscodingDestination::fitsEncoder(ASMediaType type, const AVCodecContext* encoder) const
{
    // Copying needs m_copyAllowed (cleared after a refused header), a source, an opened encoder, a
    // preset that does not force re-encoding, and a source stream that can be copied.
    if (!m_copyAllowed || !m_source || !isOpen(encoder) || m_formatDescription->reencodeAlways()
        || !m_source->canCopyStream(type))
        return false;
    AVRational timeBase{ 0, 1 };
    const AVCodecParameters* stored = m_source->streamParameters(type, &timeBase);
    // The stored codec must be the encoder's and its time base valid, because addPacket rescales
    // from that time base.
    if (!stored || stored->codec_id != encoder->codec_id || timeBase.num <= 0 || timeBase.den <= 0)
        return false;
    // For audio only the rate and the channels are compared; the sample format and the bit rate
    // are not.
    if (type == ASMediaTypeAudio)
        return stored->sample_rate == encoder->sample_rate && sameChannels(stored->ch_layout, encoder->ch_layout);
    // Video also needs the source's frame rate to equal the encoder's exactly, for example
    // 30000/1001 against 30000/1001. A zero or negative rate never copies.
    const AVRational rate{ static_cast<int>(m_source->getVideoFrameRateNum()),
                           static_cast<int>(m_source->getVideoFrameRateDen()) };
    return stored->width == encoder->width && stored->height == encoder->height && stored->format == encoder->pix_fmt
        && sameAspect(stored->sample_aspect_ratio, encoder->sample_aspect_ratio) && rate.num > 0 && rate.den > 0
        && av_cmp_q(rate, encoder->framerate) == 0;
}

bool ASTranscodingDestination::copiesStream(ASMediaType type) const
{
    // Only the two main types index m_copies; any other type is false.
    return (type == ASMediaTypeVideo || type == ASMediaTypeAudio) && m_copies[type];
}

void ASTranscodingDestination::resetOutput()
{
    // Undoes all that the last check and header built, stages and failure included, so
    // checkParameter can start over. The reason is cleared under its mutex because stage threads
    // also write it.
    abortStages();
    m_copies[ASMediaTypeVideo] = m_copies[ASMediaTypeAudio] = false;
    m_scaleGraph.reset();
    m_resampleGraph.reset();
    m_rechunker.reset();
    m_videoFrameIndex = 0;
    m_audioCodecCtx.reset();
    m_videoCodecCtx.reset();
    m_subtitleCodecCtx.reset();
    m_kept.clear();
    m_trackNote.clear();
    m_cover.reset();
    m_formatContext.reset();
    m_audioStream = m_videoStream = m_subtitleStream = nullptr;
    m_headerWritten = false;
    m_finalized = false;
    m_writeError = 0;
    m_lastOpenError.clear();
    std::lock_guard<std::mutex> lock(m_reasonMutex);
    m_failureReason.clear();
}

bool ASTranscodingDestination::createOutputContext()
{
    const ASFormatID format = m_formatDescription->getFormatID();
    // DVD and MPG presets force the dvd muxer; for every other format FFmpeg deduces the muxer
    // from the output path.
    const char* muxer = (format == ASFormatIDDVD || format == ASFormatIDMPG) ? "dvd" : nullptr;
    AVFormatContext* context = nullptr;
    if (avformat_alloc_output_context2(&context, nullptr, muxer, m_outputPath) < 0 || !context)
        return false;
    m_formatContext.reset(context);
    return true;
}

bool ASTranscodingDestination::openVideoEncoder()
{
    const ASVideoDescription* presetVideo = m_formatDescription->getVideoDes();
    // A preset without video succeeds with no video encoder.
    if (!presetVideo)
        return true;
    m_lastOpenError.clear();
    // Candidates are tried in ASEncoderChoice's order. The first that opens keeps its context in
    // m_videoCodecCtx, and m_lastOpenError holds the latest refusal for the reason.
    for (const AVCodec* codec : ASEncoderChoice::encoders(presetVideo->codecID())) {
        if (!ASEncoderChoice::cannotOpenHere(codec) && videoSetParameter(codec, presetVideo) >= 0) {
            ASLog::error("transcode", this, "Using video encoder %s - %s.\n", codec->name,
                         codec->long_name ? codec->long_name : "unknwon");
            return true;
        }
        ASLog::error("transcode", this, "Can't find video encoder %s - %s. \n", codec->name,
                     codec->long_name ? codec->long_name : "unknown");
    }
    // No candidate opened: the context of the last try is dropped.
    m_videoCodecCtx.reset();
    noteEncoderFailure(presetVideo->codecID());
    ASLog::error("transcode", this, "Can not find video encoder for code %s \n.",
                 avcodec_get_name(static_cast<AVCodecID>(avCodecIDFromCodecID(presetVideo->codecID()))));
    return false;
}

bool ASTranscodingDestination::openAudioEncoder()
{
    const ASAudioDescription* presetAudio = m_formatDescription->getAudioDes();
    if (!presetAudio)
        return true;
    m_lastOpenError.clear();
    for (const AVCodec* codec : ASEncoderChoice::encoders(presetAudio->codecID())) {
        if (!ASEncoderChoice::cannotOpenHere(codec) && openAudioEncoderWith(codec, presetAudio)) {
            ASLog::error("transcode", this, "Using audio encoder %s - %s. \n", codec->name,
                         codec->long_name ? codec->long_name : "unknwon");
            return true;
        }
        ASLog::error("transcode", this, "Can't find audio encoder %s - %s. \n", codec->name,
                     codec->long_name ? codec->long_name : "unknown");
    }
    // With the context dropped, openOutput adds no main audio stream and the kept audio tracks are
    // left out.
    m_audioCodecCtx.reset();
    // Without sound in the source the audio stream would only ever be
    // empty; an encoder refusing the settings guessed for it must not cost
    // the picture.
    if (m_source && !ASReleased<ASAudioDescription>(m_source->audioDescription())) {
        ASLog::error("transcode", this, "The source has no audio and no audio encoder opened; writing the video alone.\n");
        m_lastOpenError.clear();
        return true;
    }
    // noteEncoderFailure tells "no encoder" (empty error) apart from "encoder could not be
    // opened".
    noteEncoderFailure(presetAudio->codecID());
    ASLog::error("transcode", this, "Can not find audio encoder for code %s. \n.",
                 avcodec_get_name(static_cast<AVCodecID>(avCodecIDFromCodecID(presetAudio->codecID()))));
    return false;
}

int ASTranscodingDestination::avcodecOpen(AVCodecContext* context, const AVCodec* codec)
{
    // A muxer that wants global headers makes every encoder opened here put its extradata in the
    // stream parameters.
    if (m_formatContext && m_formatContext->oformat && (m_formatContext->oformat->flags & AVFMT_GLOBALHEADER))
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int result = avcodec_open2(context, codec, nullptr);
    if (result < 0) {
        // Only the latest refusal's text is kept, and -1 replaces the FFmpeg code.
        m_lastOpenError = errorText(result);
        ASLog::error("transcode", this, "Could not open codec %s.\n", errorText(result).c_str());
        return -1;
    }
    return 0;
}

// Some encoders take only a band of bit rates that moves with the sample
// rate and the channels (libvorbis: none at all above 48 kHz), and some stop
// at 48 kHz (the WMA encoders) without saying so beforehand. One that refuses
// our settings gets, in turn, its own bit rate, then 48 kHz.
bool ASTranscodingDestination::openAudioEncoderWith(const AVCodec* codec, const ASAudioDescription* presetAudio)
{
    // First try: the preset's bit rate and sample rate.
    if (audioSetParameter(codec, presetAudio) >= 0)
        return true;
    // The refused values are read from the context that the failed try left, before the next try
    // replaces it.
    const int64_t refusedBitRate = m_audioCodecCtx ? m_audioCodecCtx->bit_rate : 0;
    const int refusedRate = m_audioCodecCtx ? m_audioCodecCtx->sample_rate : 0;
    if (refusedBitRate > 0) {
        ASLog::error("transcode", this, "The %s encoder refused %lld bit/s; it chooses its own bit rate.\n",
                     codec->name, static_cast<long long>(refusedBitRate));
        if (audioSetParameter(codec, presetAudio, true) >= 0)
            return true;
    }
    constexpr int kCommonRate = 48000;
    // Only a rate above 48 kHz is retried: a refusal at 44100 Hz ends here, while one at 96000 Hz
    // is tried again at 48000 Hz.
    if (refusedRate <= kCommonRate)
        return false;
    ASLog::error("transcode", this, "The %s encoder refused %d Hz; trying %d Hz.\n", codec->name, refusedRate,
                 kCommonRate);
    // At 48 kHz the chosen bit rate goes first, then, if a bit rate had been set, the encoder's
    // own.
    return audioSetParameter(codec, presetAudio, false, kCommonRate) >= 0
        || (refusedBitRate > 0 && audioSetParameter(codec, presetAudio, true, kCommonRate) >= 0);
}

// ---------------------------------------------------------------------------
// Video parameters

int ASTranscodingDestination::videoSetParameter(const AVCodec* codec, const ASVideoDescription* presetVideo)
{
    // Each try gets a fresh context; the reset frees the previous one.
    m_videoCodecCtx.reset(avcodec_alloc_context3(codec));
    AVCodecContext* context = m_videoCodecCtx.get();
    if (!context) {
        m_lastOpenError = errorText(AVERROR(ENOMEM));
        return -1;
    }
    ASReleased<ASVideoDescription> sourceVideo(m_source ? m_source->videoDescription() : nullptr);
    // Without source video, 0 still counts as success to openVideoEncoder, but the context is
    // never opened, so the later isOpen checks leave video out.
    if (!sourceVideo)
        return 0;
    if (!ASEncoderPolicy::videoSize(*presetVideo, *sourceVideo, &context->width, &context->height)) {
        m_lastOpenError = "the codec has no list of picture sizes";
        ASLog::error("transcode", this, "video size set err\n");
        return -1;
    }
    // A zero in the preset's aspect ratio keeps the context's default.
    if (presetVideo->sampleAspectRatioNum() != 0 && presetVideo->sampleAspectRatioDen() != 0)
        context->sample_aspect_ratio = AVRational{ presetVideo->sampleAspectRatioNum(),
                                                   presetVideo->sampleAspectRatioDen() };
    const AVRational sourceRate{ m_source ? static_cast<int>(m_source->getVideoFrameRateNum()) : 0,
                                 m_source ? static_cast<int>(m_source->getVideoFrameRateDen()) : 0 };
    // Sets the time base and the frame rate, which the bit rate below reads.
    ASEncoderPolicy::videoTimeBase(context, codec, *presetVideo, sourceRate, this);
    const int64_t chosen = ASEncoderPolicy::videoBitRate(context->width, context->height, context->framerate,
                                                         *presetVideo, m_formatDescription->getVideoQuality(),
                                                         m_source ? m_source->inputFormatName() : nullptr);
    // The cap is based on the pixel rate: 1920×1080 at 25 fps is 51,840,000 pixels per second. It
    // is applied together with the source stream's figures.
    context->bit_rate = ASEncoderPolicy::capVideoBitRate(chosen, codec->id,
                                                         double(context->width) * context->height * av_q2d(context->framerate),
                                                         ASBitRatePlan::sourceStream(m_source, ASMediaTypeVideo));
    context->pix_fmt = ASEncoderPolicy::videoPixelFormat(codec, *presetVideo);
    ASEncoderPolicy::videoSpecialSetup(context);
    // 0 lets the encoder choose its own thread count.
    context->thread_count = 0;
    return avcodecOpen(context, codec);
}

// ---------------------------------------------------------------------------
// Audio parameters

int ASTranscodingDestination::audioSetParameter(const AVCodec* codec, const ASAudioDescription* presetAudio,
                                                bool ownBitRate, int rateCeiling)
{
    m_audioCodecCtx.reset(avcodec_alloc_context3(codec));
    AVCodecContext* context = m_audioCodecCtx.get();
    if (!context) {
        m_lastOpenError = errorText(AVERROR(ENOMEM));
        ASLog::error("transcode", this, "Could not allocate audio codec context\n");
        return -1;
    }
    ASReleased<ASAudioDescription> sourceAudio(m_source ? m_source->audioDescription() : nullptr);
    const int64_t sourceBitRate = sourceAudio ? sourceAudio->bitRate() : 0;
    const int64_t sourceRate = sourceAudio ? sourceAudio->sampleRate() : 0;
    const uint64_t sourceLayout = sourceAudio ? static_cast<uint64_t>(sourceAudio->channelLayout()) : 0;
    const int sourceChannels = sourceAudio ? sourceAudio->channel() : 0;
    // With ownBitRate the bit rate is 0, so the encoder picks it. MP2 takes no bit rate from the
    // policy and keeps the newly allocated context's value.
    if (ownBitRate) {
        context->bit_rate = 0;
    } else if (codec->id != AV_CODEC_ID_MP2) {
        const int64_t chosen = ASEncoderPolicy::audioBitRate(*presetAudio, m_formatDescription->getAudioQuality(),
                                                             m_formatDescription->getFormatID(), sourceBitRate);
        context->bit_rate = ASEncoderPolicy::capAudioBitRate(chosen, codec->id,
                                                             ASBitRatePlan::sourceStream(m_source, ASMediaTypeAudio));
    }
    // A lossless encoder keeps the source's depth. Otherwise the encoder's first listed format is
    // used, or S16 when it lists none.
    const bool exact = ASLosslessAudio::chooseSampleFormat(codec, sourceAudio.get(), context);
    if (!exact && codec->sample_fmts && codec->sample_fmts[0] != AV_SAMPLE_FMT_NONE)
        context->sample_fmt = codec->sample_fmts[0];
    else if (!exact)
        context->sample_fmt = AV_SAMPLE_FMT_S16;
    // The rate chosen from the preset and the source is adjusted for the container. rateCeiling
    // only lowers it: 96000 with a ceiling of 48000 becomes 48000.
    context->sample_rate = ASEncoderPolicy::containerSampleRate(
        m_formatDescription->getFormatID(), codec->id, ASEncoderPolicy::audioSampleRate(codec, *presetAudio, sourceRate));
    if (rateCeiling > 0)
        context->sample_rate = std::min(context->sample_rate, rateCeiling);
    // -2 is FF_COMPLIANCE_EXPERIMENTAL, which lets experimental encoders open.
    context->strict_std_compliance = -2;
    const uint64_t layout = ASEncoderPolicy::audioLayout(codec, *presetAudio, sourceLayout, sourceChannels);
    // The old layout is cleared before it is refilled; a zero mask, or one FFmpeg rejects, falls
    // back to default stereo.
    av_channel_layout_uninit(&context->ch_layout);
    if (layout == 0 || av_channel_layout_from_mask(&context->ch_layout, layout) < 0)
        av_channel_layout_default(&context->ch_layout, 2);
    // One tick per sample; a rate of 0 leaves the time base unset.
    if (context->sample_rate > 0)
        context->time_base = AVRational{ 1, context->sample_rate };
    context->thread_count = 0;
    return avcodecOpen(context, codec);
}

// ---------------------------------------------------------------------------
// Streams, file and header

int ASTranscodingDestination::readyToReceive()
{
    // A header refused while something is copied is tried once more with copying off:
    // checkParameter rebuilds the output and reopens the encoders, then openOutput runs again. Any
    // other result is returned as it is.
    const int opened = openOutput();
    if (opened != kWriteHeaderFailed || !(m_copies[ASMediaTypeVideo] || m_copies[ASMediaTypeAudio]))
        return opened;
    // A container that refuses a stream as it is may still take it encoded.
    m_copyAllowed = false;
    if (!checkParameter(nullptr))
        return kWriteHeaderFailed;
    return openOutput();
}

int ASTranscodingDestination::openOutput()
{
    AVFormatContext* context = m_formatContext.get();
    if (!context || !m_formatDescription)
        return kOpenFileFailed;
    const ASFormatID format = m_formatDescription->getFormatID();
    ASReleased<ASVideoDescription> sourceVideo(m_source ? m_source->videoDescription() : nullptr);
    // DPG output gets neither a video nor a main audio stream here; video also needs a picture in
    // the source.
    if (m_formatDescription->getVideoDes() && sourceVideo && format != ASFormatIDDPG) {
        if (m_copies[ASMediaTypeVideo])
            m_videoStream = allocCopiedStream(ASMediaTypeVideo);
        else if (isOpen(m_videoCodecCtx.get()))
            m_videoStream = allocStream(m_videoCodecCtx.get());
    }
    if (m_formatDescription->getAudioDes() && format != ASFormatIDDPG)
        addAudioStreams();
    // Streams are added as video, audio tracks, subtitles, then cover, and their indexes follow
    // that order.
    addSubtitleStreams();
    ASStreamTags::carry(m_source, ASMediaTypeVideo, context, m_videoStream);
    ASStreamTags::carry(m_source, ASMediaTypeAudio, context, m_audioStream);
    ASMetadata* metadata = m_source ? m_source->metaData() : nullptr;
    // The cover's stream is made through allocStream from the cover's own encoder.
    if (metadata && metadata->metaPicData())
        m_cover.addStream(context, *metadata, [this](AVCodecContext* encoder) { return allocStream(encoder); });
    if (metadata) {
        // metaDic hands over a dictionary that is freed here after copying.
        AVDictionary* dictionary = metadata->metaDic();
        av_dict_copy(&context->metadata, dictionary, 0);
        av_dict_free(&dictionary);
    }
    // Muxers flagged AVFMT_NOFILE open no file of their own.
    if (!(context->oformat->flags & AVFMT_NOFILE)) {
        const int opened = avio_open(&context->pb, m_outputPath, AVIO_FLAG_WRITE);
        if (opened < 0) {
            noteFailure(opened, std::string("the output file ") + m_outputPath + " could not be created: " + errorText(opened));
            ASLog::error("transcode", this, "Could not open '%s': %s\n", m_outputPath, errorText(opened).c_str());
            return kOpenFileFailed;
        }
    }
    // kWriteHeaderFailed lets readyToReceive retry without copies.
    const int written = avformat_write_header(context, nullptr);
    if (written < 0) {
        noteFailure(written, "writing the output failed: " + errorText(written));
        ASLog::error("transcode", this, "Error occurred when opening output file: %s\n", errorText(written).c_str());
        return kWriteHeaderFailed;
    }
    // startStages and finalizeTranscoding act only once the header is written.
    m_headerWritten = true;
    return written;
}

AVStream* ASTranscodingDestination::allocStream(AVCodecContext* codecContext)
{
    AVStream* stream = avformat_new_stream(m_formatContext.get(), nullptr);
    // Null when no stream can be made or its parameters copied; the caller then treats the track
    // as absent.
    if (!stream || avcodec_parameters_from_context(stream->codecpar, codecContext) < 0) {
        ASLog::error("transcode", this, "Could not copy the stream parameters\n");
        return nullptr;
    }
    // The muxer may change this time base in avformat_write_header; writeFrame reads
    // stream->time_base for each packet.
    stream->time_base = codecContext->time_base;
    stream->sample_aspect_ratio = codecContext->sample_aspect_ratio;
    if (codecContext->codec_type == AVMEDIA_TYPE_VIDEO)
        stream->avg_frame_rate = codecContext->framerate;
    return stream;
}

AVStream* ASTranscodingDestination::allocCopiedStream(ASMediaType type)
{
    AVRational timeBase{ 0, 1 };
    // A copied stream takes the stored parameters and time base whole, so its packets only need
    // rescaling from m_copyTimeBase.
    const AVCodecParameters* stored = m_source->streamParameters(type, &timeBase);
    AVStream* stream = avformat_new_stream(m_formatContext.get(), nullptr);
    if (!stored || !stream || avcodec_parameters_copy(stream->codecpar, stored) < 0) {
        ASLog::error("transcode", this, "Could not copy the stream parameters\n");
        return nullptr;
    }
    // The source container's tag may mean something else in this one.
    stream->codecpar->codec_tag = 0;
    stream->time_base = timeBase;
    // The frame rate that chooseCopies noted becomes both the average and the real frame rate.
    if (type == ASMediaTypeVideo) {
        stream->sample_aspect_ratio = stored->sample_aspect_ratio;
        stream->avg_frame_rate = m_copiedFrameRate;
        stream->r_frame_rate = m_copiedFrameRate;
    }
    return stream;
}

int64_t ASTranscodingDestination::getFrameDuration() const
{
    // A copied picture lasts one over the frame rate; an encoded one lasts one tick of its
    // encoder's time base. Without either the result is 0.
    AVRational timeBase{ 0, 0 };
    if (m_copies[ASMediaTypeVideo])
        timeBase = av_inv_q(m_copiedFrameRate);
    else if (m_videoCodecCtx)
        timeBase = m_videoCodecCtx->time_base;
    if (timeBase.den == 0)
        return 0;
    // Float arithmetic in microseconds: 1/25 gives 40000, and 1001/30000 gives about 33366 after
    // truncation.
    const float seconds = static_cast<float>(timeBase.num) / static_cast<float>(timeBase.den);
    return static_cast<int64_t>(seconds * 1000000);
}

// ---------------------------------------------------------------------------
// Frames

int ASTranscodingDestination::addVideoFrame(ASVideoFrame* frame)
{
    // Once writing has failed, every later frame returns the first error without doing any work.
    if (m_writeError < 0)
        return m_writeError;
    // Frames are dropped with 0 when there is no video stream or open encoder, as when the video
    // is copied.
    if (!frame || !frame->frame() || !frame->getVideoDes() || !m_videoStream || !isOpen(m_videoCodecCtx.get()))
        return 0;
    const ASVideoDescription out(m_videoCodecCtx.get());
    const ASVideoDescription& in = *frame->getVideoDes();
    // A frame already in the encoder's format goes straight in. Otherwise each frame the scale
    // graph gives is encoded, stopping at the first failure.
    if (in == out)
        return writeVideoFrame(frame->frame());
    if (!prepareScaleGraph(in, out))
        return failOutput(AVERROR(EINVAL), "the picture could not be converted for the video encoder");
    if (!m_scaleGraph->sendFrame(frame))
        return failOutput(AVERROR(EINVAL), "converting a picture for the video encoder failed");
    int result = 0;
    while (ASVideoFrame* scaled = m_scaleGraph->receiveFrame()) {
        result = writeVideoFrame(scaled->frame());
        // Each scaled frame is released whether or not it was written.
        scaled->release();
        if (result < 0)
            break;
    }
    return result;
}

bool ASTranscodingDestination::prepareScaleGraph(const ASVideoDescription& in, const ASVideoDescription& out)
{
    // The graph is rebuilt only when the input or output no longer matches it.
    if (m_scaleGraph && m_scaleGraph->checkInputOutput(in, out))
        return true;
    m_scaleGraph.reset();
    ASReleased<ASBufferSrcParameter> parameter;
    // For any encoder but MJPEG, the source's buffer parameters are used when available; otherwise
    // the graph is built from the two descriptions.
    if (m_videoCodecCtx->codec_id != AV_CODEC_ID_MJPEG && m_source)
        parameter.reset(m_source->bufferSrcParameterFromStream(-1));
    if (parameter) {
        parameter->setVideoDes(&in);
        m_scaleGraph.reset(new ASScaleFilterGraph(parameter.get(), out));
    } else {
        m_scaleGraph.reset(new ASScaleFilterGraph(in, out, true));
    }
    if (!m_scaleGraph->setUpFilters(nullptr)) {
        m_scaleGraph.reset();
        return false;
    }
    return true;
}

int ASTranscodingDestination::writeVideoFrame(AVFrame* frame)
{
    // Pictures are stamped by their index in the encoder's time base: the 26th picture at 1/25
    // gets pts 25, one second.
    frame->pts = m_videoFrameIndex++;
    // A decoder's picture types would otherwise force the encoder's.
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    return encodeFrame(m_videoCodecCtx.get(), m_videoStream, frame);
}

int ASTranscodingDestination::addAudioFrame(ASAudioFrame* frame)
{
    if (m_writeError < 0)
        return m_writeError;
    if (!frame || !frame->frame() || !frame->getAudioDes() || !m_audioStream || !isOpen(m_audioCodecCtx.get()))
        return 0;
    const ASAudioDescription out(m_audioCodecCtx.get());
    const ASAudioDescription& in = *frame->getAudioDes();
    if (in == out)
        return writeAudioFrame(frame->frame());
    // As with pictures: matching sound goes straight on, and other sound goes through a resample
    // graph that is rebuilt when the descriptions change.
    if (!m_resampleGraph || !m_resampleGraph->checkInputOutput(in, out, 0))
        m_resampleGraph.reset(new ASResampleFilterGraph(in, out, 0));
    if (!m_resampleGraph->sendFrame(frame))
        return failOutput(AVERROR(EINVAL), "converting the sound for the audio encoder failed");
    int result = 0;
    while (ASAudioFrame* converted = m_resampleGraph->receiveFrame()) {
        result = writeAudioFrame(converted->frame());
        converted->release();
        if (result < 0)
            break;
    }
    return result;
}

// Output audio is stamped by its running sample count: the task hands over a
// gap-free stream, so the count is the presentation time.
int ASTranscodingDestination::writeAudioFrame(AVFrame* frame)
{
    AVCodecContext* context = m_audioCodecCtx.get();
    // The rechunker cuts the sound into the pieces the encoder takes and hands each to encodeFrame
    // for the main audio stream.
    const int result = m_rechunker.push(context, frame, [this, context](AVFrame* piece) {
        return encodeFrame(context, m_audioStream, piece);
    });
    // Only the first failure records a reason; later ones just return their code.
    if (result < 0 && m_writeError == 0)
        return failOutput(result, "encoding the sound failed: " + errorText(result));
    return result;
}

int ASTranscodingDestination::addMetaPacket(const AVPacket* packet)
{
    // Without stages the cover packet is written at once. With stages it joins the encoder queue
    // behind earlier jobs.
    if (!m_encoderStage)
        return m_cover.writePacket(m_formatContext.get(), packet);
    MuxerJob job;
    const int ready = m_cover.preparePacket(packet, &job.packet);
    if (ready < 0 || !job.packet)
        return ready;
    // A failed write of an optional packet does not count as a failure of the output.
    job.optional = true;
    return passPacket(std::move(job));
}

int ASTranscodingDestination::addPacket(ASMediaType type, const AVPacket* packet)
{
    if (m_writeError < 0)
        return m_writeError;
    // Only copied main streams take packets; every other call returns 0.
    AVStream* stream = type == ASMediaTypeVideo ? m_videoStream : type == ASMediaTypeAudio ? m_audioStream : nullptr;
    if (!packet || !stream || !copiesStream(type))
        return 0;
    MuxerJob job;
    // The caller keeps its packet. A clone goes on, rescaled from the source's time base to the
    // output stream's.
    job.packet.reset(av_packet_clone(packet));
    if (!job.packet)
        return failOutput(AVERROR(ENOMEM), "writing the output failed: " + errorText(AVERROR(ENOMEM)));
    av_packet_rescale_ts(job.packet.get(), m_copyTimeBase[type], stream->time_base);
    job.packet->stream_index = stream->index;
    // The source file's byte position means nothing in the output.
    job.packet->pos = -1;
    return passPacket(std::move(job));
}

int ASTranscodingDestination::addSubtitleFrame(ASSubtitleFrame*)
{
    return -1;
}

// ---------------------------------------------------------------------------
// Extra tracks

void ASTranscodingDestination::noteTrack(const std::string& note)
{
    // Notes are joined with "; " into one text, and each one is also logged.
    if (!m_trackNote.empty())
        m_trackNote += "; ";
    m_trackNote += note;
    ASLog::error("transcode", this, "%s\n", note.c_str());
}

void ASTranscodingDestination::openKeptTracks()
{
    const ASTrackSelection& selection = m_formatDescription->trackSelection();
    // If the selection asks for no more tracks, nothing is opened or noted.
    if (!selection.asksForMore())
        return;
    // ioSource() only hands out the source's I/O layer; the kept queues
    // are set up by the task.
    ASIOSource* io = m_source ? const_cast<ASTranscodingSource*>(m_source)->ioSource() : nullptr;
    if (!io) {
        noteTrack("a merged output keeps one audio track and no subtitle track");
        return;
    }
    if (!io->keepsOtherStreams()) {
        noteTrack("this input gives one audio track at a time: only the chosen one is kept");
        return;
    }
    const int currentAudio = io->getCurrentAudioStream();
    const unsigned count = io->getNumberOfStream();
    // Chosen indexes that are not audio tracks are only noted; the scan below opens what the
    // selection keeps.
    for (int chosen : selection.chosenAudio()) {
        const AVCodecParameters* parameters = io->codecParametersAtIndex(static_cast<unsigned>(chosen));
        if (!parameters || parameters->codec_type != AVMEDIA_TYPE_AUDIO)
            noteTrack("stream #" + std::to_string(chosen) + " is no audio track of the input");
    }
    for (unsigned stream = 0; stream < count; ++stream) {
        const AVCodecParameters* parameters = io->codecParametersAtIndex(stream);
        if (!parameters)
            continue;
        // The current audio stream is the main track and is skipped. Picture subtitles are turned
        // away in openKeptSubtitle.
        if (parameters->codec_type == AVMEDIA_TYPE_AUDIO && static_cast<int>(stream) != currentAudio
            && selection.keepsExtraAudio(static_cast<int>(stream)))
            openKeptAudio(io, stream, parameters);
        else if (parameters->codec_type == AVMEDIA_TYPE_SUBTITLE
                 && selection.subtitleTracks() == ASTrackSelection::kKeepSubtitles)
            openKeptSubtitle(io, stream, parameters);
    }
}

// Timestamps of a stream lose the start its frames lose: an audio track its
// own, a subtitle the video's, whose clock it shares.
int64_t ASTranscodingDestination::clockStartOf(ASIOSource* io, unsigned stream) const
{
    const AVCodecParameters* parameters = io->codecParametersAtIndex(stream);
    const int video = io->getCurrentVideoStream();
    // A subtitle takes the current video stream's start when there is one; a start of 90000 at
    // 1/90000 is one second, rescaled to ASTimebase units.
    const unsigned clock = parameters && parameters->codec_type == AVMEDIA_TYPE_SUBTITLE && video >= 0
        ? static_cast<unsigned>(video)
        : stream;
    const AVRational* timeBase = io->getTimeBase(clock);
    const int64_t start = io->getStreamStartTime(clock);
    // A missing or invalid time base, or no start, gives 0: no shift.
    if (!timeBase || timeBase->num <= 0 || timeBase->den <= 0 || start == AV_NOPTS_VALUE)
        return 0;
    return av_rescale_q(start, *timeBase, AVRational{ 1, int(ASTimebase) });
}

void ASTranscodingDestination::openKeptAudio(ASIOSource* io, unsigned stream, const AVCodecParameters* parameters)
{
    const std::string name = "audio track #" + std::to_string(stream);
    // Extra audio copies the main encoder's settings, which are still open here because
    // openKeptTracks runs before chooseCopies.
    if (!isOpen(m_audioCodecCtx.get()) || m_formatDescription->getFormatID() == ASFormatIDDPG) {
        noteTrack(name + " is left out: the output has no audio");
        return;
    }
    const AVRational* timeBase = io->getTimeBase(stream);
    std::unique_ptr<ASKeptTrack> track(new ASKeptTrack(this, stream, timeBase ? *timeBase : AVRational{ 0, 1 },
                                                       clockStartOf(io, stream)));
    std::string reason;
    // The kept encoder follows the container's global-header flag, as avcodecOpen does for the
    // main encoders.
    const bool globalHeader = m_formatContext->oformat->flags & AVFMT_GLOBALHEADER;
    if (!track->openAudio(parameters, m_audioCodecCtx.get(), globalHeader, &reason)) {
        noteTrack(name + " is left out: " + reason);
        return;
    }
    m_kept.push_back(std::move(track));
}

void ASTranscodingDestination::openKeptSubtitle(ASIOSource* io, unsigned stream, const AVCodecParameters* parameters)
{
    const std::string name = "subtitle #" + std::to_string(stream) + " (" + avcodec_get_name(parameters->codec_id) + ")";
    // Picture subtitles are never kept as a track.
    if (!ASKeptTrack::isTextSubtitle(parameters->codec_id)) {
        noteTrack(name + " is a picture track and cannot be kept as text; it can be burnt in");
        return;
    }
    const AVOutputFormat* muxer = m_formatContext->oformat;
    // AV_CODEC_ID_NONE from textFormatFor means the muxer takes no text subtitles.
    const int format = ASKeptTrack::textFormatFor(muxer, parameters->codec_id);
    if (format == AV_CODEC_ID_NONE) {
        noteTrack(name + " is left out: the " + muxer->name + " container takes no text subtitles");
        return;
    }
    const AVRational* timeBase = io->getTimeBase(stream);
    std::unique_ptr<ASKeptTrack> track(new ASKeptTrack(this, stream, timeBase ? *timeBase : AVRational{ 0, 1 },
                                                       clockStartOf(io, stream)));
    std::string reason;
    if (!track->openSubtitle(parameters, format, muxer->flags & AVFMT_GLOBALHEADER, &reason)) {
        noteTrack(name + " is left out: " + reason);
        return;
    }
    m_kept.push_back(std::move(track));
}

// The audio tracks go into the output in the source's order, the main one
// among them.
void ASTranscodingDestination::addAudioStreams()
{
    ASIOSource* io = m_source ? const_cast<ASTranscodingSource*>(m_source)->ioSource() : nullptr;
    const int main = io ? io->getCurrentAudioStream() : -1;
    bool mainAdded = false;
    // The main stream goes in before the first kept track with a higher source index. With main #1
    // and kept #0 and #2, the output order is #0, #1, #2, because openKeptTracks adds kept tracks
    // in rising index order.
    for (const auto& track : m_kept) {
        if (track->type() != ASMediaTypeAudio)
            continue;
        if (!mainAdded && static_cast<int>(track->sourceStream()) > main) {
            addMainAudioStream();
            mainAdded = true;
        }
        // If allocStream fails the track has no stream, and addKeptPacket and finishKeptTracks
        // then skip it.
        track->setStream(allocStream(track->encoder()));
        ASStreamTags::carryStream(io, track->sourceStream(), m_formatContext.get(), track->stream());
    }
    // If no kept track comes after the main one, the main stream goes last, or alone.
    if (!mainAdded)
        addMainAudioStream();
}

void ASTranscodingDestination::addSubtitleStreams()
{
    ASIOSource* io = m_source ? const_cast<ASTranscodingSource*>(m_source)->ioSource() : nullptr;
    for (const auto& track : m_kept) {
        if (track->type() != ASMediaTypeSubtitle)
            continue;
        // Subtitle streams follow all audio streams, in the order they were kept.
        track->setStream(allocStream(track->encoder()));
        ASStreamTags::carryStream(io, track->sourceStream(), m_formatContext.get(), track->stream());
    }
}

void ASTranscodingDestination::addMainAudioStream()
{
    if (m_copies[ASMediaTypeAudio])
        m_audioStream = allocCopiedStream(ASMediaTypeAudio);
    else if (isOpen(m_audioCodecCtx.get()))
        m_audioStream = allocStream(m_audioCodecCtx.get());
}

// The order is m_kept's, which is the index that addKeptPacket takes.
std::vector<unsigned> ASTranscodingDestination::keptStreams() const
{
    std::vector<unsigned> streams;
    for (const auto& track : m_kept)
        streams.push_back(track->sourceStream());
    return streams;
}

ASKeptTrack::EncodeFrame ASTranscodingDestination::encoderOf(ASKeptTrack* track)
{
    // The function holds the track pointer, so it must not be used after the entry in m_kept is
    // gone.
    return [this, track](AVFrame* frame) { return encodeFrame(track->encoder(), track->stream(), frame); };
}

ASKeptTrack::WritePacket ASTranscodingDestination::muxerPath()
{
    // Kept tracks' packets travel like copied ones, through the encoder stage when there is one.
    return [this](AVPacketPtr packet) {
        MuxerJob job;
        job.packet = std::move(packet);
        return passPacket(std::move(job));
    };
}

int ASTranscodingDestination::addKeptPacket(size_t index, const AVPacket* packet, int64_t start, int64_t end)
{
    if (m_writeError < 0)
        return m_writeError;
    ASKeptTrack* track = index < m_kept.size() ? m_kept[index].get() : nullptr;
    if (!track || !track->stream() || !packet)
        return 0;
    const int fed = track->feed(packet, start, end, encoderOf(track), muxerPath());
    // The first failure records a reason that names the track encoder's kind.
    if (fed < 0 && m_writeError == 0)
        return failOutput(fed, encodingFailed(track->encoder(), fed));
    return fed;
}

void ASTranscodingDestination::finishKeptTracks()
{
    for (const auto& track : m_kept) {
        // After a failure or a give-up, no further track is drained.
        if (!track->stream() || m_writeError != 0 || givenUp())
            continue;
        const int rest = track->finish(encoderOf(track.get()));
        if (rest < 0 && m_writeError == 0)
            failOutput(rest, encodingFailed(track->encoder(), rest));
        // Subtitles are written as they are fed; only audio encoders are drained with a null
        // frame.
        if (track->type() == ASMediaTypeAudio && m_writeError == 0)
            encodeFrame(track->encoder(), track->stream(), nullptr);
    }
}

// A DV frame carries its picture and its sound together, and the muxer
// refuses the file when a picture's sound never comes: a source whose sound
// ends a little before its picture, or one without sound. Silence fills the
// sound up to the end of the picture.
int ASTranscodingDestination::padSoundToPicture()
{
    AVCodecContext* audio = m_audioCodecCtx.get();
    const AVCodecContext* video = m_videoCodecCtx.get();
    if (m_formatDescription->getFormatID() != ASFormatIDDV || !isOpen(video) || !m_videoStream
        || video->framerate.num <= 0 || video->framerate.den <= 0 || audio->sample_rate <= 0)
        return 0;
    // This is the sound needed to cover the pictures written, rounded up: 250 pictures at 25 fps
    // with 48000 Hz need 250 × 48000 / 25 = 480000 samples.
    const int64_t needed = av_rescale_rnd(m_videoFrameIndex, int64_t(audio->sample_rate) * video->framerate.den,
                                          video->framerate.num, AV_ROUND_UP);
    // What the rechunker has taken so far is subtracted.
    int64_t missing = needed - m_rechunker.samplesTaken();
    while (missing > 0) {
        AVFramePtr silence(av_frame_alloc());
        if (!silence)
            return AVERROR(ENOMEM);
        silence->format = audio->sample_fmt;
        silence->sample_rate = audio->sample_rate;
        // Silence goes in pieces of at most one second: 70000 missing samples at 48000 Hz give
        // pieces of 48000 and then 22000.
        silence->nb_samples = static_cast<int>(std::min<int64_t>(missing, audio->sample_rate));
        int result = av_channel_layout_copy(&silence->ch_layout, &audio->ch_layout);
        if (result >= 0)
            result = av_frame_get_buffer(silence.get(), 0);
        if (result < 0)
            return result;
        av_samples_set_silence(silence->extended_data, 0, silence->nb_samples, audio->ch_layout.nb_channels,
                               audio->sample_fmt);
        missing -= silence->nb_samples;
        result = writeAudioFrame(silence.get());
        if (result < 0)
            return result;
    }
    return 0;
}

int ASTranscodingDestination::finalizeTranscoding()
{
    // A second call, or one before the header, returns the stored error and leaves the file alone.
    if (m_finalized || !m_headerWritten)
        return m_writeError.load();
    m_finalized = true;
    // The order is fixed: pad the sound, flush the rechunker's remainder and drain the audio
    // encoder, drain video, the kept tracks and the cover, then finish the stages so every queued
    // job is written before the trailer.
    if (isOpen(m_audioCodecCtx.get()) && m_audioStream && m_writeError == 0) {
        AVCodecContext* context = m_audioCodecCtx.get();
        const int padded = padSoundToPicture();
        if (padded < 0 && m_writeError == 0)
            failOutput(padded, "encoding the sound failed: " + errorText(padded));
        const int rest = m_rechunker.flush(context, [this, context](AVFrame* piece) {
            return encodeFrame(context, m_audioStream, piece);
        });
        if (rest < 0 && m_writeError == 0)
            failOutput(rest, "encoding the sound failed: " + errorText(rest));
        if (m_writeError == 0)
            encodeFrame(context, m_audioStream, nullptr);
    }
    // After a give-up the video drain, which can take long, is skipped.
    if (isOpen(m_videoCodecCtx.get()) && m_videoStream && m_writeError == 0 && !givenUp())
        encodeFrame(m_videoCodecCtx.get(), m_videoStream, nullptr);
    finishKeptTracks();
    if (m_cover.hasEncodedStream() && isOpen(m_cover.encoder()) && m_writeError == 0)
        encodeFrame(m_cover.encoder(), m_cover.stream(), nullptr);
    finishStages();
    // A give-up that arrives while the encoders drain (seconds for a 1080p
    // picture encoder) still spares the rest of the drain.
    if (givenUp()) {
        discardOutput();
        return kGivenUp;
    }
    AVFormatContext* context = m_formatContext.get();
    // A failed trailer becomes the write error if none was set before.
    noteWriteResult(av_write_trailer(context));
    // Closed here rather than with the object, so that the file is complete
    // when the task reports the end.
    if (!(context->oformat->flags & AVFMT_NOFILE))
        avio_closep(&context->pb);
    return m_writeError.load();
}

void ASTranscodingDestination::abandonOutput()
{
    // A finalized output is never discarded, so a finished file stays.
    if (m_finalized)
        return;
    m_finalized = true;
    abortStages();
    discardOutput();
}

bool ASTranscodingDestination::givenUp() const
{
    // m_giveUp is a flag that may be absent; without it the output is never given up.
    return m_giveUp && m_giveUp->load();
}

void ASTranscodingDestination::discardOutput()
{
    // Only a file this destination opened is removed. No encoder thread
    // writes to it: packets reach the file on the feeding thread only.
    AVFormatContext* context = m_formatContext.get();
    if (context && !(context->oformat->flags & AVFMT_NOFILE) && context->pb) {
        avio_closep(&context->pb);
        std::remove(m_outputPath);
    }
    // Freeing an encoder waits for the pictures its threads still hold:
    // that wait happens on the disposer's thread, not the feeding one.
    auto encoders = std::make_shared<std::vector<AVCodecContextPtr>>();
    // The contexts and the kept tracks move into shared holders that the disposer's thread frees.
    encoders->push_back(std::move(m_videoCodecCtx));
    encoders->push_back(std::move(m_audioCodecCtx));
    encoders->push_back(std::move(m_subtitleCodecCtx));
    auto kept = std::make_shared<std::vector<std::unique_ptr<ASKeptTrack>>>(std::move(m_kept));
    m_kept.clear();
    ASDisposer::dispose([encoders, kept] {
        encoders->clear();
        kept->clear();
    });
    m_scaleGraph.reset();
    m_resampleGraph.reset();
    m_cover.reset();
}

// ---------------------------------------------------------------------------
// Stages

void ASTranscodingDestination::startStages()
{
    // The stages start once, and only after the header is written.
    if (m_encoderStage || !m_headerWritten)
        return;
    m_muxerStage.reset(new ASStageThread<MuxerJob>(kMuxerQueue, [this](MuxerJob& job) { writePacketNow(job); }));
    // The muxer stage is made first, because encoder jobs feed it.
    m_encoderStage.reset(new ASStageThread<EncoderJob>(kEncoderQueue, [this](EncoderJob& job) { runEncoderJob(job); }));
    // Without its threads the output is written on the feeding thread.
    if (!m_muxerStage->start() || !m_encoderStage->start())
        abortStages();
}

void ASTranscodingDestination::finishStages()
{
    if (!m_encoderStage)
        return;
    // The encoder stage finishes first, so its last packets reach the muxer queue before that
    // queue is closed.
    m_encoderStage->finish();
    m_muxerStage->finish();
    m_encoderStage.reset();
    m_muxerStage.reset();
}

// The encoder thread may be waiting for room before the muxer: the muxer
// goes on until the encoder has stopped.
void ASTranscodingDestination::abortStages()
{
    if (m_encoderStage)
        m_encoderStage->abort();
    if (m_muxerStage)
        m_muxerStage->abort();
    // With both reset, later calls write on the feeding thread.
    m_encoderStage.reset();
    m_muxerStage.reset();
}

int ASTranscodingDestination::encodeFrame(AVCodecContext* context, AVStream* stream, AVFrame* frame)
{
    // Without stages the frame is encoded now. With stages it is queued, and the return value is
    // only the error known so far, so a failure shows on a later call.
    if (!m_encoderStage)
        return writeFrame(context, stream, frame);
    EncoderJob job;
    job.encoder = context;
    job.stream = stream;
    if (frame) {
        // The caller may reuse its frame at once; the job keeps its own
        // reference to the data.
        job.frame.reset(av_frame_clone(frame));
        if (!job.frame)
            return failOutput(AVERROR(ENOMEM), encodingFailed(context, AVERROR(ENOMEM)));
    }
    // The cost follows the encoder's type, a video drain included.
    const size_t cost = context->codec_type == AVMEDIA_TYPE_VIDEO ? kPictureCost : 1;
    m_encoderStage->send(std::move(job), cost);
    return m_writeError.load();
}

int ASTranscodingDestination::passPacket(MuxerJob job)
{
    // Packets go through the encoder stage too, which keeps them in order with the encoded frames;
    // without stages they go to the muxer at once.
    if (!m_encoderStage)
        return muxPacket(std::move(job));
    EncoderJob pass;
    pass.packet = std::move(job);
    m_encoderStage->send(std::move(pass));
    return m_writeError.load();
}

int ASTranscodingDestination::muxPacket(MuxerJob job)
{
    // Without a muxer stage the packet is written now, on the calling thread.
    if (!m_muxerStage)
        return writePacketNow(job);
    m_muxerStage->send(std::move(job));
    return m_writeError.load();
}

// The encoder thread.
void ASTranscodingDestination::runEncoderJob(EncoderJob& job)
{
    // Nothing more can reach a file whose writing failed.
    if (m_writeError.load() < 0)
        return;
    // A job that carries a packet is passed on to the muxer; any other job is a frame, or a null
    // frame that drains the encoder.
    if (job.packet.packet)
        muxPacket(std::move(job.packet));
    else
        writeFrame(job.encoder, job.stream, job.frame.get());
}

// The muxer thread, or the feeding thread without stages.
int ASTranscodingDestination::writePacketNow(MuxerJob& job)
{
    if (m_writeError.load() < 0)
        return m_writeError.load();
    // av_interleaved_write_frame takes over the packet's data and leaves the job's packet blank.
    const int written = av_interleaved_write_frame(m_formatContext.get(), job.packet.get());
    // Optional packets, such as the cover's, always return 0; any other failure becomes the write
    // error.
    if (job.optional || written >= 0)
        return job.optional ? 0 : written;
    noteWriteResult(written);
    ASLog::error("transcode", this, "Error while writing output packet: %s\n", errorText(written).c_str());
    return written;
}

// ---------------------------------------------------------------------------
// Encoding and writing

int ASTranscodingDestination::writeFrame(AVCodecContext* context, AVStream* stream, AVFrame* frame)
{
    // A null frame starts the encoder's drain.
    int status = avcodec_send_frame(context, frame);
    if (status < 0) {
        ASLog::error("transcode", this, "Error sending a frame to the encoder: %s\n", errorText(status).c_str());
        return failOutput(status, encodingFailed(context, status));
    }
    AVPacket* packet = m_packet.get();
    for (;;) {
        // During a drain, a give-up stops between packets instead of emptying the encoder.
        if (!frame && givenUp())
            return kGivenUp;
        status = avcodec_receive_packet(context, packet);
        // EAGAIN means the encoder wants more input (0); EOF means it is fully drained (1).
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
            return status == AVERROR_EOF ? 1 : 0;
        if (status < 0) {
            ASLog::error("transcode", this, "Error encoding a frame: %s\n", errorText(status).c_str());
            return failOutput(status, encodingFailed(context, status));
        }
        // Timestamps go from the encoder's time base to the stream's: pts 50 at 1/25 becomes 2000
        // in a 1/1000 stream.
        av_packet_rescale_ts(packet, context->time_base, stream->time_base);
        packet->stream_index = stream->index;
        MuxerJob job;
        job.packet.reset(av_packet_alloc());
        if (!job.packet)
            return failOutput(AVERROR(ENOMEM), encodingFailed(context, AVERROR(ENOMEM)));
        // The shared m_packet is emptied into the job's own packet, so the next receive can reuse
        // it while the job owns the data.
        av_packet_move_ref(job.packet.get(), packet);
        const int written = muxPacket(std::move(job));
        if (written < 0)
            return written;
    }
}

int ASTranscodingDestination::noteWriteResult(int result)
{
    if (result < 0)
        failOutput(result, "writing the output failed: " + errorText(result));
    return result;
}

int ASTranscodingDestination::noteFailure(int code, const std::string& reason)
{
    std::lock_guard<std::mutex> lock(m_reasonMutex);
    // The first reason stays; later ones are dropped, and their code is still returned.
    if (m_failureReason.empty())
        m_failureReason = reason;
    return code;
}

int ASTranscodingDestination::failOutput(int code, const std::string& reason)
{
    int none = 0;
    // Only a 0 is replaced, so the first failure's code stays even when several threads fail.
    m_writeError.compare_exchange_strong(none, code);
    return noteFailure(code, reason);
}

void ASTranscodingDestination::noteEncoderFailure(ASCodecID codecID)
{
    const std::string name = ASEncoderChoice::displayName(codecID);
    if (m_lastOpenError.empty())
        noteFailure(-1, "no " + name + " encoder is available");
    else
        noteFailure(-1, "the " + name + " encoder could not be opened: " + m_lastOpenError);
}

std::string ASTranscodingDestination::encodingFailed(const AVCodecContext* context, int error)
{
    // Any type other than video, audio or subtitle is taken to be the cover.
    const char* kind = context->codec_type == AVMEDIA_TYPE_VIDEO ? "the picture"
        : context->codec_type == AVMEDIA_TYPE_AUDIO             ? "the sound"
        : context->codec_type == AVMEDIA_TYPE_SUBTITLE          ? "the subtitles"
                                                                 : "the cover";
    return std::string("encoding ") + kind + " failed: " + errorText(error);
}

std::string ASTranscodingDestination::failureReason() const
{
    std::lock_guard<std::mutex> lock(m_reasonMutex);
    return m_failureReason;
}
