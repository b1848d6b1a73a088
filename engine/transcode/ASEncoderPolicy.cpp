/*
 * Turns a preset, the source's properties and a codec's option lists into encoder settings: frame
 * size, time base and frame rate, bit rates, pixel format, sample rate and channel layout. Each
 * function works only from its arguments, the codec's metadata from ASCodecMeta and the FFmpeg
 * encoder's own lists. Most fall back in the same order: the preset's value when non-zero, then
 * the source's value when the encoder or codec list accepts it, then an entry of the codec's list.
 * When clamping, the bounds are entries 1 and count - 1 of a codec list, and entry 0 is left out
 * of them. The bit-rate functions end in applyQuality, which scales the rate by the quality level.
 */
#include "ASEncoderPolicy.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ASAudioDescription.h"
#include "ASBitRateDescription.h"
#include "ASChannelDescription.h"
#include "ASCodecMeta.h"
#include "ASFFmpegPointers.h"
#include "ASFrameRateDescription.h"
#include "ASLosslessAudio.h"
#include "ASLog.h"
#include "ASResolutionDescription.h"
#include "ASSampleRateDescription.h"
#include "ASVideoDescription.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace {

using MetaPtr = ASReleased<ASCodecMeta>;

MetaPtr metaFor(ASCodecID codecID)
{
    return MetaPtr(ASCodecMeta::ASCodecMetaFromID(codecID));
}

// A null entry reads as 0, so callers get a bit rate of 0 for it.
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

// Channel count of a native mask, or 0 when FFmpeg rejects the mask; the layout is uninitialised
// afterwards so nothing it allocated is kept.
int channelCount(uint64_t mask)
{
    AVChannelLayout layout = {};
    if (av_channel_layout_from_mask(&layout, mask) < 0)
        return 0;
    const int count = layout.nb_channels;
    av_channel_layout_uninit(&layout);
    return count;
}

// Mask of FFmpeg's default layout for that many channels; 0 when that default has no native
// channel order, as for counts FFmpeg has no standard layout for.
uint64_t defaultLayout(int channels)
{
    AVChannelLayout layout = {};
    av_channel_layout_default(&layout, channels);
    const uint64_t mask = layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0;
    av_channel_layout_uninit(&layout);
    return mask;
}

} // namespace

bool ASEncoderPolicy::videoSize(const ASVideoDescription& preset, const ASVideoDescription& source, int* width,
                                int* height)
{
    int64_t w = preset.getWidth();
    int64_t h = preset.getHeight();
    // The preset's size is taken as is only when both sides are set; otherwise the source's size
    // is adjusted and clamped.
    if (w == 0 || h == 0) {
        w = source.getWidth();
        h = source.getHeight();
        const int sarNum = source.sampleAspectRatioNum();
        const int sarDen = source.sampleAspectRatioDen();
        // Non-square pixels are widened to the display width and rounded down to even: 720x576
        // with a 16:15 sample aspect becomes 768x576.
        if (sarNum != 0 && sarDen != 0)
            w = (w * sarNum / sarDen) & ~int64_t(1);
        MetaPtr meta = metaFor(preset.codecID());
        const int count = meta->getMaxResolutionNum();
        // Without at least entries 0 and 1 there are no bounds, so the caller gets false and width
        // and height are left untouched.
        if (count < 2)
            return false;
        const ASResolutionDescription* lower = meta->getResolutionWith(1);
        const ASResolutionDescription* upper = meta->getResolutionWith(count - 1);
        // The codec's sizes are landscape; an upright portrait picture is
        // held to the same bounds turned a quarter, not squashed into them.
        const bool portrait = h > w;
        const int64_t lowerWidth = portrait ? lower->height() : lower->width();
        const int64_t lowerHeight = portrait ? lower->width() : lower->height();
        const int64_t upperWidth = portrait ? upper->height() : upper->width();
        const int64_t upperHeight = portrait ? upper->width() : upper->height();
        // The upper bound is raised to the lower one so that std::clamp never gets a low bound
        // above its high bound.
        w = std::clamp(w, lowerWidth, std::max(lowerWidth, upperWidth));
        h = std::clamp(h, lowerHeight, std::max(lowerHeight, upperHeight));
    }
    *width = static_cast<int>(w) & ~1;
    *height = static_cast<int>(h) & ~1;
    return true;
}

