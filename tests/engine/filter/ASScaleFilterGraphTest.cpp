/*
 * Checks ASScaleFilterGraph, which fits a picture into an output size by scaling it to keep its
 * display aspect and padding the rest with black. The Letterboxing cases compare the built chain
 * text against hand-worked numbers, and computeLetterbox returns the same numbers directly. One
 * test pushes a real frame through sendFrame and receiveFrame and checks bars and picture by
 * pixel. A graph exists only after setUpFilters succeeds; until then graph() is null and frames
 * are refused.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "ASBufferSrcParameter.h"
#include "ASFilterGraph.h"
#include "ASScaleFilterGraph.h"
#include "ASVideoDescription.h"
#include "ASVideoFrame.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

// Every description gets a 1/25 time base. A sample aspect of 0:0 or 0:1 leaves the ratio unknown,
// and the cases treat that as square.
ASVideoDescription describe(int width, int height, int sarNum, int sarDen, int format = AV_PIX_FMT_YUV420P)
{
    ASVideoDescription des;
    des.setWidth(width);
    des.setHeight(height);
    des.setSampleAspectRatioNum(sarNum);
    des.setSampleAspectRatioDen(sarDen);
    des.setFormat(format);
    des.setTimeBaseNum(1);
    des.setTimeBaseDen(25);
    return des;
}

struct LetterboxCase {
    const char* label;
    int inWidth, inHeight, inSarNum, inSarDen;
    int outWidth, outHeight, outSarNum, outSarDen;
    const char* chain;
};

// In each chain, scale gives the fitted picture and pad centres it with offsets (W - w) / 2 and (H
// - h) / 2; for the portrait case, (1280 - 405) / 2 truncates to 437. For a 4:3 input into
// 1440x1080 with a 4:3 output ratio, the display width is 1920, the picture is 1440 wide on
// display, and it is stored as 1440 * 3 / 4 = 1080, padded by 180 on each side.
const LetterboxCase kCases[] = {
    // 16:9 into 4:3: bars top and bottom, h0 = 640 * 1080 / 1920 = 360.
    {"wideIntoFourThree", 1920, 1080, 1, 1, 640, 480, 0, 0, "scale=640:360,format=0,pad=640:480:0:60:black"},
    // PAL 16:15 (display 4:3) into 16:9: w0 = 900, trunc(1.0667 * 900) = 960.
    {"palIntoWide", 720, 576, 16, 15, 1280, 720, 0, 0, "scale=960:720,format=0,pad=1280:720:160:0:black"},
    {"sameSize", 1280, 720, 0, 0, 1280, 720, 1, 1, "scale=1280:720,format=0,pad=1280:720:0:0:black"},
    // A 1:1 input ratio counts as square like an unknown one.
    {"squareRatio", 640, 480, 1, 1, 640, 480, 0, 0, "scale=640:480,format=0,pad=640:480:0:0:black"},
    // Portrait into landscape: bars left and right.
    {"portrait", 1080, 1920, 0, 1, 1280, 720, 0, 0, "scale=405:720,format=0,pad=1280:720:437:0:black"},
    // Anamorphic output: the picture is squeezed by the output ratio.
    {"anamorphicOutput", 1920, 1080, 0, 0, 1440, 1080, 4, 3, "scale=1440:1080,format=0,pad=1440:1080:0:0:black"},
    {"anamorphicOutputFromFourThree", 640, 480, 0, 0, 1440, 1080, 4, 3,
     "scale=1080:1080,format=0,pad=1440:1080:180:0:black"},
};

void PrintTo(const LetterboxCase& c, std::ostream* os) { *os << c.label; }

class Letterboxing : public ::testing::TestWithParam<LetterboxCase> {};

TEST_P(Letterboxing, ChainHoldsTheFittedNumbers)
{
    const LetterboxCase& c = GetParam();
    const ASVideoDescription input = describe(c.inWidth, c.inHeight, c.inSarNum, c.inSarDen);
    const ASVideoDescription output = describe(c.outWidth, c.outHeight, c.outSarNum, c.outSarDen);
    // With the flag false no graph exists yet; setUpFilters(nullptr) still succeeds, so the chain
    // comes from the descriptions given here.
    ASScaleFilterGraph* scale = new ASScaleFilterGraph(input, output, false);
    EXPECT_EQ(scale->graph(), nullptr);
    EXPECT_TRUE(scale->setUpFilters(nullptr));
    ASSERT_NE(scale->graph(), nullptr);
    EXPECT_STREQ(scale->graph()->description(), c.chain);
    scale->release();
}

INSTANTIATE_TEST_SUITE_P(Cases, Letterboxing, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ASScaleFilterGraph, ComputesLetterboxNumbers)
{
    // These are the same numbers as the wideIntoFourThree case: height 640 * 1080 / 1920 = 360,
    // and top offset (480 - 360) / 2 = 60.
    const auto box = ASScaleFilterGraph::computeLetterbox(describe(1920, 1080, 1, 1), describe(640, 480, 0, 0));
    EXPECT_EQ(box.scaledWidth, 640);
    EXPECT_EQ(box.scaledHeight, 360);
    EXPECT_EQ(box.padX, 0);
    EXPECT_EQ(box.padY, 60);
}

// A white 64x48 picture fitted into 96x48 comes out 96x48 with black
// pillars and the white picture in the middle.
TEST(ASScaleFilterGraph, FitsFramesWithBlackBars)
{
    // RGBA output lets the check read one byte per channel, at 4 bytes per pixel.
    ASVideoDescription output = describe(96, 48, 0, 0, AV_PIX_FMT_RGBA);
    AVFrame* picture = av_frame_alloc();
    picture->width = 64;
    picture->height = 48;
    picture->format = AV_PIX_FMT_YUV420P;
    picture->pts = 12;
    ASSERT_GE(av_frame_get_buffer(picture, 0), 0);
    // Y at 235 with U and V at 128 is white in limited range; the chroma planes have 24 rows for
    // the 48 luma rows of 4:2:0.
    std::memset(picture->data[0], 235, static_cast<size_t>(picture->linesize[0] * 48));
    std::memset(picture->data[1], 128, static_cast<size_t>(picture->linesize[1] * 24));
    std::memset(picture->data[2], 128, static_cast<size_t>(picture->linesize[2] * 24));
    const AVRational timeBase{1, 25};
    ASVideoFrame* frame = new ASVideoFrame(picture, &timeBase);

    ASBufferSrcParameter* source = new ASBufferSrcParameter(frame->getVideoDes(), nullptr);
    // Built from a source parameter rather than from two descriptions; setUpFilters then takes
    // that same parameter.
    ASScaleFilterGraph* scale = new ASScaleFilterGraph(source, output);
    ASSERT_TRUE(scale->setUpFilters(source));
    // The caller keeps its reference to the source parameter.
    EXPECT_EQ(source->retainCount(), 2);
    // The frame's own description paired with the output matches, but the output paired with
    // itself does not.
    EXPECT_TRUE(scale->checkInputOutput(*frame->getVideoDes(), output));
    EXPECT_FALSE(scale->checkInputOutput(output, output));

    EXPECT_EQ(scale->sendFrame(frame), 1);
    frame->release();
    ASVideoFrame* out = scale->receiveFrame();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->frame()->width, 96);
    EXPECT_EQ(out->frame()->height, 48);
    EXPECT_EQ(out->frame()->format, AV_PIX_FMT_RGBA);
    EXPECT_EQ(out->getAVFramePts(), 12);
    // Row 24 is the middle row. The 64-wide picture sits in columns 16 to 79, so byte offsets 4*4,
    // 48*4 and 91*4 are the red values at x 4, 48 and 91: bar, picture, bar.
    const uint8_t* row = out->frame()->data[0] + 24 * out->frame()->linesize[0];
    EXPECT_LT(row[4 * 4], 10);   // left bar
    EXPECT_GT(row[48 * 4], 245); // picture
    EXPECT_LT(row[91 * 4], 10);  // right bar
    out->release();
    scale->release();
    source->release();
}

TEST(ASScaleFilterGraph, NoGraphRefusesFrames)
{
    // With the flag true and no setUpFilters call, there is no graph, so even an empty frame gets
    // 0 and receiveFrame returns null.
    ASScaleFilterGraph scale(describe(64, 48, 0, 0), describe(32, 24, 0, 0), true);
    EXPECT_TRUE(scale.flag());
    ASVideoFrame empty;
    EXPECT_EQ(scale.sendFrame(&empty), 0);
    EXPECT_EQ(scale.receiveFrame(), nullptr);
    // A zero input width makes setUpFilters fail.
    ASScaleFilterGraph broken(describe(0, 48, 0, 0), describe(32, 24, 0, 0), false);
    EXPECT_FALSE(broken.setUpFilters(nullptr));
}

} // namespace
