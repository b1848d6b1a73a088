// Draws through the real shader path: needs an OpenGL context, so CTest runs
// this program under xvfb-run (Mesa's software renderer).

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>

#include "ASVideoPlayerControl.h"
#include "ASVideoWidget.h"
#include "../WendloTestSupport.h"

using namespace wendlotest;

namespace {

QImage render(ASVideoWidget& widget, const ASVideoFrame* frame)
{
    widget.showFrame(frame);
    waitFor([&] { return false; }, 30);
    return widget.grabFramebuffer();
}

struct Surface {
    Surface(int width, int height)
    {
        widget.resize(width, height);
        widget.show();
        waitFor([&] { return widget.isValid(); }, 3000);
    }
    ASVideoWidget widget;
};

}  // namespace

// Reference colours of each standard: 100 % red, green, blue and mid grey.
TEST(ASVideoWidgetSurfaceTest, ShaderConvertsWithTheFramesMatrixAndRange)
{
    struct Case {
        AVColorSpace space;
        AVColorRange range;
        Yuv yuv;
        int rgb[3];
    };
    const Case cases[] = {
        {AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG, {81, 90, 240}, {255, 0, 0}},
        {AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG, {145, 54, 34}, {0, 255, 0}},
        {AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG, {41, 240, 110}, {0, 0, 255}},
        {AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG, {126, 128, 128}, {128, 128, 128}},
        {AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, {63, 102, 240}, {255, 0, 0}},
        {AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, {173, 42, 26}, {0, 255, 0}},
        {AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, {32, 240, 118}, {0, 0, 255}},
        {AVCOL_SPC_BT470BG, AVCOL_RANGE_JPEG, {76, 85, 255}, {255, 0, 0}},
        {AVCOL_SPC_BT470BG, AVCOL_RANGE_JPEG, {150, 44, 21}, {0, 255, 0}},
        {AVCOL_SPC_BT470BG, AVCOL_RANGE_JPEG, {128, 128, 128}, {128, 128, 128}},
        {AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, {54, 99, 255}, {255, 0, 0}},
        {AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, {182, 30, 12}, {0, 255, 0}},
    };
    Surface surface(64, 64);
    ASSERT_TRUE(surface.widget.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "space " << c.space << " range " << c.range << " YUV " << c.yuv.y << ","
                                        << c.yuv.u << "," << c.yuv.v);
        ASVideoFrame* frame = makePicture(64, 64, 0, AVRational{1, 25}, [&](int, int) { return c.yuv; },
                                          AV_PIX_FMT_YUV420P, c.space, c.range);
        const QImage image = render(surface.widget, frame);
        frame->release();
        ASSERT_FALSE(image.isNull());
        const QColor color = image.pixelColor(32, 32);
        EXPECT_NEAR(color.red(), c.rgb[0], 4);
        EXPECT_NEAR(color.green(), c.rgb[1], 4);
        EXPECT_NEAR(color.blue(), c.rgb[2], 4);
    }
}

TEST(ASVideoWidgetSurfaceTest, PicturesKeepTheirAspectInBlackBars)
{
    Surface surface(128, 128);
    // 64 × 64 stored, sample aspect 2:1: shown as 2:1, so 128 × 64 centred.
    ASVideoFrame* frame = makePicture(64, 64, 0, AVRational{1, 25}, [](int, int) { return Yuv{235, 128, 128}; },
                                      AV_PIX_FMT_YUV420P, AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG, AVRational{2, 1});
    const QImage image = render(surface.widget, frame);
    frame->release();
    ASSERT_FALSE(image.isNull());
    const qreal ratio = image.width() / 128.0;
    auto gray = [&](int x, int y) { return qGray(image.pixel(int(x * ratio), int(y * ratio))); };
    EXPECT_LT(gray(64, 10), 5);
    EXPECT_LT(gray(64, 120), 5);
    EXPECT_GT(gray(64, 64), 250);
    EXPECT_GT(gray(2, 40), 250);
    EXPECT_GT(gray(125, 90), 250);
}

TEST(ASVideoWidgetSurfaceTest, PlanesWithPaddedLinesDrawStraight)
{
    // 90 pixels wide: FFmpeg pads the lines, so the upload must honour the
    // stride or the halves would slant into each other.
    Surface surface(90, 60);
    ASVideoFrame* frame = makePicture(90, 60, 0, AVRational{1, 25},
                                      [](int x, int) { return x < 45 ? Yuv{16, 128, 128} : Yuv{235, 128, 128}; },
                                      AV_PIX_FMT_YUV420P, AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG);
    const QImage image = render(surface.widget, frame);
    frame->release();
    const qreal ratio = image.width() / 90.0;
    EXPECT_LT(qGray(image.pixel(int(20 * ratio), int(30 * ratio))), 5);
    EXPECT_GT(qGray(image.pixel(int(70 * ratio), int(30 * ratio))), 250);
}

