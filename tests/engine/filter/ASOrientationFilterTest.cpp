// Display matrices as phones and editors write them, turned into the
// upright picture a player shows.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <utility>

#include "ASFFmpegPointers.h"
#include "ASOrientationFilter.h"
#include "ASVideoOrientation.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

struct MatrixCase {
    const char* label;
    // Passed to av_display_rotation_set before any flip is applied.
    double clockwise; // as av_display_rotation_set takes it
    bool flipH;
    bool flipV;
    // Expected clockwise turn after normalizing: 0, 90, 180 or 270.
    int degrees;
    // Whether the picture is expected to be mirrored before it is turned.
    bool mirrored;
};

// Names each case by its label in gtest output.
std::ostream& operator<<(std::ostream& out, const MatrixCase& c) { return out << c.label; }

// Portrait phone clips carry a quarter turn clockwise (ffprobe shows their
// rotation as -90).
const MatrixCase kMatrices[] = {
    { "none", 0, false, false, 0, false },
    { "phone portrait", 90, false, false, 90, false },
    { "quarter counter-clockwise", -90, false, false, 270, false },
    { "upside down", 180, false, false, 180, false },
    { "mirror", 0, true, false, 0, true },
    { "upside-down mirror", 0, false, true, 180, true },
    { "portrait mirror", 90, true, false, 270, true },
    { "other portrait mirror", -90, true, false, 90, true },
    { "odd angle left alone", 30, false, false, 0, false },
};

class OrientationFromMatrix : public ::testing::TestWithParam<MatrixCase> {};

// A 4x2 grey picture, black but for a white sample at the top left.
AVFramePtr markedPicture()
{
    // GRAY8 keeps one byte per sample, so the marked sample is easy to find after the turn.
    AVFramePtr frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_GRAY8;
    frame->width = 4;
    frame->height = 2;
    frame->pts = 1234;
    // A failed allocation returns null, which the test's ASSERT_TRUE catches.
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    for (int y = 0; y < frame->height; ++y) {
        for (int x = 0; x < frame->width; ++x)
            frame->data[0][y * frame->linesize[0] + x] = x == 0 && y == 0 ? 255 : 0;
    }
    return frame;
}

std::pair<int, int> whiteSample(const AVFrame* frame)
{
    for (int y = 0; y < frame->height; ++y) {
        for (int x = 0; x < frame->width; ++x) {
            if (frame->data[0][y * frame->linesize[0] + x] > 128)
                return { x, y };
        }
    }
    // No bright sample gives -1, -1, which matches no expected corner.
    return { -1, -1 };
}

// Where the top-left sample of a WxH picture goes when it is mirrored
// (if asked) and then turned clockwise.
std::pair<int, int> expectedCorner(int degrees, bool mirrored, int width, int height)
{
    // Example: 90 degrees, not mirrored, on 4x2 starts at 0,0. One turn gives x = 2 - 1 - 0 = 1
    // and y = 0, the top right of the 2x4 result.
    int x = mirrored ? width - 1 : 0;
    int y = 0;
    // Each quarter turn maps x, y to height - 1 - y, x and swaps the sizes.
    for (int turn = 0; turn < degrees / 90; ++turn) {
        const int turnedX = height - 1 - y;
        y = x;
        x = turnedX;
        std::swap(width, height);
    }
    return { x, y };
}

} // namespace

TEST_P(OrientationFromMatrix, TurnsPicturesAsAPlayerShowsThem)
{
    const MatrixCase& c = GetParam();
    int32_t matrix[9];
    av_display_rotation_set(matrix, c.clockwise);
    // The flip is applied after the rotation is set. A horizontal flip with 90 reads back as 270
    // mirrored, and with -90 as 90 mirrored.
    av_display_matrix_flip(matrix, c.flipH, c.flipV);
    // Negative angles are normalized, so -90 comes back as 270; 30 is not a quarter turn and is
    // left at 0.
    const ASVideoOrientation orientation = ASVideoOrientation::fromDisplayMatrix(matrix);
    EXPECT_EQ(orientation.clockwiseDegrees(), c.degrees);
    EXPECT_EQ(orientation.mirrored(), c.mirrored);
    EXPECT_EQ(orientation.swapsAxes(), c.degrees % 180 != 0);

    ASOrientationFilter filter;
    filter.setOrientation(orientation);
    AVFramePtr picture = markedPicture();
    ASSERT_TRUE(picture);
    // release() hands the raw frame to apply, so picture no longer frees it.
    AVFramePtr upright(filter.apply(picture.release()));
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->width, c.degrees % 180 ? 2 : 4);
    EXPECT_EQ(upright->height, c.degrees % 180 ? 4 : 2);
    // The timestamp is carried over to the turned picture.
    EXPECT_EQ(upright->pts, 1234);
    EXPECT_EQ(whiteSample(upright.get()), expectedCorner(c.degrees, c.mirrored, 4, 2));
}

INSTANTIATE_TEST_SUITE_P(Matrices, OrientationFromMatrix, ::testing::ValuesIn(kMatrices));

TEST(ASVideoOrientation, NoMatrixIsUpright)
{
    // A null matrix means no rotation and no mirror.
    const ASVideoOrientation orientation = ASVideoOrientation::fromDisplayMatrix(nullptr);
    EXPECT_TRUE(orientation.isUpright());
    EXPECT_EQ(orientation.clockwiseDegrees(), 0);
    EXPECT_FALSE(orientation.swapsAxes());
}

// The graph follows the pictures when their size changes mid-stream.
TEST(ASOrientationFilter, RebuildsForANewPictureSize)
{
    int32_t matrix[9];
    av_display_rotation_set(matrix, 90);
    ASOrientationFilter filter;
    filter.setOrientation(ASVideoOrientation::fromDisplayMatrix(matrix));
    AVFramePtr first(filter.apply(markedPicture().release()));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, 2);

    // The contents of this picture are never set; only its size is checked.
    AVFramePtr larger(av_frame_alloc());
    larger->format = AV_PIX_FMT_GRAY8;
    larger->width = 8;
    larger->height = 6;
    ASSERT_GE(av_frame_get_buffer(larger.get(), 0), 0);
    ASSERT_GE(av_frame_make_writable(larger.get()), 0);
    // The same filter gets a new size: the 8x6 picture turned a quarter comes out 6x8, so the
    // filter does not keep its 4x2 setup.
    AVFramePtr second(filter.apply(larger.release()));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->width, 6);
    EXPECT_EQ(second->height, 8);
}
