/*
 * Tests drawing palette-bitmap subtitles onto video pictures with
 * ASSubtitleFrame::blendToVideoFrame. Helpers build a subtitle shown from 1 s to 3 s and add
 * filled rectangles through libavcodec's AVSubtitle structures. Other helpers make a black picture
 * in any pixel format and read a pixel back by converting it to RGBA. Blending must return a new
 * frame in the input's format and timestamp and leave the input untouched. It returns null outside
 * the display interval, with no rectangles, or for a format it cannot blend.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "ASSubtitleFrame.h"
#include "ASVideoFrame.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
}

namespace {

// Picture size shared by every frame; the clipping test places rectangles relative to it.
constexpr int kWidth = 64;
constexpr int kHeight = 32;

// Adds a w x h palette rectangle at (x, y) whose every pixel uses colour 1
// (`argb`); colour 0 is transparent.
void addRect(ASSubtitleFrame& subtitle, int x, int y, int w, int h, uint32_t argb)
{
    AVSubtitle* sub = subtitle.subtitle();
    // Zeroed allocation so fields not set here, such as text and ass, stay null.
    auto* rect = static_cast<AVSubtitleRect*>(av_mallocz(sizeof(AVSubtitleRect)));
    rect->type = SUBTITLE_BITMAP;
    rect->x = x;
    rect->y = y;
    rect->w = w;
    rect->h = h;
    rect->nb_colors = 2;
    // One byte per pixel, each an index into the palette held in data[1].
    rect->linesize[0] = w;
    rect->data[0] = static_cast<uint8_t*>(av_malloc(static_cast<size_t>(w * h)));
    std::memset(rect->data[0], 1, static_cast<size_t>(w * h));
    // The palette is zero-filled, so entry 0 is fully transparent and only entry 1 is set.
    rect->data[1] = static_cast<uint8_t*>(av_mallocz(AVPALETTE_SIZE));
    reinterpret_cast<uint32_t*>(rect->data[1])[1] = argb;

    // A new array one slot longer receives the old pointers, and the old array is freed while the
    // rectangles themselves are kept. On the first call rects is null and av_free does nothing.
    auto** rects = static_cast<AVSubtitleRect**>(av_malloc_array(sub->num_rects + 1, sizeof(AVSubtitleRect*)));
    for (unsigned i = 0; i < sub->num_rects; ++i)
        rects[i] = sub->rects[i];
    rects[sub->num_rects] = rect;
    av_free(sub->rects);
    sub->rects = rects;
    ++sub->num_rects;
}

// Shown from 1 s to 3 s.
ASSubtitleFrame* makeSubtitle()
{
    auto* subtitle = new ASSubtitleFrame();
    // pts is in microseconds and display times are milliseconds after it: 1,000,000 plus 0 ms
    // gives 1 s, plus 2000 ms gives 3 s.
    subtitle->subtitle()->pts = 1000000;
    subtitle->subtitle()->start_display_time = 0;
    subtitle->subtitle()->end_display_time = 2000;
    return subtitle;
}

// A black picture in `format` at `ms` milliseconds (time base 1/1000).
ASVideoFrame* makeBlackFrame(AVPixelFormat format, int64_t ms)
{
    // Opaque black RGBA is drawn first and then converted, so every format starts from the same
    // colour.
    AVFrame* rgba = av_frame_alloc();
    rgba->width = kWidth;
    rgba->height = kHeight;
    rgba->format = AV_PIX_FMT_RGBA;
    EXPECT_GE(av_frame_get_buffer(rgba, 0), 0);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = rgba->data[0] + y * rgba->linesize[0];
        for (int x = 0; x < kWidth; ++x) {
            row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = 0;
            row[x * 4 + 3] = 255;
        }
    }
    // Conversion returns a new frame, so the RGBA source is freed unless it is itself the result.
    AVFrame* picture = format == AV_PIX_FMT_RGBA ? rgba : ASVideoFrame::convertAVFrame(rgba, format);
    if (picture != rgba)
        av_frame_free(&rgba);
    picture->pts = ms;
    const AVRational timeBase{1, 1000};
    // Time base 1/1000 makes pts count milliseconds, matching the ms argument.
    return new ASVideoFrame(picture, &timeBase);
}

struct Rgb {
    int r, g, b;
};

Rgb pixelAt(const ASVideoFrame* frame, int x, int y)
{
    // Converting to RGBA lets one read path serve every format; the converted frame is freed once
    // three channels are copied.
    AVFrame* rgba = ASVideoFrame::convertAVFrame(frame->frame(), AV_PIX_FMT_RGBA);
    const uint8_t* p = rgba->data[0] + y * rgba->linesize[0] + x * 4;
    const Rgb rgb{p[0], p[1], p[2]};
    av_frame_free(&rgba);
    return rgb;
}

class BlendFormat : public ::testing::TestWithParam<AVPixelFormat> {};

// A red rectangle lands red (not blue: the channel order is right) inside
// its area and nowhere else; the source picture is untouched.
TEST_P(BlendFormat, DrawsRectangleOnACopy)
{
    ASSubtitleFrame* subtitle = makeSubtitle();
    // 16x8 opaque red at (16, 8) covers x 16..31 and y 8..15, so (22, 10) is inside and (40, 20)
    // is outside.
    addRect(*subtitle, 16, 8, 16, 8, 0xFFFF0000);
    ASVideoFrame* frame = makeBlackFrame(GetParam(), 1500);

    ASVideoFrame* blended = subtitle->blendToVideoFrame(frame);
    ASSERT_NE(blended, nullptr) << av_get_pix_fmt_name(GetParam());
    EXPECT_NE(blended, frame);
    EXPECT_EQ(blended->frame()->format, GetParam());
    EXPECT_EQ(blended->getAVFramePts(), 1500);

    const Rgb inside = pixelAt(blended, 22, 10);
    // Loose bounds allow for YUV rounding and chroma subsampling.
    EXPECT_GT(inside.r, 200) << av_get_pix_fmt_name(GetParam());
    EXPECT_LT(inside.g, 60);
    EXPECT_LT(inside.b, 60);
    const Rgb outside = pixelAt(blended, 40, 20);
    EXPECT_LT(outside.r + outside.g + outside.b, 30);
    const Rgb original = pixelAt(frame, 22, 10);
    EXPECT_LT(original.r, 10);

    blended->release();
    frame->release();
    subtitle->release();
}

// Planar and semi-planar YUV with and without alpha, plus packed RGB in both channel orders and
// each alpha position.
INSTANTIATE_TEST_SUITE_P(Families, BlendFormat,
                         ::testing::Values(AV_PIX_FMT_YUV420P, AV_PIX_FMT_NV12, AV_PIX_FMT_NV21, AV_PIX_FMT_YUVA420P,
                                           AV_PIX_FMT_RGB24, AV_PIX_FMT_BGR24, AV_PIX_FMT_ARGB, AV_PIX_FMT_RGBA,
                                           AV_PIX_FMT_ABGR, AV_PIX_FMT_BGRA),
                         [](const auto& info) { return std::string(av_get_pix_fmt_name(info.param)); });

TEST(ASSubtitleFrame, HalfAlphaMixesByTheFormula)
{
    ASSubtitleFrame* subtitle = makeSubtitle();
    addRect(*subtitle, 0, 0, 8, 8, 0x80FF0000); // alpha 128 red on black
    ASVideoFrame* frame = makeBlackFrame(AV_PIX_FMT_RGB24, 2000);
    ASVideoFrame* blended = subtitle->blendToVideoFrame(frame);
    ASSERT_NE(blended, nullptr);
    // Pixel (3, 3) in RGB24: row 3, then 3 bytes per pixel times 3.
    const uint8_t* pixel = blended->frame()->data[0] + 3 * blended->frame()->linesize[0] + 3 * 3;
    // Alpha 128 over black gives 255 * 128 / 255 = 128 in red; green and blue stay 0.
    EXPECT_EQ(pixel[0], 255 * 128 / 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
    blended->release();
    frame->release();
    subtitle->release();
}

TEST(ASSubtitleFrame, DisplayInterval)
{
    ASSubtitleFrame* subtitle = makeSubtitle();
    subtitle->subtitle()->start_display_time = 100;
    addRect(*subtitle, 0, 0, 8, 8, 0xFFFFFFFF);
    // Start is pts plus 100 ms in microseconds, 1,000,000 + 100,000 = 1,100,000. End is 1,000,000
    // + 2,000,000.
    EXPECT_EQ(subtitle->startTime(), 1100000);
    EXPECT_EQ(subtitle->endTime(), 3000000);

    struct Case {
        int64_t ms;
        bool drawn;
    };
    // Both ends are inclusive: 1100 and 3000 ms draw, 1099 and 3001 do not.
    for (const Case& c : {Case{500, false}, Case{1099, false}, Case{1100, true}, Case{2500, true}, Case{3000, true},
                          Case{3001, false}}) {
        ASVideoFrame* frame = makeBlackFrame(AV_PIX_FMT_YUV420P, c.ms);
        ASVideoFrame* blended = subtitle->blendToVideoFrame(frame);
        EXPECT_EQ(blended != nullptr, c.drawn) << c.ms;
        if (blended)
            blended->release();
        frame->release();
    }
    subtitle->release();
}

TEST(ASSubtitleFrame, WithoutRectanglesNothingIsDrawn)
{
    ASSubtitleFrame* subtitle = makeSubtitle();
    ASVideoFrame* frame = makeBlackFrame(AV_PIX_FMT_YUV420P, 1500);
    // Being inside the interval is not enough; with no rectangles the result is null.
    EXPECT_EQ(subtitle->blendToVideoFrame(frame), nullptr);
    frame->release();
    subtitle->release();
}

TEST(ASSubtitleFrame, UnsupportedPictureFormatIsReported)
{
    ASSubtitleFrame* subtitle = makeSubtitle();
    addRect(*subtitle, 0, 0, 8, 8, 0xFFFFFFFF);
    ASVideoFrame* frame = makeBlackFrame(AV_PIX_FMT_YUV444P, 1500);
    ::testing::internal::CaptureStdout();
    ASVideoFrame* blended = subtitle->blendToVideoFrame(frame);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(blended, nullptr);
    EXPECT_EQ(out, "Can't blend frame with format yuv444p.\nwaring failed to blend subtitle rect at 1.\n");
    frame->release();
    subtitle->release();
}

// Rectangles reaching past any edge are cut to the picture; the visible
// part is drawn and nothing outside the picture is touched.
TEST(ASSubtitleFrame, ClipsRectanglesToThePicture)
{
    ASSubtitleFrame* subtitle = makeSubtitle();
    // The rectangle at (58, 28) of 20x20 keeps only its 6x4 top-left part, which reaches the
    // bottom-right pixel.
    addRect(*subtitle, kWidth - 6, kHeight - 4, 20, 20, 0xFFFF0000);
    // The rectangle at (-10, -10) of 14x14 leaves x and y 0..3 visible, so (3, 3) is green and (4,
    // 4) is not. The next rectangle starts right of the picture and draws nothing.
    addRect(*subtitle, -10, -10, 14, 14, 0xFF00FF00);
    addRect(*subtitle, kWidth + 5, 0, 10, 10, 0xFF0000FF);
    ASVideoFrame* frame = makeBlackFrame(AV_PIX_FMT_RGBA, 1500);
    ASVideoFrame* blended = subtitle->blendToVideoFrame(frame);
    ASSERT_NE(blended, nullptr);
    const Rgb corner = pixelAt(blended, kWidth - 1, kHeight - 1);
    EXPECT_EQ(corner.r, 255);
    const Rgb origin = pixelAt(blended, 3, 3);
    EXPECT_EQ(origin.g, 255);
    const Rgb past = pixelAt(blended, 4, 4);
    EXPECT_EQ(past.g, 0);
    blended->release();
    frame->release();
    subtitle->release();
}

// The cached bitmap follows the picture's colour family.
TEST(ASSubtitleFrame, SameSubtitleOnDifferentFormats)
{
    ASSubtitleFrame* subtitle = makeSubtitle();
    addRect(*subtitle, 8, 8, 8, 8, 0xFF0000FF);
    // YUV420P returns after BGRA, so a bitmap prepared for one colour family must not be reused
    // for the other.
    for (AVPixelFormat format : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_BGRA, AV_PIX_FMT_YUV420P, AV_PIX_FMT_RGB24}) {
        ASVideoFrame* frame = makeBlackFrame(format, 1500);
        ASVideoFrame* blended = subtitle->blendToVideoFrame(frame);
        ASSERT_NE(blended, nullptr);
        const Rgb pixel = pixelAt(blended, 10, 10);
        EXPECT_GT(pixel.b, 200) << av_get_pix_fmt_name(format);
        EXPECT_LT(pixel.r, 60) << av_get_pix_fmt_name(format);
        blended->release();
        frame->release();
    }
    subtitle->release();
}

} // namespace
