// Draws through both surfaces, the OpenGL shader path and the raster path:
// needs a display, so CTest runs this program under xvfb-run (Mesa's software
// renderer serves the OpenGL path).

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "ASVideoPlayerControl.h"
#include "ASVideoWidget.h"
#include "../WendloTestSupport.h"

using namespace wendlotest;
using Kind = ASVideoSurfaceChoice::Kind;

namespace {

QImage render(ASVideoWidget& widget, const ASVideoFrame* frame)
{
    widget.showFrame(frame);
    waitFor([&] { return false; }, 30);
    return widget.grabPicture();
}

// A surface filling a window, shown; `surface` may be resized as a child.
struct Surface {
    Surface(Kind kind, int width, int height) : widget(kind, &window)
    {
        window.resize(width, height);
        widget.resize(width, height);
        window.show();
        waitFor([&] { return widget.isOnScreen() && window.windowHandle() && window.windowHandle()->isExposed(); },
                3000);
    }
    QWidget window;
    ASVideoWidget widget;
};

// The colour of `image` at surface coordinates (x, y) of a surface `width` wide.
QColor colourAt(const QImage& image, int width, int x, int y)
{
    const qreal ratio = image.width() / qreal(width);
    return image.pixelColor(int(x * ratio), int(y * ratio));
}

int grayAt(const QImage& image, int width, int x, int y)
{
    return qGray(colourAt(image, width, x, y).rgb());
}

ASVideoFrame* uniform(int width, int height, Yuv yuv, AVRational sar = {1, 1})
{
    return makePicture(width, height, 0, AVRational{1, 25}, [yuv](int, int) { return yuv; }, AV_PIX_FMT_YUV420P,
                       AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG, sar);
}

long long lastPosition(const RecordingDelegate& delegate)
{
    const auto progress = delegate.progress();
    return progress.empty() ? -1 : progress.back().first;
}

constexpr Yuv kWhite{235, 128, 128};
constexpr Yuv kBlack{16, 128, 128};

class SurfaceTest : public testing::TestWithParam<Kind> {};

std::string kindName(const testing::TestParamInfo<Kind>& info)
{
    return ASVideoSurfaceChoice::name(info.param);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothPaths, SurfaceTest, testing::Values(ASVideoSurfaceChoice::OpenGL,
                                                                 ASVideoSurfaceChoice::Raster), kindName);

// Reference colours of each standard: 100 % red, green, blue and mid grey.
TEST_P(SurfaceTest, ColoursFollowTheFramesMatrixAndRange)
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
    Surface surface(GetParam(), 64, 64);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "space " << c.space << " range " << c.range << " YUV " << c.yuv.y << ","
                                        << c.yuv.u << "," << c.yuv.v);
        ASVideoFrame* frame = makePicture(64, 64, 0, AVRational{1, 25}, [&](int, int) { return c.yuv; },
                                          AV_PIX_FMT_YUV420P, c.space, c.range);
        const QImage image = render(surface.widget, frame);
        frame->release();
        ASSERT_FALSE(image.isNull());
        const QColor color = colourAt(image, 64, 32, 32);
        EXPECT_NEAR(color.red(), c.rgb[0], 4);
        EXPECT_NEAR(color.green(), c.rgb[1], 4);
        EXPECT_NEAR(color.blue(), c.rgb[2], 4);
    }
}

// A picture of many colours, drawn by each path at its own size and scaled
// down by half: the two pictures agree pixel by pixel within a small margin.
TEST(ASVideoWidgetSurfaceTest, BothPathsShowTheSameColours)
{
    struct Case {
        AVColorSpace space;
        AVColorRange range;
        int size;  // of the surface; the picture is 96 × 96
    };
    const Case cases[] = {
        {AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG, 96}, {AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, 96},
        {AVCOL_SPC_BT470BG, AVCOL_RANGE_JPEG, 96}, {AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, 96},
        {AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, 48},
    };
    // Smooth ramps, so that sampling at slightly different places changes little.
    const auto fill = [](int x, int y) {
        return Yuv{20 + x * 2, 40 + y * 2, 220 - x - y / 2};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "space " << c.space << " range " << c.range << " size " << c.size);
        ASVideoFrame* frame = makePicture(96, 96, 0, AVRational{1, 25}, fill, AV_PIX_FMT_YUV420P, c.space, c.range);
        Surface gl(ASVideoSurfaceChoice::OpenGL, c.size, c.size);
        Surface raster(ASVideoSurfaceChoice::Raster, c.size, c.size);
        const QImage a = render(gl.widget, frame);
        const QImage b = render(raster.widget, frame);
        frame->release();
        int worst = 0;
        // Away from the edges, where the two samplers clamp differently.
        for (int y = 4; y < c.size - 4; y += 3)
            for (int x = 4; x < c.size - 4; x += 3) {
                const QColor p = colourAt(a, c.size, x, y);
                const QColor q = colourAt(b, c.size, x, y);
                worst = std::max({worst, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                  std::abs(p.blue() - q.blue())});
            }
        EXPECT_LE(worst, 8);
    }
}

