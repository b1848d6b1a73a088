/*
 * Picks a sample format and a sample rate that keep the source's sound unchanged, for the FLAC and
 * ALAC encoders only. chooseSampleFormat maps the source's integer depth to a 16-bit or a deeper
 * format and takes the first of the packed and planar variants that the encoder lists.
 * keptSampleRate passes the source's rate through when the encoder accepts it.
 */
#include "ASLosslessAudio.h"

#include "ASAudioDescription.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/samplefmt.h>
}

namespace {

// FLAC's format cannot describe faster rates.
constexpr int kFlacHighestRate = 655350;
// What the 32-bit formats carry in FFmpeg 5 and 6 for FLAC and ALAC.
constexpr int kDeepBits = 24;

// Walks the encoder's format list up to its AV_SAMPLE_FMT_NONE end; a codec with no list matches
// nothing.
bool listed(const AVCodec* codec, AVSampleFormat format)
{
    for (const AVSampleFormat* entry = codec->sample_fmts; entry && *entry != AV_SAMPLE_FMT_NONE; ++entry) {
        if (*entry == format)
            return true;
    }
    return false;
}

} // namespace

bool ASLosslessAudio::isLossless(const AVCodec* codec)
{
    return codec && (codec->id == AV_CODEC_ID_FLAC || codec->id == AV_CODEC_ID_ALAC);
}

bool ASLosslessAudio::chooseSampleFormat(const AVCodec* codec, const ASAudioDescription* source,
                                         AVCodecContext* context)
{
    if (!isLossless(codec) || !source)
        return false;
    // Planar formats are first folded to their packed form, so S16P and S16 are judged alike.
    const AVSampleFormat sourceFormat = av_get_packed_sample_fmt(static_cast<AVSampleFormat>(source->format()));
    int bits = 0;
    if (sourceFormat == AV_SAMPLE_FMT_U8 || sourceFormat == AV_SAMPLE_FMT_S16)
        bits = 16;
    else if (sourceFormat == AV_SAMPLE_FMT_S32 || sourceFormat == AV_SAMPLE_FMT_S64)
        bits = kDeepBits;
    else
        return false;
    const AVSampleFormat packed = bits == 16 ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_S32;
    // The packed format is tried before the planar one: a 24-bit source gets S32 if the encoder
    // lists it, else S32P.
    for (AVSampleFormat candidate : { packed, av_get_planar_sample_fmt(packed) }) {
        if (listed(codec, candidate)) {
            context->sample_fmt = candidate;
            context->bits_per_raw_sample = bits;
            return true;
        }
    }
    return false;
}

int ASLosslessAudio::keptSampleRate(const AVCodec* codec, int64_t sourceRate)
{
    // A rate that is not positive or does not fit an int gives 0: no rate is kept.
    if (!isLossless(codec) || sourceRate <= 0 || sourceRate > INT32_MAX)
        return 0;
    const int rate = static_cast<int>(sourceRate);
    if (codec->id == AV_CODEC_ID_FLAC && rate > kFlacHighestRate)
        return 0;
    // A codec without a rate list takes any rate, so 96000 Hz is kept as it is.
    if (!codec->supported_samplerates)
        return rate;
    for (const int* entry = codec->supported_samplerates; *entry; ++entry) {
        if (*entry == rate)
            return rate;
    }
    return 0;
}