// The preset's rate wins. Otherwise the source's rate is used when the encoder lists it, when the
// encoder has no list, or for MPEG-1/2 even when it is off their list. In every other case the
// codec's default entry is used.
void ASEncoderPolicy::videoTimeBase(AVCodecContext* context, const AVCodec* codec, const ASVideoDescription& preset,
                                    AVRational sourceRate, const void* owner)
{
    const int presetNum = preset.timeBaseNum();
    const int presetDen = preset.timeBaseDen();
    if (presetNum != 0 && presetDen != 0) {
        // A preset time base of 1/30 gives time_base 1/30 and framerate 30/1.
        context->time_base = AVRational{ presetNum, presetDen };
        context->framerate = AVRational{ presetDen, presetNum };
    } else {
        // Following a timestamp resolution would fill the output with tens
        // of thousands of copies per second.
        const bool sourceRateKnown = isPictureRate(sourceRate);
        const AVRational* listed = codec->supported_framerates;
        bool matched = false;
        // The list ends with a 0/0 entry; it is scanned only when the source's rate is a real
        // picture rate.
        for (const AVRational* rate = listed; sourceRateKnown && rate && (rate->num || rate->den); ++rate) {
            if (av_cmp_q(*rate, sourceRate) == 0) {
                context->framerate = *rate;
                matched = true;
                break;
            }
        }
        const ASCodecID codecID = preset.codecID();
        const bool mpeg12 = codecID == ASCodecIDMPEG2Video || codecID == ASCodecIDMPEG1Video;
        if (matched) {
            context->time_base = av_inv_q(context->framerate);
        } else if (listed && !mpeg12) {
            defaultTimeBase(context, codecID);
        } else if (sourceRateKnown) {
            context->framerate = sourceRate;
            context->time_base = av_inv_q(sourceRate);
        } else {
            defaultTimeBase(context, codecID);
        }
    }
#if LIBAVCODEC_VERSION_MAJOR < 61
    // Older libavcodec keeps ticks_per_frame. Values above 1 are logged and forced to 1, because
    // the time base set above counts one tick per frame.
    if (context->ticks_per_frame > 1) {
        ASLog::error("transcode", owner, "Can't support tick %d per frame encoder. \n", context->ticks_per_frame);
        context->ticks_per_frame = 1;
    }
#else
    (void)owner;
#endif
}

void ASEncoderPolicy::defaultTimeBase(AVCodecContext* context, ASCodecID codecID)
{
    context->framerate = defaultFrameRate(codecID);
    context->time_base = av_inv_q(context->framerate);
}

AVRational ASEncoderPolicy::defaultFrameRate(ASCodecID codecID)
{
    MetaPtr meta = metaFor(codecID);
    const int count = meta->getMaxFrameRateNum();
    // Picks the second-to-last frame-rate entry, or the last when there are at most two. The entry
    // is read as a time base (num/den) and inverted; with no usable entry the time base 1/25 gives
    // 25 fps.
    const ASFrameRateDescription* entry = meta->getFrameRateWith(count > 2 ? count - 2 : count - 1);
    AVRational timeBase{ 1, 25 };
    if (entry && entry->num() > 0 && entry->den() > 0)
        timeBase = AVRational{ static_cast<int>(entry->num()), static_cast<int>(entry->den()) };
    return av_inv_q(timeBase);
}

bool ASEncoderPolicy::isPictureRate(AVRational rate)
{
    constexpr int kHighestPictureRate = 240;
    // The test is num <= 240 * den in 64 bits, so 30000/1001 passes (30000 <= 240240) and 90000/1
    // fails.
    return rate.num > 0 && rate.den > 0 && rate.num <= int64_t(kHighestPictureRate) * rate.den;
}

