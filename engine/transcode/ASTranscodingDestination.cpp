#include "ASTranscodingDestination.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ASAudioDescription.h"
#include "ASAudioFrame.h"
#include "ASBitRateDescription.h"
#include "ASBufferSrcParameter.h"
#include "ASChannelDescription.h"
#include "ASCodecMeta.h"
#include "ASFormatDescription.h"
#include "ASFrameRateDescription.h"
#include "ASLosslessAudio.h"
#include "ASMetadata.h"
#include "ASStreamTags.h"
#include "ASResampleFilterGraph.h"
#include "ASResolutionDescription.h"
#include "ASSampleRateDescription.h"
#include "ASScaleFilterGraph.h"
#include "ASTimebase.h"
#include "ASTranscodingSource.h"
#include "ASVideoDescription.h"
#include "ASVideoFrame.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/hwcontext.h>
#include <libavutil/samplefmt.h>
}

namespace {

struct Releaser {
    void operator()(const ASObject* object) const
    {
        if (object)
            object->release();
    }
};
template <class T>
using Released = std::unique_ptr<T, Releaser>;

std::string errorText(int error)
{
    char text[64] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

bool isOpen(const AVCodecContext* context)
{
    return context && avcodec_is_open(const_cast<AVCodecContext*>(context));
}

int64_t bitRateEntry(const ASCodecMeta& meta, int index)
{
    const ASBitRateDescription* entry = meta.getBitrateWith(index);
    return entry ? entry->size() : 0;
}

int64_t sampleRateEntry(const ASCodecMeta& meta, int index)
{
    const ASSampleRateDescription* entry = meta.getSamplerateWith(index);
    return entry ? entry->size() : 0;
}

int channelCount(uint64_t mask)
{
    AVChannelLayout layout = {};
    if (av_channel_layout_from_mask(&layout, mask) < 0)
        return 0;
    const int count = layout.nb_channels;
    av_channel_layout_uninit(&layout);
    return count;
}

uint64_t defaultLayout(int channels)
{
    AVChannelLayout layout = {};
    av_channel_layout_default(&layout, channels);
    const uint64_t mask = layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0;
    av_channel_layout_uninit(&layout);
    return mask;
}

// FFmpeg's Quick Sync encoders need an Intel device. Where none can be
// created they cannot open, so they count as failed without trying: a failed
// open of some of them leaks, and each attempt costs start-up time.
bool quickSyncDeviceExists()
{
    static const bool exists = [] {
        AVBufferRef* device = nullptr;
        const int created = av_hwdevice_ctx_create(&device, AV_HWDEVICE_TYPE_QSV, nullptr, nullptr, 0);
        av_buffer_unref(&device);
        return created >= 0;
    }();
    return exists;
}

bool cannotOpenHere(const AVCodec* codec)
{
    const size_t length = std::strlen(codec->name);
    const bool quickSync = length > 4 && std::strcmp(codec->name + length - 4, "_qsv") == 0;
    return quickSync && !quickSyncDeviceExists();
}

// The cover-picture stream the destination prepares for every container
// that can carry one.
constexpr int kMetaWidth = 600;
constexpr int kMetaHeight = 600;
constexpr int64_t kMetaBitRate = 380000;

} // namespace

void ASTranscodingDestination::FormatContextDeleter::operator()(AVFormatContext* context) const
{
    if (!context)
        return;
    if (context->oformat && !(context->oformat->flags & AVFMT_NOFILE))
        avio_closep(&context->pb);
    avformat_free_context(context);
}

void ASTranscodingDestination::CodecContextDeleter::operator()(AVCodecContext* context) const
{
    avcodec_free_context(&context);
}

void ASTranscodingDestination::PacketDeleter::operator()(AVPacket* packet) const
{
    av_packet_free(&packet);
}

void ASTranscodingDestination::FrameDeleter::operator()(AVFrame* frame) const
{
    av_frame_free(&frame);
}

void ASTranscodingDestination::ObjectReleaser::operator()(const ASObject* object) const
{
    if (object)
        object->release();
}

ASTranscodingDestination::ASTranscodingDestination(const char* outputPath, const ASFormatDescription* preset,
                                                   const ASTranscodingSource* source)
    : m_formatDescription(preset)
    , m_source(source)
    , m_packet(av_packet_alloc())
{
    std::memset(m_outputPath, 0, sizeof m_outputPath);
    if (outputPath)
        std::strncpy(m_outputPath, outputPath, kPathSize - 1);
}

ASTranscodingDestination::~ASTranscodingDestination()
{
    // Encoders before the muxer that their streams belong to.
    m_audioCodecCtx.reset();
    m_videoCodecCtx.reset();
    m_subtitleCodecCtx.reset();
    m_metaCodecCtx.reset();
    m_formatContext.reset();
}

// ---------------------------------------------------------------------------
// Encoder candidates

std::vector<const char*> ASTranscodingDestination::GetCodecNames(ASCodecID codecID)
{
    switch (codecID) {
    case ASCodecIDAAC:
        return { "aac" };
    case ASCodecIDMP3:
        return { "libmp3lame" };
    case ASCodecIDAC3:
        return { "ac3" };
    case ASCodecIDH264:
        return { "h264_nvenc", "h264_amf", "h264_qsv", "libx264", "libopenh264" };
    case ASCodecIDH265:
        return { "hevc_nvenc", "hevc_amf", "hevc_qsv", "libx265" };
    case ASCodecIDXVID:
        return { "libxvid", "mpeg4" };
    case ASCodecIDMPEG2Video:
        return { "mpeg2_qsv", "mpeg2video" };
    case ASCodecIDVP9:
        return { "vp9_qsv", "libvpx-vp9" };
    case ASCodecIDMJPEG:
        return { "mjpeg_qsv", "mjpeg" };
    default:
        return {};
    }
}

std::vector<const AVCodec*> ASTranscodingDestination::GetAVCodec(ASCodecID codecID)
{
    std::vector<const AVCodec*> codecs;
    for (const char* name : GetCodecNames(codecID)) {
        if (const AVCodec* codec = avcodec_find_encoder_by_name(name))
            codecs.push_back(codec);
    }
    if (codecs.empty()) {
        if (const AVCodec* codec = avcodec_find_encoder(static_cast<AVCodecID>(avCodecIDFromCodecID(codecID))))
            codecs.push_back(codec);
    }
    return codecs;
}

// ---------------------------------------------------------------------------
// Output context and encoder choice

bool ASTranscodingDestination::checkParameter(const ASFormatDescription* preset)
{
    if (preset)
        m_formatDescription = preset;
    resetOutput();
    if (!m_formatDescription || !createOutputContext()) {
        std::printf("Could not deduce output format from file\n");
        std::fflush(stdout);
        return false;
    }
    if (!openVideoEncoder()) {
        std::printf("222Could not deduce output format from file\n");
        std::fflush(stdout);
        return false;
    }
    if (!openAudioEncoder()) {
        std::printf("111Could not deduce output format from file\n");
        std::fflush(stdout);
        return false;
    }
    checkMetaParameter();
    return true;
}

void ASTranscodingDestination::resetOutput()
{
    m_scaleGraph.reset();
    m_resampleGraph.reset();
    m_remainFrame.reset();
    m_remainSamples = 0;
    m_audioPts = 0;
    m_videoFrameIndex = 0;
    m_audioCodecCtx.reset();
    m_videoCodecCtx.reset();
    m_subtitleCodecCtx.reset();
    m_metaCodecCtx.reset();
    m_formatContext.reset();
    m_audioStream = m_videoStream = m_subtitleStream = m_metaStream = nullptr;
    m_metaIsAttachment = false;
    m_headerWritten = false;
    m_finalized = false;
    m_writeError = 0;
}

bool ASTranscodingDestination::createOutputContext()
{
    const ASFormatID format = m_formatDescription->getFormatID();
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
    if (!presetVideo)
        return true;
    for (const AVCodec* codec : GetAVCodec(presetVideo->codecID())) {
        if (!cannotOpenHere(codec) && videoSetParameter(codec, presetVideo) >= 0) {
            std::fprintf(stderr, "Using video encoder %s - %s.\n", codec->name,
                         codec->long_name ? codec->long_name : "unknwon");
            return true;
        }
        std::fprintf(stderr, "Can't find video encoder %s - %s. \n", codec->name,
                     codec->long_name ? codec->long_name : "unknown");
    }
    m_videoCodecCtx.reset();
    std::fprintf(stderr, "Can not find video encoder for code %s \n.",
                 avcodec_get_name(static_cast<AVCodecID>(avCodecIDFromCodecID(presetVideo->codecID()))));
    return false;
}

bool ASTranscodingDestination::openAudioEncoder()
{
    const ASAudioDescription* presetAudio = m_formatDescription->getAudioDes();
    if (!presetAudio)
        return true;
    for (const AVCodec* codec : GetAVCodec(presetAudio->codecID())) {
        if (!cannotOpenHere(codec) && audioSetParameter(codec, presetAudio) >= 0) {
            std::fprintf(stderr, "Using audio encoder %s - %s. \n", codec->name,
                         codec->long_name ? codec->long_name : "unknwon");
            return true;
        }
        std::fprintf(stderr, "Can't find audio encoder %s - %s. \n", codec->name,
                     codec->long_name ? codec->long_name : "unknown");
    }
    m_audioCodecCtx.reset();
    std::fprintf(stderr, "Can not find audio encoder for code %s. \n.",
                 avcodec_get_name(static_cast<AVCodecID>(avCodecIDFromCodecID(presetAudio->codecID()))));
    return false;
}

// Every candidate is tried, not only the first: a build may carry a hardware
// MJPEG encoder that cannot open on this machine, and the cover would then be
// lost although the software encoder is there.
void ASTranscodingDestination::checkMetaParameter()
{
    const std::vector<const AVCodec*> codecs = GetAVCodec(ASCodecIDMJPEG);
    if (codecs.empty()) {
        std::fprintf(stderr, "metaCodec not found\n");
        return;
    }
    for (const AVCodec* codec : codecs) {
        if (cannotOpenHere(codec))
            continue;
        m_metaCodecCtx.reset(avcodec_alloc_context3(codec));
        AVCodecContext* context = m_metaCodecCtx.get();
        if (!context) {
            std::fprintf(stderr, "Could not allocate meta codec context\n");
            return;
        }
        context->width = kMetaWidth;
        context->height = kMetaHeight;
        context->bit_rate = kMetaBitRate;
        context->time_base = AVRational{ 25, 1 };
        context->framerate = AVRational{ 1, 25 };
        context->pix_fmt = AV_PIX_FMT_YUVJ420P;
        if (avcodecOpen(context, codec) >= 0)
            return;
    }
    m_metaCodecCtx.reset();
    std::fprintf(stderr, "meta parameters set err\n");
}

int ASTranscodingDestination::avcodecOpen(AVCodecContext* context, const AVCodec* codec)
{
    if (m_formatContext && m_formatContext->oformat && (m_formatContext->oformat->flags & AVFMT_GLOBALHEADER))
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int result = avcodec_open2(context, codec, nullptr);
    if (result < 0) {
        std::fprintf(stderr, "Could not open codec %s.\n", errorText(result).c_str());
        return -1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Video parameters

int ASTranscodingDestination::videoSetParameter(const AVCodec* codec, const ASVideoDescription* presetVideo)
{
    m_videoCodecCtx.reset(avcodec_alloc_context3(codec));
    AVCodecContext* context = m_videoCodecCtx.get();
    if (!context)
        return -1;
    Released<ASVideoDescription> sourceVideo(m_source ? m_source->videoDescription() : nullptr);
    if (!sourceVideo)
        return 0;
    if (!videoResolutionSet(context, presetVideo, *sourceVideo))
        return -1;
    if (presetVideo->sampleAspectRatioNum() != 0 && presetVideo->sampleAspectRatioDen() != 0)
        context->sample_aspect_ratio = AVRational{ presetVideo->sampleAspectRatioNum(),
                                                   presetVideo->sampleAspectRatioDen() };
    videoCtxTimeBase(context, codec, presetVideo);
    context->bit_rate = videoBitRate(context, presetVideo);
    videoPixfmtSet(context, codec, presetVideo);
    videoSpecialSetup(context);
    context->thread_count = 0;
    return avcodecOpen(context, codec);
}

bool ASTranscodingDestination::videoResolutionSet(AVCodecContext* context, const ASVideoDescription* presetVideo,
                                                  const ASVideoDescription& sourceVideo)
{
    int64_t width = presetVideo->getWidth();
    int64_t height = presetVideo->getHeight();
    if (width == 0 || height == 0) {
        width = sourceVideo.getWidth();
        height = sourceVideo.getHeight();
        const int sarNum = sourceVideo.sampleAspectRatioNum();
        const int sarDen = sourceVideo.sampleAspectRatioDen();
        if (sarNum != 0 && sarDen != 0)
            width = (width * sarNum / sarDen) & ~int64_t(1);
        Released<ASCodecMeta> meta(ASCodecMeta::ASCodecMetaFromID(presetVideo->codecID()));
        const int count = meta->getMaxResolutionNum();
        if (count < 2) {
            std::fprintf(stderr, "video size set err\n");
            return false;
        }
        const ASResolutionDescription* lower = meta->getResolutionWith(1);
        const ASResolutionDescription* upper = meta->getResolutionWith(count - 1);
        // The codec's sizes are landscape; an upright portrait picture is
        // held to the same bounds turned a quarter, not squashed into them.
        const bool portrait = height > width;
        const int64_t lowerWidth = portrait ? lower->height() : lower->width();
        const int64_t lowerHeight = portrait ? lower->width() : lower->height();
        const int64_t upperWidth = portrait ? upper->height() : upper->width();
        const int64_t upperHeight = portrait ? upper->width() : upper->height();
        width = std::clamp(width, lowerWidth, std::max(lowerWidth, upperWidth));
        height = std::clamp(height, lowerHeight, std::max(lowerHeight, upperHeight));
    }
    context->width = static_cast<int>(width) & ~1;
    context->height = static_cast<int>(height) & ~1;
    return true;
}

void ASTranscodingDestination::videoCtxTimeBase(AVCodecContext* context, const AVCodec* codec,
                                                const ASVideoDescription* presetVideo)
{
    const int presetNum = presetVideo->timeBaseNum();
    const int presetDen = presetVideo->timeBaseDen();
    if (presetNum != 0 && presetDen != 0) {
        context->time_base = AVRational{ presetNum, presetDen };
        context->framerate = AVRational{ presetDen, presetNum };
    } else {
        const AVRational sourceRate{ m_source ? static_cast<int>(m_source->getVideoFrameRateNum()) : 0,
                                     m_source ? static_cast<int>(m_source->getVideoFrameRateDen()) : 0 };
        // Rates above this are timestamp resolutions of variable-rate inputs
        // (90000/1 ...), not picture rates: following one would fill the
        // output with tens of thousands of copies per second.
        constexpr int kHighestPictureRate = 240;
        const bool sourceRateKnown = sourceRate.num > 0 && sourceRate.den > 0
            && sourceRate.num <= int64_t(kHighestPictureRate) * sourceRate.den;
        const AVRational* listed = codec->supported_framerates;
        bool matched = false;
        for (const AVRational* rate = listed; sourceRateKnown && rate && (rate->num || rate->den); ++rate) {
            if (av_cmp_q(*rate, sourceRate) == 0) {
                context->framerate = *rate;
                matched = true;
                break;
            }
        }
        const ASCodecID codecID = presetVideo->codecID();
        const bool mpeg12 = codecID == ASCodecIDMPEG2Video || codecID == ASCodecIDMPEG1Video;
        if (matched) {
            context->time_base = av_inv_q(context->framerate);
        } else if (listed && !mpeg12) {
            setVideoCtxDefaultTimeBase(context, codecID);
        } else if (sourceRateKnown) {
            context->framerate = sourceRate;
            context->time_base = av_inv_q(sourceRate);
        } else {
            setVideoCtxDefaultTimeBase(context, codecID);
        }
    }
#if LIBAVCODEC_VERSION_MAJOR < 61
    if (context->ticks_per_frame > 1) {
        std::fprintf(stderr, "Can't support tick %d per frame encoder. \n", context->ticks_per_frame);
        context->ticks_per_frame = 1;
    }
#endif
}

void ASTranscodingDestination::setVideoCtxDefaultTimeBase(AVCodecContext* context, ASCodecID codecID)
{
    Released<ASCodecMeta> meta(ASCodecMeta::ASCodecMetaFromID(codecID));
    const int count = meta->getMaxFrameRateNum();
    const ASFrameRateDescription* entry = meta->getFrameRateWith(count > 2 ? count - 2 : count - 1);
    AVRational timeBase{ 1, 25 };
    if (entry && entry->num() > 0 && entry->den() > 0)
        timeBase = AVRational{ static_cast<int>(entry->num()), static_cast<int>(entry->den()) };
    context->time_base = timeBase;
    context->framerate = av_inv_q(timeBase);
}

int64_t ASTranscodingDestination::videoBitRate(const AVCodecContext* context,
                                               const ASVideoDescription* presetVideo) const
{
    const char* inputFormat = m_source ? m_source->inputFormateName() : nullptr;
    const int factor = (inputFormat && std::strncmp(inputFormat, "dv", 2) == 0) ? 2 : 1;
    const ASCodecID codecID = presetVideo->codecID();
    int64_t rate = 0;
    if (presetVideo->bitRate() != 0) {
        rate = factor * static_cast<int64_t>(presetVideo->bitRate() * 1.3);
    } else {
        double best = 0;
        if (context->framerate.den != 0) {
            const int32_t area = static_cast<int32_t>(static_cast<uint32_t>(context->width)
                                                      * static_cast<uint32_t>(context->height) * 4u);
            best = area * 0.04 * context->framerate.num / context->framerate.den;
        }
        int64_t chosen = static_cast<int64_t>(static_cast<float>(best));
        Released<ASCodecMeta> meta(ASCodecMeta::ASCodecMetaFromID(codecID));
        const int count = meta->getMaxBitrateNum();
        if (chosen == 0)
            chosen = bitRateEntry(*meta, count / 2);
        else if (count >= 2)
            chosen = std::min(std::max(chosen, bitRateEntry(*meta, 1)), bitRateEntry(*meta, count - 1));
        else
            chosen = bitRateEntry(*meta, count - 1);
        rate = chosen * factor;
    }
    return applyQuality(rate, m_formatDescription->getVideoQuality(), codecID);
}

void ASTranscodingDestination::videoPixfmtSet(AVCodecContext* context, const AVCodec* codec,
                                              const ASVideoDescription* presetVideo)
{
    const AVPixelFormat* formats = codec->pix_fmts;
    if (!formats || *formats == AV_PIX_FMT_NONE) {
        context->pix_fmt = static_cast<AVPixelFormat>(presetVideo->format());
        return;
    }
    context->pix_fmt = formats[0];
    for (const AVPixelFormat* format = formats; *format != AV_PIX_FMT_NONE; ++format) {
        if (*format == AV_PIX_FMT_YUV420P) {
            context->pix_fmt = AV_PIX_FMT_YUV420P;
            break;
        }
    }
}

void ASTranscodingDestination::videoSpecialSetup(AVCodecContext* context)
{
    switch (context->codec_id) {
    case AV_CODEC_ID_MPEG2VIDEO:
        context->bit_rate_tolerance = static_cast<int>(context->bit_rate);
        context->rc_min_rate = context->bit_rate;
        context->rc_max_rate = context->bit_rate;
        context->max_b_frames = 2;
        context->profile = 4;
        context->level = 8;
        context->gop_size = (context->framerate.den != 0 && context->framerate.num / context->framerate.den > 25) ? 18 : 15;
        break;
    case AV_CODEC_ID_MJPEG:
        context->strict_std_compliance = -1;
        break;
    case AV_CODEC_ID_MPEG1VIDEO:
        context->mb_decision = 2;
        break;
    default:
        break;
    }
}

int64_t ASTranscodingDestination::applyQuality(int64_t bitRate, int quality, ASCodecID codecID)
{
    if (quality <= 0 || bitRate <= 0)
        return bitRate;
    const double share = quality == 1 ? 0.70 : 0.45;
    int64_t scaled = static_cast<int64_t>(bitRate * share);
    Released<ASCodecMeta> meta(ASCodecMeta::ASCodecMetaFromID(codecID));
    const ASSizeDescription* range = meta->getBitRateSize();
    if (range->upper > 0)
        scaled = std::clamp(scaled, range->lower, std::max(range->lower, range->upper));
    return scaled;
}

// ---------------------------------------------------------------------------
// Audio parameters

int ASTranscodingDestination::audioSetParameter(const AVCodec* codec, const ASAudioDescription* presetAudio)
{
    m_audioCodecCtx.reset(avcodec_alloc_context3(codec));
    AVCodecContext* context = m_audioCodecCtx.get();
    if (!context) {
        std::fprintf(stderr, "Could not allocate audio codec context\n");
        return -1;
    }
    if (codec->id != AV_CODEC_ID_MP2)
        context->bit_rate = audioBitrate(presetAudio);
    Released<ASAudioDescription> sourceAudio(m_source ? m_source->audioDescription() : nullptr);
    const bool exact = ASLosslessAudio::chooseSampleFormat(codec, sourceAudio.get(), context);
    if (!exact && codec->sample_fmts && codec->sample_fmts[0] != AV_SAMPLE_FMT_NONE)
        context->sample_fmt = codec->sample_fmts[0];
    else if (!exact)
        context->sample_fmt = AV_SAMPLE_FMT_S16;
    context->sample_rate = audioSampleRate(codec, presetAudio);
    context->strict_std_compliance = -2;
    const uint64_t layout = audioLayout(codec, presetAudio);
    av_channel_layout_uninit(&context->ch_layout);
    if (layout == 0 || av_channel_layout_from_mask(&context->ch_layout, layout) < 0)
        av_channel_layout_default(&context->ch_layout, 2);
    if (context->sample_rate > 0)
        context->time_base = AVRational{ 1, context->sample_rate };
    context->thread_count = 0;
    return avcodecOpen(context, codec);
}

int64_t ASTranscodingDestination::audioBitrate(const ASAudioDescription* presetAudio) const
{
    const ASCodecID codecID = presetAudio->codecID();
    int64_t rate = presetAudio->bitRate();
    if (rate == 0) {
        Released<ASAudioDescription> sourceAudio(m_source ? m_source->audioDescription() : nullptr);
        rate = sourceAudio ? sourceAudio->bitRate() : 0;
        Released<ASCodecMeta> meta(ASCodecMeta::ASCodecMetaFromID(codecID));
        const int count = meta->getMaxBitrateNum();
        if (count >= 2) {
            if (rate < bitRateEntry(*meta, 1))
                rate = bitRateEntry(*meta, static_cast<int>(count * 0.5));
            rate = std::min(rate, bitRateEntry(*meta, count - 1));
        }
    }
    const ASFormatID format = m_formatDescription->getFormatID();
    if (format == ASFormatIDAVI && codecID == ASCodecIDMP2)
        rate = 32000;
    if (format == ASFormatIDWEBM && codecID == ASCodecIDVorbis)
        rate = 0;
    return applyQuality(rate, m_formatDescription->getAudioQuality(), codecID);
}

int ASTranscodingDestination::audioSampleRate(const AVCodec* codec, const ASAudioDescription* presetAudio) const
{
    if (presetAudio->sampleRate() != 0)
        return presetAudio->sampleRate();
    Released<ASAudioDescription> sourceAudio(m_source ? m_source->audioDescription() : nullptr);
    if (const int kept = ASLosslessAudio::keptSampleRate(codec, sourceAudio.get()))
        return kept;
    const int64_t sourceRate = sourceAudio ? sourceAudio->sampleRate() : 0;
    for (const int* rate = codec->supported_samplerates; sourceRate > 0 && rate && *rate; ++rate) {
        if (*rate == sourceRate)
            return static_cast<int>(sourceRate);
    }
    Released<ASCodecMeta> meta(ASCodecMeta::ASCodecMetaFromID(presetAudio->codecID()));
    const int count = meta->getMaxSamplerateNum();
    if (count < 2)
        return static_cast<int>(sampleRateEntry(*meta, 0));
    const int64_t largest = sampleRateEntry(*meta, count - 1);
    const int64_t rate = std::min(sourceRate, largest);
    return static_cast<int>(rate < sampleRateEntry(*meta, 1) ? largest : rate);
}

uint64_t ASTranscodingDestination::audioLayout(const AVCodec* codec, const ASAudioDescription* presetAudio) const
{
    if (presetAudio->channelLayout() != 0)
        return static_cast<uint64_t>(presetAudio->channelLayout());
    Released<ASAudioDescription> sourceAudio(m_source ? m_source->audioDescription() : nullptr);
    const uint64_t sourceLayout = sourceAudio ? static_cast<uint64_t>(sourceAudio->channelLayout()) : 0;
    const int sourceChannels = sourceAudio ? sourceAudio->channel() : 0;
    if (codec->ch_layouts && codec->ch_layouts[0].nb_channels != 0)
        return bestFitAudioLayout(codec, sourceLayout, sourceChannels);

    Released<ASCodecMeta> meta(ASCodecMeta::ASCodecMetaFromID(presetAudio->codecID()));
    const int count = meta->getMaxChannelNum();
    int nearestCount = 0;
    int nearestDistance = 100;
    for (int i = 1; i < count; ++i) {
        const uint64_t listed = static_cast<uint64_t>(meta->getChannelWith(i)->layout());
        if (listed == sourceLayout && sourceLayout != 0)
            return listed;
        const int distance = std::abs(channelCount(listed) - sourceChannels);
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearestCount = channelCount(listed);
        }
    }
    if (nearestCount == 0)
        nearestCount = sourceChannels > 0 ? sourceChannels : 2;
    return defaultLayout(nearestCount);
}

uint64_t ASTranscodingDestination::bestFitAudioLayout(const AVCodec* codec, uint64_t layout, int channels)
{
    const AVChannelLayout* best = nullptr;
    int bestDistance = 0;
    for (const AVChannelLayout* listed = codec->ch_layouts; listed->nb_channels != 0; ++listed) {
        if (listed->order == AV_CHANNEL_ORDER_NATIVE && listed->u.mask == layout && layout != 0)
            return layout;
        const int distance = std::abs(listed->nb_channels - channels);
        if (!best || distance < bestDistance) {
            best = listed;
            bestDistance = distance;
        }
    }
    if (best->order == AV_CHANNEL_ORDER_NATIVE)
        return best->u.mask;
    return defaultLayout(best->nb_channels);
}

// ---------------------------------------------------------------------------
// Streams, file and header

int ASTranscodingDestination::readyToReceive()
{
    AVFormatContext* context = m_formatContext.get();
    if (!context || !m_formatDescription)
        return kOpenFileFailed;
    const ASFormatID format = m_formatDescription->getFormatID();
    Released<ASVideoDescription> sourceVideo(m_source ? m_source->videoDescription() : nullptr);
    if (m_formatDescription->getVideoDes() && sourceVideo && format != ASFormatIDDPG && isOpen(m_videoCodecCtx.get()))
        m_videoStream = allocStream(m_videoCodecCtx.get());
    if (m_formatDescription->getAudioDes() && format != ASFormatIDDPG && isOpen(m_audioCodecCtx.get()))
        m_audioStream = allocStream(m_audioCodecCtx.get());
    ASStreamTags::carry(m_source, ASMediaTypeVideo, context, m_videoStream);
    ASStreamTags::carry(m_source, ASMediaTypeAudio, context, m_audioStream);
    ASMetadata* metadata = m_source ? m_source->metaData() : nullptr;
    if (metadata && metadata->metaPicData())
        addCoverStream(*metadata);
    if (metadata) {
        AVDictionary* dictionary = metadata->metaDic();
        av_dict_copy(&context->metadata, dictionary, 0);
        av_dict_free(&dictionary);
    }
    if (!(context->oformat->flags & AVFMT_NOFILE)) {
        const int opened = avio_open(&context->pb, m_outputPath, AVIO_FLAG_WRITE);
        if (opened < 0) {
            std::fprintf(stderr, "Could not open '%s': %s\n", m_outputPath, errorText(opened).c_str());
            return kOpenFileFailed;
        }
    }
    const int written = avformat_write_header(context, nullptr);
    if (written < 0) {
        std::fprintf(stderr, "Error occurred when opening output file: %s\n", errorText(written).c_str());
        return kWriteHeaderFailed;
    }
    m_headerWritten = true;
    return written;
}

// Muxers differ in how they take a cover: MP3, MP4/MOV and FLAC as an
// attached picture, Matroska as an attachment; most take none, and would
// refuse the whole file over a picture stream they cannot carry.
void ASTranscodingDestination::addCoverStream(const ASMetadata& metadata)
{
    const char* muxer = m_formatContext->oformat->name;
    const auto named = [muxer](const char* name) { return std::strcmp(muxer, name) == 0; };
    if (named("mp3") || named("mp4") || named("mov") || named("ipod") || named("flac")) {
        if (!isOpen(m_metaCodecCtx.get()))
            return;
        m_metaStream = allocStream(m_metaCodecCtx.get());
        if (m_metaStream)
            m_metaStream->disposition |= AV_DISPOSITION_ATTACHED_PIC;
    } else if (named("matroska")) {
        addCoverAttachment(metadata);
    }
}

void ASTranscodingDestination::addCoverAttachment(const ASMetadata& metadata)
{
    const uint8_t* picture = metadata.metaPicData();
    const int size = metadata.metaPicDataSize();
    const bool jpeg = size > 3 && picture[0] == 0xff && picture[1] == 0xd8;
    const bool png = size > 8 && std::memcmp(picture, "\x89PNG", 4) == 0;
    if (!jpeg && !png)
        return;
    AVStream* stream = avformat_new_stream(m_formatContext.get(), nullptr);
    if (!stream)
        return;
    stream->codecpar->codec_type = AVMEDIA_TYPE_ATTACHMENT;
    stream->codecpar->codec_id = jpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_PNG;
    stream->codecpar->extradata = static_cast<uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!stream->codecpar->extradata)
        return;
    std::memcpy(stream->codecpar->extradata, picture, size);
    stream->codecpar->extradata_size = size;
    av_dict_set(&stream->metadata, "filename", jpeg ? "cover.jpg" : "cover.png", 0);
    av_dict_set(&stream->metadata, "mimetype", jpeg ? "image/jpeg" : "image/png", 0);
    m_metaStream = stream;
    m_metaIsAttachment = true;
}

AVStream* ASTranscodingDestination::allocStream(AVCodecContext* codecContext)
{
    AVStream* stream = avformat_new_stream(m_formatContext.get(), nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, codecContext) < 0) {
        std::fprintf(stderr, "Could not copy the stream parameters\n");
        return nullptr;
    }
    stream->time_base = codecContext->time_base;
    stream->sample_aspect_ratio = codecContext->sample_aspect_ratio;
    if (codecContext->codec_type == AVMEDIA_TYPE_VIDEO)
        stream->avg_frame_rate = codecContext->framerate;
    return stream;
}

