/*
 * Works out the video and audio bit rates in two steps. First ASEncoderPolicy chooses a rate from
 * the preset's description and quality, plus the output size and frame rate. That rate then goes
 * through the policy's cap functions, along with the source stream's own codec, bit rate and pixel
 * rate. The output codec handed to the caps is the one the first encoder that can open here would
 * write.
 */
#include "ASBitRatePlan.h"

#include <vector>

#include "ASAudioDescription.h"
#include "ASEncoderChoice.h"
#include "ASFFmpegPointers.h"
#include "ASFormatDescription.h"
#include "ASVideoDescription.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// The FFmpeg codec the destination's first working encoder would write.
int outputCodec(ASCodecID codecID)
{
    // Falls back to the first listed encoder when none can open here, and to 0 when the codec has
    // no encoder at all.
    const std::vector<const AVCodec*> encoders = ASEncoderChoice::encoders(codecID);
    for (const AVCodec* encoder : encoders) {
        if (!ASEncoderChoice::cannotOpenHere(encoder))
            return encoder->id;
    }
    return encoders.empty() ? 0 : encoders.front()->id;
}

AVRational sourceFrameRate(const ASTranscodingSource* source)
{
    if (!source)
        return AVRational{ 0, 1 };
    // The source's rate numbers are narrowed to int to fit AVRational.
    return AVRational{ static_cast<int>(source->getVideoFrameRateNum()), static_cast<int>(source->getVideoFrameRateDen()) };
}

} // namespace

ASEncoderPolicy::SourceStream ASBitRatePlan::sourceStream(const ASTranscodingSource* source, ASMediaType type)
{
    ASEncoderPolicy::SourceStream stream;
    // Without a source or stream parameters the result stays all zero.
    const AVCodecParameters* parameters = source ? source->streamParameters(type, nullptr) : nullptr;
    if (!parameters)
        return stream;
    stream.codec = parameters->codec_id;
    stream.bitRate = parameters->bit_rate;
    const AVRational rate = sourceFrameRate(source);
    // The pixel rate is only set for video with a positive rate: 1920 x 1080 at 30/1 gives
    // 62,208,000 pixels per second.
    if (type == ASMediaTypeVideo && rate.num > 0 && rate.den > 0)
        stream.pixelsPerSecond = double(parameters->width) * parameters->height * av_q2d(rate);
    return stream;
}

int64_t ASBitRatePlan::video(const ASFormatDescription& preset, const ASTranscodingSource* source)
{
    const ASVideoDescription* presetVideo = preset.getVideoDes();
    ASReleased<ASVideoDescription> sourceVideo(source ? source->videoDescription() : nullptr);
    int width = 0;
    int height = 0;
    // Any missing description or a failed size computation yields 0 before any rate is chosen.
    if (!presetVideo || !sourceVideo || !ASEncoderPolicy::videoSize(*presetVideo, *sourceVideo, &width, &height))
        return 0;
    AVRational rate = ASEncoderPolicy::defaultFrameRate(presetVideo->codecID());
    // Frame rate precedence is the preset's time base inverted (1/25 gives 25 fps), then the
    // source rate if it is a picture rate, then the codec's default.
    if (presetVideo->timeBaseNum() > 0 && presetVideo->timeBaseDen() > 0)
        rate = AVRational{ presetVideo->timeBaseDen(), presetVideo->timeBaseNum() };
    else if (ASEncoderPolicy::isPictureRate(sourceFrameRate(source)))
        rate = sourceFrameRate(source);
    // source is non-null here, since sourceVideo could only come from it.
    const int64_t chosen = ASEncoderPolicy::videoBitRate(width, height, rate, *presetVideo, preset.getVideoQuality(),
                                                         source->inputFormatName());
    // The output pixel rate uses the chosen output size and rate, not the source's.
    return ASEncoderPolicy::capVideoBitRate(chosen, outputCodec(presetVideo->codecID()),
                                            double(width) * height * av_q2d(rate),
                                            sourceStream(source, ASMediaTypeVideo));
}

int64_t ASBitRatePlan::audio(const ASFormatDescription& preset, const ASTranscodingSource* source)
{
    const ASAudioDescription* presetAudio = preset.getAudioDes();
    if (!presetAudio)
        return 0;
    const int codec = outputCodec(presetAudio->codecID());
    // An MP2 output gets 0, leaving the rate to the encoder.
    if (codec == AV_CODEC_ID_MP2)
        return 0;
    ASReleased<ASAudioDescription> sourceAudio(source ? source->audioDescription() : nullptr);
    // A missing source audio description passes 0 as the source bit rate.
    const int64_t chosen = ASEncoderPolicy::audioBitRate(*presetAudio, preset.getAudioQuality(), preset.getFormatID(),
                                                         sourceAudio ? sourceAudio->bitRate() : 0);
    return ASEncoderPolicy::capAudioBitRate(chosen, codec, sourceStream(source, ASMediaTypeAudio));
}