int64_t ASEncoderPolicy::videoBitRate(int width, int height, AVRational frameRate, const ASVideoDescription& preset,
                                      int quality, const char* inputFormat)
{
    // Demuxer names starting with "dv" double the rate.
    const int factor = (inputFormat && std::strncmp(inputFormat, "dv", 2) == 0) ? 2 : 1;
    const ASCodecID codecID = preset.codecID();
    int64_t rate = 0;
    if (preset.bitRate() != 0) {
        // A preset rate gets 30% headroom: 1,000,000 becomes 1,300,000, or 2,600,000 for a DV
        // source.
        rate = factor * static_cast<int64_t>(preset.bitRate() * 1.3);
    } else {
        double best = 0;
        if (frameRate.den != 0) {
            const int32_t area = static_cast<int32_t>(static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4u);
            // Otherwise the estimate is 0.04 bits per unit of four times the area per frame:
            // 1280x720 at 30/1 gives 1280*720*4*0.04*30 = 4,423,680 bit/s.
            best = area * 0.04 * frameRate.num / frameRate.den;
        }
        int64_t chosen = static_cast<int64_t>(static_cast<float>(best));
        MetaPtr meta = metaFor(codecID);
        const int count = meta->getMaxBitrateNum();
        // With no estimate (a zero frame rate) the middle bit-rate entry is taken. Otherwise the
        // estimate is clamped between entries 1 and count - 1, or set to the last entry when the
        // list is shorter.
        if (chosen == 0)
            chosen = bitRateEntry(*meta, count / 2);
        else if (count >= 2)
            chosen = std::min(std::max(chosen, bitRateEntry(*meta, 1)), bitRateEntry(*meta, count - 1));
        else
            chosen = bitRateEntry(*meta, count - 1);
        rate = chosen * factor;
    }
    return applyQuality(rate, quality, codecID);
}

AVPixelFormat ASEncoderPolicy::videoPixelFormat(const AVCodec* codec, const ASVideoDescription& preset)
{
    // Without a pixel-format list the preset's format is used. With a list, YUV 4:2:0 planar is
    // preferred whenever it is listed, and otherwise the encoder's first format is taken.
    const AVPixelFormat* formats = codec->pix_fmts;
    if (!formats || *formats == AV_PIX_FMT_NONE)
        return static_cast<AVPixelFormat>(preset.format());
    for (const AVPixelFormat* format = formats; *format != AV_PIX_FMT_NONE; ++format) {
        if (*format == AV_PIX_FMT_YUV420P)
            return AV_PIX_FMT_YUV420P;
    }
    return formats[0];
}

void ASEncoderPolicy::videoSpecialSetup(AVCodecContext* context)
{
    switch (context->codec_id) {
    case AV_CODEC_ID_MPEG2VIDEO:
        // MPEG-2 runs at a constant rate: the tolerance, minimum and maximum all equal the bit
        // rate, which is why the bit rate must be set before this call.
        context->bit_rate_tolerance = static_cast<int>(context->bit_rate);
        context->rc_min_rate = context->bit_rate;
        context->rc_max_rate = context->bit_rate;
        context->max_b_frames = 2;
        context->profile = 4;
        context->level = 8;
        // The GOP is 18 above 25 frames per second and 15 otherwise. Integer division makes
        // 30000/1001 count as 29 and 25/1 as 25, so 25 fps takes 15.
        context->gop_size = (context->framerate.den != 0 && context->framerate.num / context->framerate.den > 25) ? 18 : 15;
        break;
    case AV_CODEC_ID_MJPEG:
        context->strict_std_compliance = -1;
        break;
    case AV_CODEC_ID_MPEG1VIDEO:
        context->mb_decision = 2;
        break;
    case AV_CODEC_ID_HEVC:
        // x265 prints its banner and settings straight to the standard
        // error, past FFmpeg's log and whatever quiet the user asked for.
        if (context->codec && std::strcmp(context->codec->name, "libx265") == 0)
            av_opt_set(context->priv_data, "x265-params", "log-level=error", 0);
        break;
    default:
        break;
    }
}