int64_t ASTranscodingDestination::getFrameDuration() const
{
    const AVCodecContext* context = m_videoCodecCtx.get();
    if (!context || context->time_base.den == 0)
        return 0;
    const float seconds = static_cast<float>(context->time_base.num) / static_cast<float>(context->time_base.den);
    return static_cast<int64_t>(seconds * 1000000);
}

// ---------------------------------------------------------------------------
// Frames

int ASTranscodingDestination::addVideoFrame(ASVideoFrame* frame)
{
    if (m_writeError < 0)
        return m_writeError;
    if (!frame || !frame->frame() || !frame->getVideoDes() || !m_videoStream || !isOpen(m_videoCodecCtx.get()))
        return 0;
    const ASVideoDescription out(m_videoCodecCtx.get());
    const ASVideoDescription& in = *frame->getVideoDes();
    if (in == out)
        return writeVideoFrame(frame->frame());
    if (!prepareScaleGraph(in, out) || !m_scaleGraph->sendFrame(frame))
        return 0;
    int result = 0;
    while (ASVideoFrame* scaled = m_scaleGraph->receiveFrame()) {
        result = writeVideoFrame(scaled->frame());
        scaled->release();
        if (result < 0)
            break;
    }
    return result;
}

bool ASTranscodingDestination::prepareScaleGraph(const ASVideoDescription& in, const ASVideoDescription& out)
{
    if (m_scaleGraph && m_scaleGraph->checkInputOutput(in, out))
        return true;
    m_scaleGraph.reset();
    Released<ASBufferSrcParameter> parameter;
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
    frame->pts = m_videoFrameIndex++;
    // A decoder's picture types would otherwise force the encoder's.
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    return writeFrame(m_videoCodecCtx.get(), m_videoStream, frame);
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
    if (!m_resampleGraph || !m_resampleGraph->checkInputOutput(in, out, 0))
        m_resampleGraph.reset(new ASResampleFilterGraph(in, out, 0));
    if (!m_resampleGraph->sendFrame(frame))
        return 0;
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
    const AVCodec* codec = context->codec;
    if ((codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) && std::strcmp(codec->name, "aac_mf") != 0) {
        frame->pts = m_audioPts;
        m_audioPts += frame->nb_samples;
        return writeFrame(context, m_audioStream, frame);
    }
    if (context->frame_size <= 0)
        context->frame_size = 1024;
    if (!m_remainFrame) {
        std::unique_ptr<AVFrame, FrameDeleter> remain(av_frame_alloc());
        if (!remain || av_channel_layout_copy(&remain->ch_layout, &context->ch_layout) < 0) {
            std::printf("Could not allocate audio data.\n");
            return 0;
        }
        remain->format = context->sample_fmt;
        remain->sample_rate = context->sample_rate;
        remain->nb_samples = context->frame_size;
        if (av_frame_get_buffer(remain.get(), 0) < 0) {
            std::printf("Could not allocate audio data.\n");
            return 0;
        }
        m_remainFrame = std::move(remain);
        m_remainSamples = 0;
    }
    AVFrame* remain = m_remainFrame.get();
    const int channels = context->ch_layout.nb_channels;
    int offset = 0;
    while (offset < frame->nb_samples) {
        // The encoder may still hold a reference to the last chunk's buffer.
        if (av_frame_make_writable(remain) < 0)
            return 0;
        const int count = std::min(context->frame_size - m_remainSamples, frame->nb_samples - offset);
        av_samples_copy(remain->extended_data, frame->extended_data, m_remainSamples, offset, count, channels,
                        context->sample_fmt);
        m_remainSamples += count;
        offset += count;
        if (m_remainSamples == context->frame_size) {
            remain->nb_samples = context->frame_size;
            remain->pts = m_audioPts;
            m_audioPts += context->frame_size;
            m_remainSamples = 0;
            const int written = writeFrame(context, m_audioStream, remain);
            if (written < 0)
                return written;
        }
    }
    return 0;
}