TEST_P(SurfaceTest, PicturesKeepTheirAspectInBlackBars)
{
    Surface surface(GetParam(), 128, 128);
    // 64 × 64 stored, sample aspect 2:1: shown as 2:1, so 128 × 64 centred.
    ASVideoFrame* frame = uniform(64, 64, kWhite, AVRational{2, 1});
    const QImage image = render(surface.widget, frame);
    frame->release();
    ASSERT_FALSE(image.isNull());
    EXPECT_LT(grayAt(image, 128, 64, 10), 5);
    EXPECT_LT(grayAt(image, 128, 64, 120), 5);
    EXPECT_GT(grayAt(image, 128, 64, 64), 250);
    EXPECT_GT(grayAt(image, 128, 2, 40), 250);
    EXPECT_GT(grayAt(image, 128, 125, 90), 250);
}

// The editor's rotation and flips reach the player as pictures of another
// shape: a portrait picture stands between bars, its top stays on top.
TEST_P(SurfaceTest, RotatedPicturesStandUprightBetweenBars)
{
    Surface surface(GetParam(), 128, 64);
    // 32 × 64: white top quarter, black below.
    ASVideoFrame* frame = makePicture(32, 64, 0, AVRational{1, 25},
                                      [](int, int y) { return y < 16 ? kWhite : Yuv{126, 128, 128}; },
                                      AV_PIX_FMT_YUV420P, AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG);
    const QImage image = render(surface.widget, frame);
    frame->release();
    // Shown 32 × 64 at x 48…80.
    EXPECT_LT(grayAt(image, 128, 20, 32), 5);
    EXPECT_LT(grayAt(image, 128, 108, 32), 5);
    EXPECT_GT(grayAt(image, 128, 64, 6), 250);
    EXPECT_NEAR(grayAt(image, 128, 64, 48), 128, 6);
    EXPECT_NEAR(grayAt(image, 128, 51, 48), 128, 6);
    EXPECT_NEAR(grayAt(image, 128, 77, 48), 128, 6);
}

TEST_P(SurfaceTest, PlanesWithPaddedLinesDrawStraight)
{
    // 90 pixels wide: FFmpeg pads the lines, so the upload must honour the
    // stride or the halves would slant into each other.
    Surface surface(GetParam(), 90, 60);
    ASVideoFrame* frame = makePicture(90, 60, 0, AVRational{1, 25},
                                      [](int x, int) { return x < 45 ? kBlack : kWhite; }, AV_PIX_FMT_YUV420P,
                                      AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG);
    const QImage image = render(surface.widget, frame);
    frame->release();
    EXPECT_LT(grayAt(image, 90, 20, 30), 5);
    EXPECT_GT(grayAt(image, 90, 70, 30), 250);
}

TEST_P(SurfaceTest, TwoSurfacesOfOneControllerShowTheirOwnVersions)
{
    ScriptedSource source(0.2, 25);
    RecordingDelegate delegate;
    delegate.hook = [](const ASVideoFrame* frame, ASVideoFrame** out, int count) {
        if (count == 1)
            *out = makeUniform(16, 16, frame->frame()->pts, AVRational{1, 25}, kWhite);
        return 0;
    };
    ASVideoPlayerControl control;
    control.setDelegate(&delegate);
    control.setDataSource(&source);
    Surface left(GetParam(), 32, 32);
    Surface right(GetParam(), 32, 32);
    left.widget.setPlayerControl(&control);
    right.widget.setPlayerControl(&control);
    control.seek(0);
    control.refreshNextFrame();
    ASSERT_TRUE(waitFor([&] { return !delegate.progress().empty(); }));
    waitFor([&] { return false; }, 50);
    const QImage a = left.widget.grabPicture();
    const QImage b = right.widget.grabPicture();
    EXPECT_LT(grayAt(a, 32, 16, 16), 5);
    EXPECT_GT(grayAt(b, 32, 16, 16), 250);
    EXPECT_GE(control.statistics().framesPainted, 1);
    left.widget.setPlayerControl(nullptr);
    right.widget.setPlayerControl(nullptr);
}

TEST_P(SurfaceTest, OtherPixelFormatsReachTheScreen)
{
    // NV12 (what hardware decoders hand over) is drawn as it is.
    Surface surface(GetParam(), 64, 64);
    ASVideoFrame* nv12 = makePicture(64, 64, 0, AVRational{1, 25}, [](int, int) { return Yuv{81, 90, 240}; },
                                     AV_PIX_FMT_NV12, AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG);
    const QImage red = render(surface.widget, nv12);
    nv12->release();
    const QColor r = colourAt(red, 64, 32, 32);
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
    const QImage green = surface.widget.grabPicture();
    const QColor g = colourAt(green, 64, 32, 32);
    EXPECT_NEAR(g.red(), 0, 6);
    EXPECT_NEAR(g.green(), 200, 6);
    EXPECT_NEAR(g.blue(), 0, 6);
    surface.widget.setPlayerControl(nullptr);
}

