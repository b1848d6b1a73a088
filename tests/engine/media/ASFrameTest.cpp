/*
 * Tests ASVideoFrame and ASAudioFrame. In these cases a second is 1000000 ticks: 90000 at 1/90000
 * gives 1000000. Parameterised suites cover frame duration, audio duration and pts-to-ticks
 * conversion, including float rounding, a zero denominator and AV_NOPTS_VALUE. Single tests cover
 * empty frames, time base changes, the picture and description constructors, shallow and deep
 * copies, pixel conversion versus relabelling, the audio parameter constructor, silence per sample
 * format and the key frame flag. Heap frames are ended with release(); stack frames end with their
 * scope.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

#include "ASAudioDescription.h"
#include "ASAudioFrame.h"
#include "ASTimebase.h"
#include "ASVideoDescription.h"
#include "ASVideoFrame.h"
#include "QuenraTestNames.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

namespace {

// A new YUV 4:2:0 picture with every luma sample `luma`.
AVFrame* makePicture(int width, int height, int64_t pts, uint8_t luma = 100)
{
    // Chroma planes are set to 128 (neutral), with sizes rounded up so odd dimensions are still
    // covered.
    AVFrame* frame = av_frame_alloc();
    frame->width = width;
    frame->height = height;
    frame->format = AV_PIX_FMT_YUV420P;
    frame->pts = pts;
    // EXPECT rather than ASSERT because gtest's ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_GE(av_frame_get_buffer(frame, 0), 0);
    // Filled row by row because linesize can exceed width with padding.
    for (int y = 0; y < height; ++y)
        std::memset(frame->data[0] + y * frame->linesize[0], luma, static_cast<size_t>(width));
    for (int plane = 1; plane < 3; ++plane) {
        for (int y = 0; y < (height + 1) / 2; ++y)
            std::memset(frame->data[plane] + y * frame->linesize[plane], 128, static_cast<size_t>((width + 1) / 2));
    }
    return frame;
}

ASVideoFrame* makeVideoFrame(int64_t pts, AVRational timeBase)
{
    // timeBase is a parameter that ends with this call, so later time base checks rely on the
    // frame keeping its own copy.
    return new ASVideoFrame(makePicture(32, 16, pts), &timeBase);
}

// duration is one time base unit in ticks, truncated: 1/25 is 40000, 1001/30000 is 33366.67 giving
// 33366, and 1/90000 is 11.1 giving 11. A {0, 0} time base gives 0.
struct VideoDurationCase {
    AVRational timeBase;
    int64_t duration;
};

void PrintTo(const VideoDurationCase& c, std::ostream* os)
{
    *os << "time base " << c.timeBase.num << "/" << c.timeBase.den << ", " << c.duration << " ticks";
}

class VideoFrameDuration : public ::testing::TestWithParam<VideoDurationCase> {};

TEST_P(VideoFrameDuration, IsOneTimeBaseUnitInTicks)
{
    ASVideoFrame* frame = makeVideoFrame(0, GetParam().timeBase);
    EXPECT_EQ(frame->frameDuration(), GetParam().duration);
    frame->release();
}

INSTANTIATE_TEST_SUITE_P(TimeBases, VideoFrameDuration,
                         ::testing::Values(VideoDurationCase{{1, 25}, 40000}, VideoDurationCase{{1001, 30000}, 33366},
                                           VideoDurationCase{{1, 90000}, 11}, VideoDurationCase{{0, 0}, 0}),
                         [](const ::testing::TestParamInfo<VideoDurationCase>& info) {
                             const AVRational& tb = info.param.timeBase;
                             return "tb" + std::to_string(tb.num) + "_" + std::to_string(tb.den);
                         });

// duration is samples/rate in ticks, truncated: 1024/48000 is 21333.3 giving 21333, 1152/44100 is
// 26122.4 giving 26122, and 480/48000 is exactly 10000.
struct AudioDurationCase {
    int samples;
    int rate;
    int64_t duration;
};

void PrintTo(const AudioDurationCase& c, std::ostream* os)
{
    *os << c.samples << " samples at " << c.rate << " Hz, " << c.duration << " ticks";
}

class AudioFrameDuration : public ::testing::TestWithParam<AudioDurationCase> {};

TEST_P(AudioFrameDuration, IsSamplesOverRateInTicks)
{
    // Arguments are sample rate, sample format, samples, channels and pts, as the parameter
    // constructor test confirms.
    ASAudioFrame frame(GetParam().rate, AV_SAMPLE_FMT_S16, GetParam().samples, 2, 0);
    EXPECT_EQ(frame.frameDuration(), GetParam().duration);
}

INSTANTIATE_TEST_SUITE_P(Blocks, AudioFrameDuration,
                         ::testing::Values(AudioDurationCase{1024, 48000, 21333}, AudioDurationCase{1152, 44100, 26122},
                                           AudioDurationCase{480, 48000, 10000}),
                         [](const ::testing::TestParamInfo<AudioDurationCase>& info) {
                             return std::to_string(info.param.samples) + "at" + std::to_string(info.param.rate);
                         });

// ticks is pts × num / den seconds in ticks: 7 at 1/25 is 0.28 s, giving 280000, and -25 at 1/25
// gives -1000000.
struct PtsCase {
    int64_t pts;
    AVRational timeBase;
    int64_t ticks;
};

void PrintTo(const PtsCase& c, std::ostream* os)
{
    // AV_NOPTS_VALUE is the minimum int64, so it gets a word instead of a long negative number.
    if (c.pts == AV_NOPTS_VALUE)
        *os << "no pts";
    else
        *os << "pts " << c.pts;
    *os << " in " << c.timeBase.num << "/" << c.timeBase.den;
}

class FramePtsInTicks : public ::testing::TestWithParam<PtsCase> {};

TEST_P(FramePtsInTicks, FollowsSinglePrecisionArithmetic)
{
    ASVideoFrame* frame = makeVideoFrame(GetParam().pts, GetParam().timeBase);
    EXPECT_EQ(frame->getFramePts(), GetParam().ticks);
    EXPECT_EQ(frame->getAVFramePts(), GetParam().pts);
    frame->release();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FramePtsInTicks,
    ::testing::Values(PtsCase{90000, {1, 90000}, 1000000}, PtsCase{7, {1, 25}, 280000}, PtsCase{-25, {1, 25}, -1000000},
                      // 2^24 + 1 has no float of its own: the second is lost.
                      PtsCase{16777217, {1, 1}, 16777216000000},
                      // A zero denominator gives 0 instead of a division by zero.
                      PtsCase{90000, {1, 0}, 0},
                      // No timestamp stays "no timestamp" rather than overflowing.
                      PtsCase{AV_NOPTS_VALUE, {1, 90000}, AV_NOPTS_VALUE}),
    [](const ::testing::TestParamInfo<PtsCase>& info) {
        const PtsCase& c = info.param;
        return "pts" + quenratest::nameNumber(c.pts) + "_tb" + std::to_string(c.timeBase.num) + "_" +
               std::to_string(c.timeBase.den);
    });

TEST(ASFrame, EmptyFrameReportsZeroAndIgnoresPts)
{
    // A default frame has no AVFrame, so setting pts has nothing to write to and every query
    // answers 0 or false.
    ASVideoFrame frame;
    frame.setFramePts(1234);
    EXPECT_EQ(frame.frame(), nullptr);
    EXPECT_EQ(frame.getFramePts(), 0);
    EXPECT_EQ(frame.getAVFramePts(), 0);
    EXPECT_EQ(frame.frameDuration(), 0);
    EXPECT_FALSE(frame.isKeyFrame());
}

TEST(ASFrame, SetTimeBaseChangesTicks)
{
    ASVideoFrame* frame = makeVideoFrame(50, {1, 25});
    // 50 at 1/25 is 2 s, giving 2000000; changing the time base to 1/50 halves the ticks without
    // touching the AVFrame's pts. The description and timeBase() follow the change too.
    EXPECT_EQ(frame->getFramePts(), 2000000);
    frame->setTimeBase(1, 50);
    EXPECT_EQ(frame->getFramePts(), 1000000);
    EXPECT_EQ(frame->getVideoDes()->timeBaseDen(), 50);
    ASSERT_NE(frame->timeBase(), nullptr);
    EXPECT_EQ(frame->timeBase()->den, 50);
    frame->release();
}

TEST(ASVideoFrame, DescriptionComesFromThePicture)
{
    AVFrame* picture = makePicture(48, 32, 3);
    picture->sample_aspect_ratio = AVRational{4, 3};
    const AVRational timeBase{1, 30};
    // This constructor wraps the given AVFrame itself rather than a copy, and reads width, height,
    // format and aspect from it.
    ASVideoFrame frame(picture, &timeBase);
    const ASVideoDescription* des = frame.getVideoDes();
    EXPECT_EQ(des->getWidth(), 48);
    EXPECT_EQ(des->getHeight(), 32);
    EXPECT_EQ(des->format(), AV_PIX_FMT_YUV420P);
    EXPECT_EQ(des->sampleAspectRatioNum(), 4);
    EXPECT_EQ(des->timeBaseDen(), 30);
    EXPECT_EQ(frame.frame(), picture);
}

TEST(ASVideoFrame, TimestampConstructorClonesAndKeepsCallersFrame)
{
    AVFrame* picture = makePicture(32, 16, 5);
    const AVRational timeBase{1, 25};
    {
        // The timestamp constructor wraps a clone that shares the pixel buffer but carries pts 9.
        // The caller's frame keeps pts 5 and is still the caller's to free.
        ASVideoFrame frame(picture, 9, &timeBase);
        EXPECT_NE(frame.frame(), picture);
        EXPECT_EQ(frame.frame()->data[0], picture->data[0]);
        EXPECT_EQ(frame.getAVFramePts(), 9);
    }
    EXPECT_EQ(picture->pts, 5);
    av_frame_free(&picture);
}

TEST(ASVideoFrame, CopySharesPictureAndOwnsDescription)
{
    ASVideoFrame* original = makeVideoFrame(4, {1, 25});
    // The copy shares the pixel buffer but has its own description. The shared data stays readable
    // after the original is released, and 4 at 1/25 gives 160000 ticks.
    ASVideoFrame copy(*original);
    EXPECT_EQ(copy.frame()->data[0], original->frame()->data[0]);
    EXPECT_NE(copy.getVideoDes(), original->getVideoDes());
    original->release();
    // The copy's picture and description outlive the original.
    EXPECT_EQ(copy.frame()->data[0][0], 100);
    EXPECT_EQ(copy.getVideoDes()->getWidth(), 32);
    EXPECT_EQ(copy.getFramePts(), 160000);
}

TEST(ASVideoFrame, DeepCopyOwnsItsPixels)
{
    ASVideoFrame* original = makeVideoFrame(4, {1, 25});
    original->frame()->sample_aspect_ratio = AVRational{16, 15};
    // deepCopy gets a separate buffer yet keeps the pixels, the pts and the aspect ratio, so
    // writing to the copy leaves the original at 100.
    ASVideoFrame* copy = original->deepCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->frame()->data[0], original->frame()->data[0]);
    EXPECT_EQ(copy->frame()->data[0][0], 100);
    EXPECT_EQ(copy->getAVFramePts(), 4);
    EXPECT_EQ(copy->getFramePts(), 160000);
    EXPECT_EQ(copy->getVideoDes()->sampleAspectRatioNum(), 16);
    copy->frame()->data[0][0] = 7;
    EXPECT_EQ(original->frame()->data[0][0], 100);
    copy->release();
    original->release();
}

TEST(ASVideoFrame, DescriptionConstructorAllocatesAlignedPicture)
{
    ASVideoDescription des;
    des.setWidth(100);
    des.setHeight(60);
    des.setFormat(AV_PIX_FMT_RGBA);
    des.setSampleAspectRatioNum(8);
    des.setSampleAspectRatioDen(9);
    // Allocates a picture to the description's size and format with rows aligned to 32 bytes, and
    // keeps its own copy of the description.
    ASVideoFrame frame(&des);
    ASSERT_NE(frame.frame(), nullptr);
    ASSERT_NE(frame.frame()->data[0], nullptr);
    EXPECT_EQ(frame.frame()->width, 100);
    EXPECT_EQ(frame.frame()->height, 60);
    EXPECT_EQ(frame.frame()->format, AV_PIX_FMT_RGBA);
    EXPECT_EQ(frame.frame()->sample_aspect_ratio.num, 8);
    EXPECT_EQ(frame.frame()->linesize[0] % 32, 0);
    EXPECT_NE(frame.getVideoDes(), &des);
}

TEST(ASVideoFrame, ConvertToFormatConvertsPixelsAndDescription)
{
    ASVideoFrame* frame = makeVideoFrame(6, {1, 25});
    frame->frame()->sample_aspect_ratio = AVRational{4, 3};
    // Conversion keeps pts and aspect ratio and updates the description's format to match.
    frame->convertToFormat(AV_PIX_FMT_RGBA);
    EXPECT_EQ(frame->frame()->format, AV_PIX_FMT_RGBA);
    EXPECT_EQ(frame->getVideoDes()->format(), AV_PIX_FMT_RGBA);
    EXPECT_EQ(frame->getAVFramePts(), 6);
    EXPECT_EQ(frame->frame()->sample_aspect_ratio.num, 4);
    // Luma 100 with neutral chroma is a grey of about 98 in full range.
    const uint8_t* pixel = frame->frame()->data[0];
    EXPECT_NEAR(pixel[0], 98, 4);
    // Grey means equal red and green; byte 3 is alpha, fully opaque.
    EXPECT_EQ(pixel[0], pixel[1]);
    EXPECT_EQ(pixel[3], 255);
    frame->release();
}

TEST(ASVideoFrame, SetFormatRelabelsWithoutConverting)
{
    ASVideoFrame* frame = makeVideoFrame(0, {1, 25});
    uint8_t* before = frame->frame()->data[0];
    // setFormat only changes the label: the buffer pointer is unchanged, so no pixel is rewritten.
    frame->setFormat(AV_PIX_FMT_YUVJ420P);
    EXPECT_EQ(frame->frame()->format, AV_PIX_FMT_YUVJ420P);
    EXPECT_EQ(frame->getVideoDes()->format(), AV_PIX_FMT_YUVJ420P);
    EXPECT_EQ(frame->frame()->data[0], before);
    frame->release();
}

TEST(ASAudioFrame, ParameterConstructorDescribesDefaultLayout)
{
    ASAudioFrame frame(44100, AV_SAMPLE_FMT_FLTP, 256, 6, 77);
    ASSERT_NE(frame.frame(), nullptr);
    EXPECT_EQ(frame.frame()->ch_layout.nb_channels, 6);
    EXPECT_EQ(frame.getAVFramePts(), 77);
    const ASAudioDescription* des = frame.getAudioDes();
    EXPECT_EQ(des->sampleRate(), 44100);
    EXPECT_EQ(des->channel(), 6);
    // Zeroed before av_channel_layout_default so the expected mask is built from a clean layout.
    AVChannelLayout expected = {};
    av_channel_layout_default(&expected, 6);
    EXPECT_EQ(static_cast<uint64_t>(des->channelLayout()), expected.u.mask);
    EXPECT_EQ(des->numOfSample(), 256);
    EXPECT_EQ(des->format(), AV_SAMPLE_FMT_FLTP);
}

TEST(ASAudioFrame, DoSilenceWritesEachFormatsSilence)
{
    struct Case {
        AVSampleFormat format;
        uint8_t silentByte;
    };
    // Silence is 0 for signed and float formats and 0x80 for unsigned 8-bit, its midpoint.
    for (const Case& c : {Case{AV_SAMPLE_FMT_S16, 0}, Case{AV_SAMPLE_FMT_U8, 0x80}, Case{AV_SAMPLE_FMT_FLTP, 0}}) {
        ASAudioFrame frame(48000, c.format, 64, 2, 0);
        const int planes = av_sample_fmt_is_planar(c.format) ? 2 : 1;
        // Packed formats hold both channels in one plane, so S16 is 64 × 2 × 2 = 256 bytes; FLTP
        // has one plane per channel, each 64 × 4 = 256 bytes.
        const int planeBytes = 64 * av_get_bytes_per_sample(c.format) * (planes == 1 ? 2 : 1);
        for (int p = 0; p < planes; ++p)
            std::memset(frame.frame()->extended_data[p], 0x55, static_cast<size_t>(planeBytes));
        frame.doSilence();
        for (int p = 0; p < planes; ++p) {
            for (int i = 0; i < planeBytes; ++i)
                ASSERT_EQ(frame.frame()->extended_data[p][i], c.silentByte) << av_get_sample_fmt_name(c.format);
        }
    }
}

TEST(ASAudioFrame, CopySharesSamples)
{
    ASAudioFrame* original = new ASAudioFrame(48000, AV_SAMPLE_FMT_S16, 32, 2, 3);
    // pts 3 at 1/48000 is 62.5 ticks, truncated to 62 in the copy.
    original->setTimeBase(1, 48000);
    ASAudioFrame copy(*original);
    EXPECT_EQ(copy.frame()->data[0], original->frame()->data[0]);
    original->release();
    EXPECT_EQ(copy.getAudioDes()->sampleRate(), 48000);
    EXPECT_EQ(copy.getFramePts(), 62);
}

TEST(ASFrame, KeyFrameFlag)
{
    ASVideoFrame* frame = makeVideoFrame(0, {1, 25});
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(58, 7, 100)
    frame->frame()->flags |= AV_FRAME_FLAG_KEY;
#else
    frame->frame()->key_frame = 1;
#endif
    EXPECT_TRUE(frame->isKeyFrame());
    frame->release();
}

} // namespace