// The rest of the audio goes out as a short last frame where the encoder
// takes one, otherwise padded with silence to a whole frame.
int ASTranscodingDestination::writeRemainingAudio()
{
    AVFrame* remain = m_remainFrame.get();
    if (!remain || m_remainSamples <= 0)
        return 0;
    AVCodecContext* context = m_audioCodecCtx.get();
    if (av_frame_make_writable(remain) < 0)
        return 0;
    if (context->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) {
        remain->nb_samples = m_remainSamples;
    } else {
        av_samples_set_silence(remain->extended_data, m_remainSamples, context->frame_size - m_remainSamples,
                               context->ch_layout.nb_channels, context->sample_fmt);
        remain->nb_samples = context->frame_size;
    }
    remain->pts = m_audioPts;
    m_audioPts += remain->nb_samples;
    m_remainSamples = 0;
    return writeFrame(context, m_audioStream, remain);
}

int ASTranscodingDestination::addMetaPacket(const AVPacket* packet)
{
    if (!m_metaStream || !packet)
        return -1;
    // An attachment is stored with the header.
    if (m_metaIsAttachment)
        return 0;
    if (!m_metaCodecCtx)
        return -1;
    AVPacket* copy = av_packet_clone(packet);
    if (!copy)
        return AVERROR(ENOMEM);
    copy->stream_index = m_metaStream->index;
    copy->pts = copy->dts = 0;
    copy->duration = 0;
    const int written = av_interleaved_write_frame(m_formatContext.get(), copy);
    av_packet_free(&copy);
    // A cover the muxer rejects costs only the cover; a failing file is
    // caught by the trailer.
    return written;
}

