/*
 * Checks the picture helpers in isolation, with no player running. ASPictureGeometry::displaySize
 * applies a sample aspect ratio, and letterbox fits a picture inside a surface.
 * ASColorMatrix::forFrame picks a YUV-to-RGB conversion from an AVFrame's colour space, range,
 * pixel format and height. The results are compared with fixed expected numbers.
 */
#include <gtest/gtest.h>

#include "ASColorMatrix.h"
#include "ASPictureGeometry.h"

extern "C" {
#include <libavutil/frame.h>
}

TEST(ASPictureMathTest, DisplaySizeAndLetterbox)
{
    // 720 × 16 / 15 = 768 widens PAL 4:3 to display width with the height kept. A 0:0 ratio
    // (unknown) is treated like 1:1.
    EXPECT_EQ(ASPictureGeometry::displaySize(720, 576, 16, 15), QSize(768, 576));
    EXPECT_EQ(ASPictureGeometry::displaySize(720, 576, 1, 1), QSize(720, 576));
    EXPECT_EQ(ASPictureGeometry::displaySize(720, 576, 0, 0), QSize(720, 576));
    // Wide picture in a square: bars above and below; tall one: at the sides.
    EXPECT_EQ(ASPictureGeometry::letterbox(QSize(1920, 1080), QSize(400, 400)), QRect(0, 87, 400, 225));
    // 1920×1080 scaled into 400×400 becomes 400 × 225 (1080 × 400 / 1920), with y = (400 − 225) /
    // 2 = 87 after truncating 87.5. A 100×200 picture already fits the 400×200 height, so it keeps
    // its size and is centred at x = (400 − 100) / 2 = 150.
    EXPECT_EQ(ASPictureGeometry::letterbox(QSize(100, 200), QSize(400, 200)), QRect(150, 0, 100, 200));
    // An empty picture size gives an empty rectangle rather than a division by zero.
    EXPECT_TRUE(ASPictureGeometry::letterbox(QSize(), QSize(10, 10)).isEmpty());
}

// Reference colours of the standards, not of our formula: 100 % red and green
// and the range end points in each matrix and range.
TEST(ASPictureMathTest, MatrixAndRangeFollowTheFrameTags)
{
    // Space, range, format and height are the only inputs the matrix choice reads here. Format and
    // height matter only for the untagged rows.
    struct Case {
        AVColorSpace space;
        AVColorRange range;
        int format;
        int height;
        int yuv[3];
        int rgb[3];
    };
    const Case cases[] = {
        {AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG, AV_PIX_FMT_YUV420P, 576, {81, 90, 240}, {255, 0, 0}},
        {AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG, AV_PIX_FMT_YUV420P, 576, {145, 54, 34}, {0, 255, 0}},
        {AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, AV_PIX_FMT_YUV420P, 576, {63, 102, 240}, {255, 0, 0}},
        {AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, AV_PIX_FMT_YUV420P, 576, {173, 42, 26}, {0, 255, 0}},
        {AVCOL_SPC_BT470BG, AVCOL_RANGE_JPEG, AV_PIX_FMT_YUV420P, 576, {76, 85, 255}, {254, 0, 0}},
        {AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, AV_PIX_FMT_YUV420P, 576, {54, 99, 255}, {254, 0, 0}},
        {AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG, AV_PIX_FMT_YUV420P, 576, {16, 128, 128}, {0, 0, 0}},
        {AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG, AV_PIX_FMT_YUV420P, 576, {235, 128, 128}, {255, 255, 255}},
        // Untagged: 709 from 720 lines up, full range for JPEG formats.
        {AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED, AV_PIX_FMT_YUV420P, 1080, {63, 102, 240}, {255, 0, 0}},
        {AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED, AV_PIX_FMT_YUV420P, 480, {81, 90, 240}, {255, 0, 0}},
        {AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED, AV_PIX_FMT_YUVJ420P, 480, {76, 85, 255}, {254, 0, 0}},
    };
    for (const Case& c : cases) {
        // Value-initialising zeroes every other field, so only the four tags below can steer
        // forFrame.
        AVFrame frame{};
        frame.colorspace = c.space;
        frame.color_range = c.range;
        frame.format = c.format;
        frame.height = c.height;
        int rgb[3];
        ASColorMatrix::forFrame(&frame).apply(c.yuv[0], c.yuv[1], c.yuv[2], rgb);
        // A tolerance of 3 absorbs rounding in the fixed reference values.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(rgb[i], c.rgb[i], 3) << "space " << c.space << " range " << c.range << " Y " << c.yuv[0];
    }
}
