// The encoder parameter rules, one function at a time.

#include <gtest/gtest.h>

#include "ASAudioDescription.h"
#include "ASEncoderChoice.h"
#include "ASEncoderPolicy.h"
#include "ASVideoDescription.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace {

// Builds a video description with only codec, size and bit rate set. As the cases below expect, a
// zero size or rate leaves that choice to the source or the encoder.
ASVideoDescription videoPreset(ASCodecID codec, int width, int height, int bitRate = 0)
{
    ASVideoDescription preset;
    preset.setCodecID(codec);
    preset.setWidth(width);
    preset.setHeight(height);
    preset.setBitRate(bitRate);
    return preset;
}

// Builds the audio counterpart. A zero rate, sample rate or layout likewise leaves the choice to
// the source or the codec.
ASAudioDescription audioPreset(ASCodecID codec, int bitRate, int sampleRate = 0, int64_t layout = 0)
{
    ASAudioDescription preset;
    preset.setCodecID(codec);
    preset.setBitRate(bitRate);
    preset.setSampleRate(sampleRate);
    preset.setChannelLayout(layout);
    return preset;
}

TEST(ASEncoderPolicyTest, PictureSize)
{
    struct Case {
        const char* name;
        int presetWidth, presetHeight;
        int sourceWidth, sourceHeight, sarNum, sarDen;
        int width, height;
    };
    // In the display-width case the 16:15 sample aspect widens 720 to 720 × 16 / 15 = 768. Odd
    // sizes drop to the even number below, so 641 × 481 gives 640 × 480.
    const Case cases[] = {
        { "preset size wins", 640, 360, 1920, 1080, 0, 0, 640, 360 },
        { "preset size rounded to even", 321, 241, 1920, 1080, 0, 0, 320, 240 },
        { "source size", 0, 0, 640, 480, 0, 0, 640, 480 },
        { "source display width", 0, 0, 720, 576, 16, 15, 768, 576 },
        { "odd source rounded to even", 0, 0, 641, 481, 0, 0, 640, 480 },
        { "small portrait keeps its shape", 0, 0, 240, 320, 0, 0, 240, 320 },
        { "phone portrait", 0, 0, 1080, 1920, 0, 0, 1080, 1920 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASVideoDescription source = videoPreset(ASCodecIDH264, c.sourceWidth, c.sourceHeight);
        source.setSampleAspectRatioNum(c.sarNum);
        source.setSampleAspectRatioDen(c.sarDen);
        int width = 0;
        int height = 0;
        // videoSize succeeds in every case, and a preset width and height of 0 select the source's
        // size.
        ASSERT_TRUE(ASEncoderPolicy::videoSize(videoPreset(ASCodecIDH264, c.presetWidth, c.presetHeight), source, &width,
                                               &height));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST(ASEncoderPolicyTest, VideoBitRateFromThePreset)
{
    struct Case {
        const char* name;
        int presetRate;
        const char* inputFormat;
        int64_t expected;
    };
    // The rate is 1.3 times the preset's, so 1000000 gives 1300000. It is doubled to 2600000 for
    // the input format names dv and dvd, and a null name is treated like any other name.
    const Case cases[] = {
        { "a third more than asked", 1000000, "mov,mp4,m4a,3gp,3g2,mj2", 1300000 },
        { "DV sources twice that", 1000000, "dv", 2600000 },
        { "DVD sources too", 1000000, "dvd", 2600000 },
        { "no input name", 1000000, nullptr, 1300000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ASEncoderPolicy::videoBitRate(640, 480, { 25, 1 }, videoPreset(ASCodecIDH264, 640, 480, c.presetRate), 0,
                                                c.inputFormat),
                  c.expected);
    }
    // Lower quality levels never raise the rate.
    const ASVideoDescription preset = videoPreset(ASCodecIDH264, 640, 480, 4000000);
    // Quality levels 0, 1 and 2 on the same preset must give falling or equal rates that stay
    // above zero.
    const int64_t high = ASEncoderPolicy::videoBitRate(640, 480, { 25, 1 }, preset, 0, nullptr);
    const int64_t medium = ASEncoderPolicy::videoBitRate(640, 480, { 25, 1 }, preset, 1, nullptr);
    const int64_t low = ASEncoderPolicy::videoBitRate(640, 480, { 25, 1 }, preset, 2, nullptr);
    EXPECT_GE(high, medium);
    EXPECT_GE(medium, low);
    EXPECT_GT(low, 0);
}

TEST(ASEncoderPolicyTest, AudioBitRate)
{
    struct Case {
        const char* name;
        ASCodecID codec;
        int presetRate;
        ASFormatID format;
        int64_t expected;
    };
    // MP2 in AVI is set to 32000 whatever the preset asks, and a result of 0 leaves the rate to
    // the encoder.
    const Case cases[] = {
        { "the preset's rate", ASCodecIDAAC, 192000, ASFormatIDMP4, 192000 },
        { "MP2 in AVI is fixed", ASCodecIDMP2, 192000, ASFormatIDAVI, 32000 },
        { "Vorbis in WebM is the encoder's", ASCodecIDVorbis, 192000, ASFormatIDWEBM, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ASEncoderPolicy::audioBitRate(audioPreset(c.codec, c.presetRate), 0, c.format, 128000), c.expected);
    }
    // Without a preset rate the source's is kept inside the codec's range.
    const int64_t followed = ASEncoderPolicy::audioBitRate(audioPreset(ASCodecIDAAC, 0), 0, ASFormatIDMP4, 128000);
    EXPECT_EQ(followed, 128000);
}

// No needless bit rate: an output with no more pixels per second than its
// source spends no more than the source did on them.
TEST(ASEncoderPolicyTest, VideoBitRateHeldToTheSource)
{
    constexpr double kFullHd = 1920.0 * 1080 * 25;
    constexpr double kHd = 1280.0 * 720 * 25;
    struct Case {
        const char* name;
        int64_t rate;
        AVCodecID codec;
        double pixelsPerSecond;
        AVCodecID sourceCodec;
        int64_t sourceRate;
        double sourcePixelsPerSecond;
        int64_t expected;
    };
    // When the output has no more pixels per second than the source, the rate is the lower of the
    // preset's and the source's. The source's rate is first scaled by 0.7 for H.265 or VP9 from
    // H.264, so 5500000 × 0.7 = 3850000. Other codec pairs, a zero source rate or size, or a
    // larger output keep the preset's rate, and a preset rate of 0 stays 0.
    const Case cases[] = {
        { "smaller output, same codec", 9700000, AV_CODEC_ID_H264, kHd, AV_CODEC_ID_H264, 5500000, kFullHd, 5500000 },
        { "same size, same codec", 9700000, AV_CODEC_ID_H264, kFullHd, AV_CODEC_ID_H264, 5500000, kFullHd, 5500000 },
        { "larger output keeps the preset's", 9700000, AV_CODEC_ID_H264, kFullHd, AV_CODEC_ID_H264, 2000000, kHd,
          9700000 },
        { "a lower preset rate stays", 3250000, AV_CODEC_ID_H264, kHd, AV_CODEC_ID_H264, 8000000, kFullHd, 3250000 },
        { "H.265 from H.264 needs 0.7", 9700000, AV_CODEC_ID_HEVC, kFullHd, AV_CODEC_ID_H264, 5500000, kFullHd,
          3850000 },
        { "VP9 from H.264 needs 0.7", 9700000, AV_CODEC_ID_VP9, kHd, AV_CODEC_ID_H264, 5500000, kFullHd, 3850000 },
        { "H.265 from H.265", 9700000, AV_CODEC_ID_HEVC, kHd, AV_CODEC_ID_HEVC, 4000000, kFullHd, 4000000 },
        { "another codec keeps the preset's", 9700000, AV_CODEC_ID_MPEG4, kHd, AV_CODEC_ID_H264, 5500000, kFullHd,
          9700000 },
        { "H.264 from H.265 keeps the preset's", 9700000, AV_CODEC_ID_H264, kHd, AV_CODEC_ID_HEVC, 3000000, kFullHd,
          9700000 },
        { "unknown source rate keeps the preset's", 9700000, AV_CODEC_ID_H264, kHd, AV_CODEC_ID_H264, 0, kFullHd,
          9700000 },
        { "unknown source size keeps the preset's", 9700000, AV_CODEC_ID_H264, kHd, AV_CODEC_ID_H264, 5500000, 0,
          9700000 },
        { "the encoder's own choice stays", 0, AV_CODEC_ID_H264, kHd, AV_CODEC_ID_H264, 5500000, kFullHd, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The source is described only by its codec, bit rate and pixels per second.
        ASEncoderPolicy::SourceStream source;
        source.codec = c.sourceCodec;
        source.bitRate = c.sourceRate;
        source.pixelsPerSecond = c.sourcePixelsPerSecond;
        EXPECT_EQ(ASEncoderPolicy::capVideoBitRate(c.rate, c.codec, c.pixelsPerSecond, source), c.expected);
    }
}

TEST(ASEncoderPolicyTest, AudioBitRateHeldToTheSource)
{
    struct Case {
        const char* name;
        int64_t rate;
        AVCodecID codec;
        AVCodecID sourceCodec;
        int64_t sourceRate;
        int64_t expected;
    };
    // Audio is capped only when the codecs match: the same codec takes the lower of preset and
    // source, 128000 against 192000 here. A different codec or an unknown source rate keeps the
    // preset's rate.
    const Case cases[] = {
        { "same codec", 192000, AV_CODEC_ID_AAC, AV_CODEC_ID_AAC, 128000, 128000 },
        { "a lower preset rate stays", 96000, AV_CODEC_ID_AAC, AV_CODEC_ID_AAC, 128000, 96000 },
        { "another codec keeps the preset's", 192000, AV_CODEC_ID_AAC, AV_CODEC_ID_MP3, 128000, 192000 },
        { "unknown source rate keeps the preset's", 192000, AV_CODEC_ID_AAC, AV_CODEC_ID_AAC, 0, 192000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASEncoderPolicy::SourceStream source;
        source.codec = c.sourceCodec;
        source.bitRate = c.sourceRate;
        EXPECT_EQ(ASEncoderPolicy::capAudioBitRate(c.rate, c.codec, source), c.expected);
    }
}

TEST(ASEncoderPolicyTest, SampleRate)
{
    // The FFmpeg AAC encoder supplies the list of sample rates that the policy chooses from.
    const AVCodec* aac = avcodec_find_encoder_by_name("aac");
    ASSERT_NE(aac, nullptr);
    // A preset rate wins over the source's 48000, and without one the source's 44100 is kept.
    EXPECT_EQ(ASEncoderPolicy::audioSampleRate(aac, audioPreset(ASCodecIDAAC, 0, 22050), 48000), 22050);
    EXPECT_EQ(ASEncoderPolicy::audioSampleRate(aac, audioPreset(ASCodecIDAAC, 0), 44100), 44100);
    const int withoutSource = ASEncoderPolicy::audioSampleRate(aac, audioPreset(ASCodecIDAAC, 0), 0);
    EXPECT_GE(withoutSource, 44100) << "a source without audio gets the largest listed rate";

    // Lossless encoders keep any rate they can store, beyond the lists.
    const AVCodec* flac = avcodec_find_encoder_by_name("flac");
    ASSERT_NE(flac, nullptr);
    EXPECT_EQ(ASEncoderPolicy::audioSampleRate(flac, audioPreset(ASCodecIDFLAC, 0), 192000), 192000);
    EXPECT_EQ(ASEncoderPolicy::audioSampleRate(flac, audioPreset(ASCodecIDFLAC, 0, 48000), 192000), 48000)
        << "a rate the preset names still wins";
}

// Flash Video's audio header stores three rates only; AAC carries its own.
TEST(ASEncoderPolicyTest, ContainerSampleRate)
{
    struct Case {
        ASFormatID format;
        AVCodecID codec;
        int rate;
        int expected;
    };
    // In these cases MP3 in Flash Video moves each rate up to the first of 11025, 22050 or 44100
    // not below it, and anything above 44100 becomes 44100. So 16000 gives 22050 rather than the
    // nearer 11025. AAC in Flash Video, and MP3 in MP4 or Matroska, keep the rate as given.
    const Case cases[] = {
        { ASFormatIDFLV, AV_CODEC_ID_MP3, 8000, 11025 },   { ASFormatIDFLV, AV_CODEC_ID_MP3, 16000, 22050 },
        { ASFormatIDFLV, AV_CODEC_ID_MP3, 22050, 22050 },  { ASFormatIDFLV, AV_CODEC_ID_MP3, 32000, 44100 },
        { ASFormatIDFLV, AV_CODEC_ID_MP3, 48000, 44100 },  { ASFormatIDFLV, AV_CODEC_ID_AAC, 48000, 48000 },
        { ASFormatIDMP4, AV_CODEC_ID_MP3, 8000, 8000 },    { ASFormatIDMKV, AV_CODEC_ID_MP3, 48000, 48000 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ASEncoderPolicy::containerSampleRate(c.format, c.codec, c.rate), c.expected)
            << c.format << " " << avcodec_get_name(c.codec) << " " << c.rate;
}

TEST(ASEncoderPolicyTest, ChannelLayout)
{
    const AVCodec* mp3 = avcodec_find_encoder_by_name("libmp3lame");
    // Without libmp3lame in the linked FFmpeg, the test is skipped rather than failed.
    if (!mp3)
        GTEST_SKIP() << "no MP3 encoder in this FFmpeg";
    struct Case {
        const char* name;
        int64_t presetLayout;
        uint64_t sourceLayout;
        int sourceChannels;
        uint64_t expected;
    };
    // A preset layout overrides the source. With none, the source's mono is kept as the encoder
    // takes it, and 5.1's six channels fall to stereo, the closest channel count the encoder
    // accepts.
    const Case cases[] = {
        { "the preset's layout", AV_CH_LAYOUT_MONO, AV_CH_LAYOUT_STEREO, 2, AV_CH_LAYOUT_MONO },
        { "the source's when listed", 0, AV_CH_LAYOUT_MONO, 1, AV_CH_LAYOUT_MONO },
        { "nearest channel count", 0, AV_CH_LAYOUT_5POINT1, 6, AV_CH_LAYOUT_STEREO },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ASEncoderPolicy::audioLayout(mp3, audioPreset(ASCodecIDMP3, 0, 0, c.presetLayout), c.sourceLayout,
                                               c.sourceChannels),
                  c.expected);
    }
}

TEST(ASEncoderPolicyTest, MpegTwoGroupOfPicturesFollowsTheRate)
{
    const AVCodec* mpeg2 = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
    ASSERT_NE(mpeg2, nullptr);
    struct Case {
        AVRational rate;
        int gop;
    };
    // At 25 frames per second the group of pictures is 15 frames, at 30000/1001 it is 18, and at
    // 24000/1001 it is 15 again.
    for (const Case& c : { Case{ { 25, 1 }, 15 }, Case{ { 30000, 1001 }, 18 }, Case{ { 24000, 1001 }, 15 } }) {
        // Each case sets only the frame rate and bit rate on a fresh context. It then expects the
        // setup to fix the group size, make rc_max_rate equal to the 6000000 bit rate and allow 2
        // B-frames, and it frees the context before the next case.
        AVCodecContext* context = avcodec_alloc_context3(mpeg2);
        context->framerate = c.rate;
        context->bit_rate = 6000000;
        ASEncoderPolicy::videoSpecialSetup(context);
        EXPECT_EQ(context->gop_size, c.gop) << c.rate.num << "/" << c.rate.den;
        EXPECT_EQ(context->rc_max_rate, 6000000);
        EXPECT_EQ(context->max_b_frames, 2);
        avcodec_free_context(&context);
    }
}

TEST(ASEncoderChoiceTest, HardwareEncodersAreTriedFirst)
{
    // Names come in the order the encoders are tried: five for H.264, with the hardware one first
    // and libopenh264 last.
    const std::vector<const char*> names = ASEncoderChoice::codecNames(ASCodecIDH264);
    ASSERT_EQ(names.size(), 5u);
    EXPECT_STREQ(names.front(), "h264_nvenc");
    EXPECT_STREQ(names.back(), "libopenh264");
    // An empty name list does not mean no encoder, because encoders for MP2 is still non-empty.
    EXPECT_TRUE(ASEncoderChoice::codecNames(ASCodecIDMP2).empty());
    EXPECT_FALSE(ASEncoderChoice::encoders(ASCodecIDMP2).empty()) << "FFmpeg's own encoder stands in";
    EXPECT_EQ(ASEncoderChoice::displayName(ASCodecIDH265), "H.265");
}

} // namespace