int64_t ASEncoderPolicy::applyQuality(int64_t bitRate, int quality, ASCodecID codecID)
{
    // A quality of 0 or below, and a zero or negative rate, pass through unchanged.
    if (quality <= 0 || bitRate <= 0)
        return bitRate;
    // Level 1 keeps 70% and every higher level keeps 45%: 4,000,000 becomes 2,800,000 or
    // 1,800,000.
    const double share = quality == 1 ? 0.70 : 0.45;
    int64_t scaled = static_cast<int64_t>(bitRate * share);
    MetaPtr meta = metaFor(codecID);
    const ASSizeDescription* range = meta->getBitRateSize();
    // The codec's range clamps the result only when its upper bound is set.
    if (range->upper > 0)
        scaled = std::clamp(scaled, range->lower, std::max(range->lower, range->upper));
    return scaled;
}

int64_t ASEncoderPolicy::capVideoBitRate(int64_t rate, int codec, double pixelsPerSecond, const SourceStream& source)
{
    // The rate is left as is when the source's rate or picture rate is unknown, or when the output
    // needs more pixels per second than the source has.
    if (rate <= 0 || source.bitRate <= 0 || source.pixelsPerSecond <= 0 || pixelsPerSecond > source.pixelsPerSecond)
        return rate;
    // Those two spend about 0.7 of H.264's bits on the same picture.
    const bool moreEfficient = codec == AV_CODEC_ID_HEVC || codec == AV_CODEC_ID_VP9;
    int64_t ceiling = 0;
    if (codec == source.codec)
        ceiling = source.bitRate;
    else if (moreEfficient && source.codec == AV_CODEC_ID_H264)
        ceiling = source.bitRate * 7 / 10;
    // An H.264 source at 5,000,000 bit/s, capped for H.265, gives at most 3,500,000; other codec
    // pairings get no ceiling.
    return ceiling > 0 ? std::min(rate, ceiling) : rate;
}

int64_t ASEncoderPolicy::capAudioBitRate(int64_t rate, int codec, const SourceStream& source)
{
    // Only an output in the source's own codec is capped, and an unknown source rate leaves the
    // rate alone.
    if (rate <= 0 || source.bitRate <= 0 || codec != source.codec)
        return rate;
    return std::min(rate, source.bitRate);
}

int64_t ASEncoderPolicy::audioBitRate(const ASAudioDescription& preset, int quality, ASFormatID format,
                                      int64_t sourceBitRate)
{
    const ASCodecID codecID = preset.codecID();
    int64_t rate = preset.bitRate();
    // Without a preset rate the source's rate is taken. A rate below entry 1, including 0 for no
    // audio, becomes the middle entry, and the result is held to the last entry.
    if (rate == 0) {
        rate = sourceBitRate;
        MetaPtr meta = metaFor(codecID);
        const int count = meta->getMaxBitrateNum();
        if (count >= 2) {
            if (rate < bitRateEntry(*meta, 1))
                rate = bitRateEntry(*meta, static_cast<int>(count * 0.5));
            rate = std::min(rate, bitRateEntry(*meta, count - 1));
        }
    }
    // MP2 in AVI is fixed at 32000 bit/s and Vorbis in WebM gets 0; applyQuality passes that 0
    // through unchanged.
    if (format == ASFormatIDAVI && codecID == ASCodecIDMP2)
        rate = 32000;
    if (format == ASFormatIDWEBM && codecID == ASCodecIDVorbis)
        rate = 0;
    return applyQuality(rate, quality, codecID);
}