namespace {

// Draws a red outline, like the editor's crop rectangle, and lets the rest through.
class Outline : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(QPen(Qt::red, 4));
        painter.drawRect(rect().adjusted(2, 2, -2, -2));
    }
};

// What the window shows on the screen, overlays and all.
QImage onScreen(QWidget& window)
{
    return window.screen()->grabWindow(window.winId()).toImage();
}

}  // namespace

// A bar as a child of the surface (the player's) and a rectangle laid over it
// (the editor's crop and watermark views) stay visible over every new picture.
TEST_P(SurfaceTest, OverlaysStayOverThePicture)
{
    ScriptedSource source(2, 25);
    RecordingDelegate delegate;
    ASVideoPlayerControl control;
    control.setDelegate(&delegate);
    control.setDataSource(&source);
    Surface surface(GetParam(), 160, 120);
    QWidget bar(&surface.widget);
    bar.setStyleSheet(QStringLiteral("background-color: rgb(0, 0, 255);"));
    bar.setAttribute(Qt::WA_StyledBackground);
    bar.setGeometry(20, 90, 120, 20);
    bar.show();
    Outline outline(&surface.window);
    outline.setGeometry(40, 10, 80, 60);
    outline.show();
    surface.widget.setPlayerControl(&control);
    control.play();
    ASSERT_TRUE(waitFor([&] { return control.statistics().framesPainted >= 10; }));
    waitFor([&] { return false; }, 100);
    const QImage screen = onScreen(surface.window);
    ASSERT_FALSE(screen.isNull());
    const QColor inBar = colourAt(screen, 160, 80, 100);
    EXPECT_LT(inBar.red(), 20);
    EXPECT_GT(inBar.blue(), 235);
    const QColor onOutline = colourAt(screen, 160, 41, 40);
    EXPECT_GT(onOutline.red(), 235);
    EXPECT_LT(onOutline.green(), 20);
    // Inside the outline the picture shows through: a grey of the scripted frames.
    const QColor inside = colourAt(screen, 160, 80, 40);
    EXPECT_NEAR(inside.red(), inside.blue(), 6);
    EXPECT_GT(inside.red(), 10);
    control.stop();
    surface.widget.setPlayerControl(nullptr);
}

// A resized surface shows the picture letterboxed in its new shape, paused
// too; the raster path builds its scaler again once for the new size, not
// per frame.
TEST_P(SurfaceTest, ResizingFillsTheNewShape)
{
    struct HalvesSource : ScriptedSource {
        HalvesSource() : ScriptedSource(3, 25) {}
        int playerNextVideoFrame(ASVideoFrame** out) override
        {
            ASVideoFrame* frame = nullptr;
            const int result = ScriptedSource::playerNextVideoFrame(&frame);
            if (frame) {
                *out = makePicture(32, 32, frame->frame()->pts, AVRational{1, 25},
                                   [](int x, int) { return x < 16 ? kBlack : kWhite; }, AV_PIX_FMT_YUV420P,
                                   AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG);
                frame->release();
            }
            return result;
        }
    } source;
    RecordingDelegate delegate;
    ASVideoPlayerControl control;
    control.setDelegate(&delegate);
    control.setDataSource(&source);
    Surface surface(GetParam(), 160, 96);
    surface.widget.resize(64, 64);
    surface.widget.setPlayerControl(&control);
    control.play();
    ASSERT_TRUE(waitFor([&] { return control.statistics().framesPainted >= 10; }));
    const bool raster = GetParam() == ASVideoSurfaceChoice::Raster;
    if (raster) {
        EXPECT_EQ(surface.widget.scalerBuilds(), 1);
    }

    // Paused, the picture on screen is made again for the new size.
    control.pause(true);
    ASSERT_TRUE(waitFor([&] { return control.status() == WendloStatusPaused; }));
    surface.widget.resize(160, 96);
    if (raster) {
        ASSERT_TRUE(waitFor([&] { return surface.widget.scalerBuilds() == 2; }));
    }
    waitFor([&] { return false; }, 100);
    const QImage image = surface.widget.grabPicture();
    ASSERT_EQ(image.width() / image.devicePixelRatio(), 160);
    // 96 × 96 centred: bars at x < 32 and x ≥ 128, black then white halves.
    EXPECT_LT(grayAt(image, 160, 20, 48), 5);
    EXPECT_LT(grayAt(image, 160, 50, 48), 5);
    EXPECT_GT(grayAt(image, 160, 100, 48), 250);
    EXPECT_LT(grayAt(image, 160, 145, 48), 5);

    // Playing on at that size needs no other scaler.
    control.pause(false);
    const long long paintedBefore = control.statistics().framesPainted;
    ASSERT_TRUE(waitFor([&] { return control.statistics().framesPainted >= paintedBefore + 10; }));
    if (raster) {
        EXPECT_EQ(surface.widget.scalerBuilds(), 2);
    }
    control.stop();
    surface.widget.setPlayerControl(nullptr);
}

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
    // Shown, but it never paints: the test reports its paints.
    ASVideoWidget surface(ASVideoSurfaceChoice::Raster);
    surface.setUpdatesEnabled(false);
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