TEST(ASVideoWidgetSurfaceTest, TwoSurfacesOfOneControllerShowTheirOwnVersions)
{
    ScriptedSource source(0.2, 25);
    RecordingDelegate delegate;
    delegate.hook = [](const ASVideoFrame* frame, ASVideoFrame** out, int count) {
        if (count == 1)
            *out = makeUniform(16, 16, frame->frame()->pts, AVRational{1, 25}, Yuv{235, 128, 128});
        return 0;
    };
    ASVideoPlayerControl control;
    control.setDelegate(&delegate);
    control.setDataSource(&source);
    Surface left(32, 32);
    Surface right(32, 32);
    left.widget.setPlayerControl(&control);
    right.widget.setPlayerControl(&control);
    control.seek(0);
    control.refreshNextFrame();
    ASSERT_TRUE(waitFor([&] { return !delegate.progress().empty(); }));
    waitFor([&] { return false; }, 50);
    const QImage a = left.widget.grabFramebuffer();
    const QImage b = right.widget.grabFramebuffer();
    EXPECT_LT(qGray(a.pixel(a.width() / 2, a.height() / 2)), 5);
    EXPECT_GT(qGray(b.pixel(b.width() / 2, b.height() / 2)), 250);
    EXPECT_GE(control.statistics().framesPainted, 1);
    left.widget.setPlayerControl(nullptr);
    right.widget.setPlayerControl(nullptr);
}

TEST(ASVideoWidgetSurfaceTest, OtherPixelFormatsReachTheScreen)
{
    // NV12 (what hardware decoders hand over) is drawn as it is.
    Surface surface(64, 64);
    ASVideoFrame* nv12 = makePicture(64, 64, 0, AVRational{1, 25}, [](int, int) { return Yuv{81, 90, 240}; },
                                     AV_PIX_FMT_NV12, AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG);
    const QImage red = render(surface.widget, nv12);
    nv12->release();
    const QColor r = red.pixelColor(red.width() / 2, red.height() / 2);
    EXPECT_NEAR(r.red(), 255, 4);
    EXPECT_NEAR(r.green(), 0, 4);
    EXPECT_NEAR(r.blue(), 0, 4);

    // Packed RGB is converted on the player's thread before it reaches a surface.
    struct RgbSource : ScriptedSource {
        RgbSource() : ScriptedSource(1, 25) {}
        int playerNextVideoFrame(ASVideoFrame** out) override
        {
            AVFrame* av = av_frame_alloc();
            av->width = 32;
            av->height = 32;
            av->format = AV_PIX_FMT_RGB24;
            av->pts = 0;
            av_frame_get_buffer(av, 32);
            for (int row = 0; row < 32; ++row)
                for (int col = 0; col < 32; ++col) {
                    uint8_t* pixel = av->data[0] + row * av->linesize[0] + col * 3;
                    pixel[0] = 0;
                    pixel[1] = 200;
                    pixel[2] = 0;
                }
            const AVRational base{1, 25};
            *out = new TrackedVideoFrame(av, &base);
            return 0;
        }
    } source;
    RecordingDelegate delegate;
    ASVideoPlayerControl control;
    control.setDelegate(&delegate);
    control.setDataSource(&source);
    surface.widget.setPlayerControl(&control);
    control.refreshNextFrame();
    ASSERT_TRUE(waitFor([&] { return !delegate.progress().empty(); }));
    waitFor([&] { return false; }, 50);
    const QImage green = surface.widget.grabFramebuffer();
    const QColor g = green.pixelColor(green.width() / 2, green.height() / 2);
    EXPECT_NEAR(g.red(), 0, 6);
    EXPECT_NEAR(g.green(), 200, 6);
    EXPECT_NEAR(g.blue(), 0, 6);
    surface.widget.setPlayerControl(nullptr);
}

namespace {

// A surface that is shown but draws nothing: the test reports its paints.
class SilentSurface : public ASVideoWidget {
protected:
    void initializeGL() override {}
    void paintGL() override {}
};

long long lastPosition(const RecordingDelegate& delegate)
{
    const auto progress = delegate.progress();
    return progress.empty() ? -1 : progress.back().first;
}

}  // namespace

// A surface on screen gets the first frame with the clock held there; the
// clock runs from the moment the surface reports it drew that frame, so the
// time a first paint takes does not make the next frames late.
TEST(ASVideoWidgetSurfaceTest, TheClockStartsWhenTheFirstFrameIsDrawn)
{
    constexpr long long kSecond = 1000000;
    ScriptedSource source(3, 25);
    RecordingDelegate delegate;
    ASVideoPlayerControl control;
    control.setDelegate(&delegate);
    control.setDataSource(&source);
    SilentSurface surface;
    surface.resize(32, 32);
    surface.show();
    ASSERT_TRUE(waitFor([&] { return surface.isOnScreen(); }));
    surface.setPlayerControl(&control);

    QElapsedTimer sincePlay;
    sincePlay.start();
    control.play();
    ASSERT_TRUE(waitFor([&] { return !delegate.displays().empty(); }));
    const long long positionBeforePaint = control.position();
    const size_t shownBeforePaint = delegate.displays().size();
    // The controller stops waiting for a paint after a quarter second; a
    // machine that stalled this test longer may rightly have started already.
    if (sincePlay.elapsed() < 250) {
        EXPECT_EQ(positionBeforePaint, 0);
        EXPECT_EQ(shownBeforePaint, 1u);
    }
    control.viewDidPaintFrame(&surface, 0);
    ASSERT_TRUE(waitFor([&] { return lastPosition(delegate) >= 5 * kSecond / 25; }));
    const auto displays = delegate.displays();
    EXPECT_EQ(displays[0].first, 16);
    EXPECT_EQ(displays[1].first, 17);

    // A surface that never reports a paint does not hold the clock for ever.
    control.seek(2 * kSecond);
    ASSERT_TRUE(waitFor([&] { return lastPosition(delegate) >= 2 * kSecond + 5 * kSecond / 25; }));
    surface.setPlayerControl(nullptr);
    control.setDataSource(nullptr);
}
