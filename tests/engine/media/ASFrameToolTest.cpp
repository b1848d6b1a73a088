/*
 * Tests the Qt conversion tools. ASVideoFrameToolQT turns YUV frames into RGBA8888 QImages
 * stretched to the display aspect ratio, and QImages back into YUV420P frames. ASAudioFrameToolQT
 * turns audio frames into raw packet bytes in an output format, which is 16-bit stereo at 44100 Hz
 * when built with null. It can also resample, copy planar data plane after plane, and take a
 * per-call target and gain. Each buffer from convertFrameToPacketBytes goes back through
 * freePacketBytes.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

#include "ASAudioDescription.h"
#include "ASAudioFrame.h"
#include "ASAudioFrameToolQT.h"
#include "ASVideoDescription.h"
#include "ASVideoFrame.h"
#include "ASVideoFrameToolQT.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

namespace {

// A YUV 4:2:0 picture of one colour given in limited-range YUV.
ASVideoFrame* makeSolidFrame(int width, int height, uint8_t y, uint8_t u, uint8_t v, AVRational aspect)
{
    // The time base is fixed at 1/25; only the picture's contents and aspect ratio vary.
    AVFrame* picture = av_frame_alloc();
    picture->width = width;
    picture->height = height;
    picture->format = AV_PIX_FMT_YUV420P;
    picture->sample_aspect_ratio = aspect;
    EXPECT_GE(av_frame_get_buffer(picture, 0), 0);
    const uint8_t values[3] = {y, u, v};
    for (int plane = 0; plane < 3; ++plane) {
        // Chroma planes are half size in each direction, rounded up for odd dimensions.
        const int rows = plane == 0 ? height : (height + 1) / 2;
        const int columns = plane == 0 ? width : (width + 1) / 2;
        for (int row = 0; row < rows; ++row)
            std::memset(picture->data[plane] + row * picture->linesize[plane], values[plane],
                        static_cast<size_t>(columns));
    }
    const AVRational timeBase{1, 25};
    return new ASVideoFrame(picture, &timeBase);
}

// The width is stretched by the sample aspect ratio while the height stays: 720 × 16/15 is 768 and
// 720 × 64/45 is 1024. A 0/1 ratio is treated as square.
struct BitmapSizeCase {
    AVRational aspect;
    int width;
    int height;
};

void PrintTo(const BitmapSizeCase& c, std::ostream* os)
{
    *os << "aspect " << c.aspect.num << ":" << c.aspect.den << ", " << c.width << "x" << c.height;
}

class FrameToBitmapSize : public ::testing::TestWithParam<BitmapSizeCase> {};

TEST_P(FrameToBitmapSize, StretchesToDisplayAspect)
{
    ASVideoFrame* frame = makeSolidFrame(720, 576, 81, 90, 240, GetParam().aspect);
    ASVideoFrameToolQT* tool = new ASVideoFrameToolQT();
    const QImage image = tool->convertFrameToBitmap(frame);
    EXPECT_EQ(image.width(), GetParam().width);
    EXPECT_EQ(image.height(), GetParam().height);
    // getPicWidth and getPicHeight report the size of the last conversion.
    EXPECT_EQ(tool->getPicWidth(), GetParam().width);
    EXPECT_EQ(tool->getPicHeight(), GetParam().height);
    tool->release();
    frame->release();
}

INSTANTIATE_TEST_SUITE_P(Aspects, FrameToBitmapSize,
                         ::testing::Values(BitmapSizeCase{{16, 15}, 768, 576}, BitmapSizeCase{{1, 1}, 720, 576},
                                           BitmapSizeCase{{0, 1}, 720, 576}, BitmapSizeCase{{64, 45}, 1024, 576}),
                         [](const ::testing::TestParamInfo<BitmapSizeCase>& info) {
                             const AVRational& aspect = info.param.aspect;
                             return "aspect" + std::to_string(aspect.num) + "_" + std::to_string(aspect.den);
                         });

TEST(ASVideoFrameToolQT, FrameColoursSurviveConversion)
{
    struct Case {
        uint8_t y, u, v;
        QColor expected;
    };
    ASVideoFrameToolQT tool;
    // BT.601 limited-range red, green and blue.
    for (const Case& c : {Case{81, 90, 240, QColor(255, 0, 0)}, Case{145, 54, 34, QColor(0, 255, 0)},
                          Case{41, 240, 110, QColor(0, 0, 255)}}) {
        ASVideoFrame* frame = makeSolidFrame(64, 48, c.y, c.u, c.v, {1, 1});
        const QImage image = tool.convertFrameToBitmap(frame);
        frame->release();
        // The output is RGBA8888 whatever the input, and the tolerance of 6 allows for YUV-to-RGB
        // rounding.
        ASSERT_EQ(image.format(), QImage::Format_RGBA8888);
        const QColor pixel = image.pixelColor(20, 20);
        EXPECT_NEAR(pixel.red(), c.expected.red(), 6);
        EXPECT_NEAR(pixel.green(), c.expected.green(), 6);
        EXPECT_NEAR(pixel.blue(), c.expected.blue(), 6);
        EXPECT_EQ(pixel.alpha(), 255);
    }
}

TEST(ASVideoFrameToolQT, EmptyFrameGivesNullImage)
{
    ASVideoFrameToolQT tool;
    ASVideoFrame empty;
    // A null pointer and a frame without an AVFrame both give a null image, and a null image gives
    // no frame.
    EXPECT_TRUE(tool.convertFrameToBitmap(&empty).isNull());
    EXPECT_TRUE(tool.convertFrameToBitmap(nullptr).isNull());
    EXPECT_EQ(tool.convertImageToFrame(QImage()), nullptr);
}

class ImageRoundTrip : public ::testing::TestWithParam<QImage::Format> {};

// Left half blue, right half green; the frame comes back with the same
// colours wherever 4:2:0 chroma does not straddle the border.
TEST_P(ImageRoundTrip, KeepsSizeAndColours)
{
    QImage image(64, 48, QImage::Format_ARGB32);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x)
            image.setPixelColor(x, y, x < 32 ? QColor(0, 0, 255) : QColor(0, 255, 0));
    }
    // Drawn in ARGB32 and then converted, so each format under test starts from the same picture;
    // RGB16's 5 and 6 bit channels fit within the tolerance of 8.
    image = image.convertToFormat(GetParam());

    ASVideoFrameToolQT tool;
    ASVideoFrame* frame = tool.convertImageToFrame(image);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->frame()->format, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(frame->frame()->width, 64);
    EXPECT_EQ(frame->frame()->height, 48);
    // A frame made from an image has no time base.
    EXPECT_EQ(frame->timeBase(), nullptr);

    const QImage back = tool.convertFrameToBitmap(frame);
    frame->release();
    ASSERT_EQ(back.size(), image.size());
    // Columns 8 and 56 are well away from the border at 32, where shared chroma blends the two
    // colours.
    const QColor left = back.pixelColor(8, 24);
    const QColor right = back.pixelColor(56, 24);
    EXPECT_NEAR(left.blue(), 255, 8);
    EXPECT_NEAR(left.green(), 0, 8);
    EXPECT_NEAR(right.green(), 255, 8);
    EXPECT_NEAR(right.blue(), 0, 8);
}

INSTANTIATE_TEST_SUITE_P(Formats, ImageRoundTrip,
                         ::testing::Values(QImage::Format_ARGB32, QImage::Format_RGB32, QImage::Format_RGB888,
                                           QImage::Format_RGBA8888, QImage::Format_RGB16),
                         [](const ::testing::TestParamInfo<QImage::Format>& info) -> std::string {
                             switch (info.param) {
                             case QImage::Format_ARGB32: return "ARGB32";
                             case QImage::Format_RGB32: return "RGB32";
                             case QImage::Format_RGB888: return "RGB888";
                             case QImage::Format_RGBA8888: return "RGBA8888";
                             case QImage::Format_RGB16: return "RGB16";
                             default: return "format" + std::to_string(static_cast<int>(info.param));
                             }
                         });

// --- audio

// An interleaved signed 16-bit stereo frame whose samples count up.
ASAudioFrame* makeS16Frame(int rate, int samples)
{
    ASAudioFrame* frame = new ASAudioFrame(rate, AV_SAMPLE_FMT_S16, samples, 2, 0);
    auto* data = reinterpret_cast<int16_t*>(frame->frame()->data[0]);
    for (int i = 0; i < samples * 2; ++i)
        data[i] = static_cast<int16_t>(i * 3 - 1000);
    return frame;
}

// Planar float stereo at a constant level.
ASAudioFrame* makeFloatFrame(int rate, int samples, float left, float right)
{
    ASAudioFrame* frame = new ASAudioFrame(rate, AV_SAMPLE_FMT_FLTP, samples, 2, 0);
    for (int i = 0; i < samples; ++i) {
        reinterpret_cast<float*>(frame->frame()->extended_data[0])[i] = left;
        reinterpret_cast<float*>(frame->frame()->extended_data[1])[i] = right;
    }
    return frame;
}

TEST(ASAudioFrameToolQT, NullDescriptionMeans16BitStereo44100)
{
    ASAudioFrameToolQT tool(nullptr);
    const ASAudioDescription* out = tool.GetOutAudioFormat();
    EXPECT_EQ(out->format(), AV_SAMPLE_FMT_S16);
    EXPECT_EQ(out->sampleRate(), 44100);
    EXPECT_EQ(out->channel(), 2);
    EXPECT_EQ(out->channelLayout(), int64_t(AV_CH_LAYOUT_STEREO));
    // 4 bytes is one 16-bit sample for each of the 2 channels.
    EXPECT_EQ(out->bytesPerSample(), 4);
}

TEST(ASAudioFrameToolQT, SameFormatReturnsTheSamplesAsTheyAre)
{
    ASAudioFrameToolQT tool(nullptr);
    ASAudioFrame* frame = makeS16Frame(44100, 1024);
    // Starts at -1 so a size that was never written cannot pass.
    long size = -1;
    // Arguments after the frame are the size out-parameter, the gain in dB, and a target
    // description, where null means the tool's own output format.
    void* bytes = tool.convertFrameToPacketBytes(frame, &size, 0, nullptr);
    ASSERT_NE(bytes, nullptr);
    // 1024 samples × 2 channels × 2 bytes, unchanged because input and output formats match.
    ASSERT_EQ(size, 1024 * 2 * 2);
    EXPECT_EQ(std::memcmp(bytes, frame->frame()->data[0], static_cast<size_t>(size)), 0);
    tool.freePacketBytes(bytes);
    frame->release();
}

TEST(ASAudioFrameToolQT, PlanarTargetCopiesEveryPlane)
{
    ASAudioDescription planar;
    planar.setFormat(AV_SAMPLE_FMT_FLTP);
    planar.setSampleRate(48000);
    planar.setChannel(2);
    ASAudioFrameToolQT tool(&planar);
    ASAudioFrame* frame = makeFloatFrame(48000, 256, 0.25f, -0.5f);
    long size = 0;
    void* bytes = tool.convertFrameToPacketBytes(frame, &size, 0, nullptr);
    // The planes are laid end to end: 256 left floats, then 256 right floats.
    ASSERT_EQ(size, 256 * 4 * 2);
    const auto* samples = static_cast<const float*>(bytes);
    EXPECT_FLOAT_EQ(samples[0], 0.25f);
    EXPECT_FLOAT_EQ(samples[255], 0.25f);
    EXPECT_FLOAT_EQ(samples[256], -0.5f);
    EXPECT_FLOAT_EQ(samples[511], -0.5f);
    tool.freePacketBytes(bytes);
    frame->release();
}

TEST(ASAudioFrameToolQT, ResamplesToTheOutputFormat)
{
    ASAudioFrameToolQT tool(nullptr);
    long total = 0;
    int16_t middle[2] = {0, 0};
    // Several frames so the resampler's start-up delay is behind us.
    for (int block = 0; block < 4; ++block) {
        ASAudioFrame* frame = makeFloatFrame(48000, 1024, 0.5f, -0.25f);
        // Consecutive pts make the four blocks one continuous stream for the resampler.
        frame->setFramePts(block * 1024);
        long size = 0;
        void* bytes = tool.convertFrameToPacketBytes(frame, &size, 0, nullptr);
        EXPECT_EQ(size % 4, 0);
        if (bytes && size >= 8) {
            const auto* samples = static_cast<const int16_t*>(bytes);
            // size / 4 is the count of stereo samples; the middle one is read, away from the edges
            // of the block, where 0.5 should give about 16384 and -0.25 about -8192.
            const long frames = size / 4;
            middle[0] = samples[(frames / 2) * 2];
            middle[1] = samples[(frames / 2) * 2 + 1];
        }
        // The caller's frame keeps its samples.
        ASSERT_NE(frame->frame()->extended_data[0], nullptr);
        EXPECT_FLOAT_EQ(reinterpret_cast<float*>(frame->frame()->extended_data[0])[10], 0.5f);
        tool.freePacketBytes(bytes);
        frame->release();
        total += size;
    }
    // 4096 samples at 48 kHz are about 3763 at 44.1 kHz, less what the
    // resampler still holds.
    EXPECT_GT(total, 3600 * 4);
    EXPECT_LE(total, 3764 * 4);
    EXPECT_NEAR(middle[0], 16384, 200);
    EXPECT_NEAR(middle[1], -8192, 200);
}

TEST(ASAudioFrameToolQT, ExplicitTargetAndGainOption)
{
    // Built with the default output, but the explicit mono target passed per call is what sets the
    // output size.
    ASAudioFrameToolQT tool(nullptr);
    ASAudioDescription mono;
    mono.setFormat(AV_SAMPLE_FMT_S16);
    mono.setSampleRate(44100);
    mono.setChannel(1);
    ASAudioFrame* frame = makeFloatFrame(44100, 512, 0.25f, 0.25f);
    long size = 0;
    // +6 dB doubles the level.
    void* bytes = tool.convertFrameToPacketBytes(frame, &size, 6, &mono);
    ASSERT_EQ(size, 512 * 2);
    EXPECT_NEAR(static_cast<const int16_t*>(bytes)[100], 16345, 300);
    tool.freePacketBytes(bytes);
    frame->release();
}

} // namespace