int ASTranscodingDestination::addSubtitleFrame(ASSubtitleFrame*)
{
    return -1;
}

int ASTranscodingDestination::finalizeTranscoding()
{
    if (m_finalized || !m_headerWritten)
        return m_writeError;
    m_finalized = true;
    if (isOpen(m_audioCodecCtx.get()) && m_audioStream && m_writeError == 0) {
        writeRemainingAudio();
        writeFrame(m_audioCodecCtx.get(), m_audioStream, nullptr);
    }
    if (isOpen(m_videoCodecCtx.get()) && m_videoStream && m_writeError == 0)
        writeFrame(m_videoCodecCtx.get(), m_videoStream, nullptr);
    if (isOpen(m_metaCodecCtx.get()) && m_metaStream && !m_metaIsAttachment && m_writeError == 0)
        writeFrame(m_metaCodecCtx.get(), m_metaStream, nullptr);
    AVFormatContext* context = m_formatContext.get();
    noteWriteResult(av_write_trailer(context));
    // Closed here rather than with the object, so that the file is complete
    // when the task reports the end.
    if (!(context->oformat->flags & AVFMT_NOFILE))
        avio_closep(&context->pb);
    return m_writeError;
}

// ---------------------------------------------------------------------------
// Encoding and writing

int ASTranscodingDestination::writeFrame(AVCodecContext* context, AVStream* stream, AVFrame* frame)
{
    int status = avcodec_send_frame(context, frame);
    if (status < 0) {
        std::fprintf(stderr, "Error sending a frame to the encoder: %s\n", errorText(status).c_str());
        return 0;
    }
    AVPacket* packet = m_packet.get();
    for (;;) {
        status = avcodec_receive_packet(context, packet);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
            return status == AVERROR_EOF ? 1 : 0;
        if (status < 0) {
            std::fprintf(stderr, "Error encoding a frame: %s\n", errorText(status).c_str());
            return 0;
        }
        av_packet_rescale_ts(packet, context->time_base, stream->time_base);
        packet->stream_index = stream->index;
        const int written = noteWriteResult(av_interleaved_write_frame(m_formatContext.get(), packet));
        av_packet_unref(packet);
        if (written < 0) {
            std::fprintf(stderr, "Error while writing output packet: %s\n", errorText(written).c_str());
            return written;
        }
    }
}

int ASTranscodingDestination::noteWriteResult(int result)
{
    if (result < 0 && m_writeError == 0)
        m_writeError = result;
    return result;
}