int ASEncoderPolicy::audioSampleRate(const AVCodec* codec, const ASAudioDescription& preset, int64_t sourceRate)
{
    if (preset.sampleRate() != 0)
        return preset.sampleRate();
    // The order is the preset's rate, then the rate ASLosslessAudio keeps for this encoder and
    // source, then the source's rate when the encoder lists it, then the codec's list.
    if (const int kept = ASLosslessAudio::keptSampleRate(codec, sourceRate))
        return kept;
    for (const int* rate = codec->supported_samplerates; sourceRate > 0 && rate && *rate; ++rate) {
        if (*rate == sourceRate)
            return static_cast<int>(sourceRate);
    }
    MetaPtr meta = metaFor(preset.codecID());
    const int count = meta->getMaxSamplerateNum();
    // A list of fewer than two entries gives entry 0.
    if (count < 2)
        return static_cast<int>(sampleRateEntry(*meta, 0));
    const int64_t largest = sampleRateEntry(*meta, count - 1);
    // The source's rate is capped at the largest entry, and a rate below entry 1, including 0,
    // takes the largest. With a 48000 top, 96000 gives 48000, and 8000 also gives 48000 when it is
    // below entry 1.
    const int64_t rate = std::min(sourceRate, largest);
    return static_cast<int>(rate < sampleRateEntry(*meta, 1) ? largest : rate);
}

int ASEncoderPolicy::containerSampleRate(ASFormatID format, int codec, int rate)
{
    if (format != ASFormatIDFLV || codec == AV_CODEC_ID_AAC || rate <= 0)
        return rate;
    // Upwards, so that no sound the source has is cut away.
    for (const int stored : { 11025, 22050, 44100 }) {
        // The first stored rate at or above the given one is taken: 16000 gives 22050 and 32000
        // gives 44100; anything above 44100 also gives 44100.
        if (rate <= stored)
            return stored;
    }
    return 44100;
}

uint64_t ASEncoderPolicy::audioLayout(const AVCodec* codec, const ASAudioDescription& preset, uint64_t sourceLayout,
                                      int sourceChannels)
{
    // The preset's layout comes first. Encoders with their own layout list go to
    // bestFitAudioLayout; otherwise the codec metadata's channel entries from index 1 onward are
    // searched.
    if (preset.channelLayout() != 0)
        return static_cast<uint64_t>(preset.channelLayout());
    if (codec->ch_layouts && codec->ch_layouts[0].nb_channels != 0)
        return bestFitAudioLayout(codec, sourceLayout, sourceChannels);

    MetaPtr meta = metaFor(preset.codecID());
    const int count = meta->getMaxChannelNum();
    int nearestCount = 0;
    int nearestDistance = 100;
    for (int i = 1; i < count; ++i) {
        const uint64_t listed = static_cast<uint64_t>(meta->getChannelWith(i)->layout());
        // An exact mask match returns at once. Otherwise the entry whose channel count is nearest
        // the source's wins, and the earlier one wins on ties because the test is strict.
        if (listed == sourceLayout && sourceLayout != 0)
            return listed;
        const int distance = std::abs(channelCount(listed) - sourceChannels);
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearestCount = channelCount(listed);
        }
    }
    // When no entry gave a count, the source's count (or stereo) is used, turned into FFmpeg's
    // default mask for that count.
    if (nearestCount == 0)
        nearestCount = sourceChannels > 0 ? sourceChannels : 2;
    return defaultLayout(nearestCount);
}

uint64_t ASEncoderPolicy::bestFitAudioLayout(const AVCodec* codec, uint64_t layout, int channels)
{
    const AVChannelLayout* best = nullptr;
    int bestDistance = 0;
    // The encoder's list ends with an entry of zero channels.
    for (const AVChannelLayout* listed = codec->ch_layouts; listed->nb_channels != 0; ++listed) {
        if (listed->order == AV_CHANNEL_ORDER_NATIVE && listed->u.mask == layout && layout != 0)
            return layout;
        const int distance = std::abs(listed->nb_channels - channels);
        if (!best || distance < bestDistance) {
            best = listed;
            bestDistance = distance;
        }
    }
    // A best layout without native order is replaced by the default mask for its channel count,
    // which may be 0.
    if (best->order == AV_CHANNEL_ORDER_NATIVE)
        return best->u.mask;
    return defaultLayout(best->nb_channels);
}
