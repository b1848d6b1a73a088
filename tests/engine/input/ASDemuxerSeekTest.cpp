// A player's seek: with frames before the target skipped, the source hands
// out exactly the frames at and after the target, each the same picture as
// when every frame is decoded, and the decoder decodes fewer frames to get
// there.

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <string>

#include "ASDemuxerSource.h"
#include "ASVideoFrame.h"
#include "QuenraTestMedia.h"
#include "QuenraTestRef.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

using quenratest::Ref;

namespace {

constexpr int64_t kFrame = 40000;

// 3 s of 320x240 at 25 fps, a key frame every 50 frames and two B-frames
// between references that nothing refers to (I B B P B B P ...).
std::string bFrameClip()
{
    const std::string path = QuenraTestMedia::scratchPath("bframes_gop50.mp4");
    QProcess process;
    process.start("ffmpeg", {"-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                             "testsrc=size=320x240:rate=25:duration=3", "-c:v", "libx264", "-preset", "veryfast",
                             "-x264-params", "keyint=50:min-keyint=50:scenecut=0:bframes=2:b-adapt=0:b-pyramid=none",
                             "-pix_fmt", "yuv420p", QString::fromStdString(path)});
    const bool made = process.waitForFinished(120000) && process.exitCode() == 0;
    return made ? path : std::string();
}

uint64_t pictureSum(const ASVideoFrame* frame)
{
    const AVFrame* picture = frame->frame();
    uint64_t sum = 0;
    for (int y = 0; y < picture->height; ++y)
        for (int x = 0; x < picture->width; ++x)
            sum = sum * 31 + picture->data[0][y * picture->linesize[0] + x];
    return sum;
}

Ref<ASDemuxerSource> open(const std::string& path, bool cached, bool skipBeforeTarget)
{
    Ref<ASDemuxerSource> source(new ASDemuxerSource(path.c_str()));
    EXPECT_EQ(source->openIOSource(true), 0);
    source->setDecodeCacheEnabled(cached);
    source->setSkipFramesBeforeSeekTarget(skipBeforeTarget);
    return source;
}

// Every frame's picture by its time, decoded in full.
std::map<int64_t, uint64_t> allPictures(const std::string& path)
{
    std::map<int64_t, uint64_t> pictures;
    Ref<ASDemuxerSource> source = open(path, false, false);
    while (ASVideoFrame* frame = source->nextVideo()) {
        Ref<ASVideoFrame> held(frame);
        pictures[frame->getFramePts()] = pictureSum(frame);
    }
    return pictures;
}

class SeekSkipTest : public testing::TestWithParam<bool> {};

}  // namespace

TEST_P(SeekSkipTest, HandsOutTheFramesFromTheTargetOnAsDecodedInFull)
{
    const std::string path = bFrameClip();
    ASSERT_FALSE(path.empty());
    const std::map<int64_t, uint64_t> reference = allPictures(path);
    ASSERT_EQ(reference.size(), 75u);

    Ref<ASDemuxerSource> source = open(path, GetParam(), true);
    // Every kind of frame at the target (the key frame, references, the B-frames
    // nothing refers to), a target between two frames, and going back.
    const int64_t targets[] = {1560000, 1600000, 1640000, 1680000, 1720000, 1730000, 2000000,
                               2040000, 2080000, 2120000, 2960000, 400000,  0};
    for (const int64_t target : targets) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(source->seekTo(target));
        const int64_t first = (target + kFrame - 1) / kFrame * kFrame;
        for (int64_t expected = first; expected < first + 4 * kFrame && expected < 3000000; expected += kFrame) {
            Ref<ASVideoFrame> frame(source->nextVideo());
            ASSERT_NE(frame, nullptr);
            EXPECT_NEAR(frame->getFramePts(), expected, 2);
            EXPECT_EQ(pictureSum(frame.get()), reference.at(frame->getFramePts()));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutCache, SeekSkipTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Cached" : "Direct"; });

TEST(ASDemuxerSeekTest, SkippingDecodesFewerFramesToReachTheTarget)
{
    const std::string path = bFrameClip();
    ASSERT_FALSE(path.empty());
    std::map<bool, int> decoded;
    for (const bool skip : {false, true}) {
        Ref<ASDemuxerSource> source = open(path, false, skip);
        ASSERT_TRUE(source->seekTo(1920000));
        const int before = source->getCurrentVideoCodecContext()->frame_number;
        Ref<ASVideoFrame> frame(source->nextVideo());
        while (frame && frame->getFramePts() < 1920000 - 2)
            frame = Ref<ASVideoFrame>(source->nextVideo());
        ASSERT_NE(frame, nullptr);
        EXPECT_NEAR(frame->getFramePts(), 1920000, 2);
        decoded[skip] = source->getCurrentVideoCodecContext()->frame_number - before;
    }
    // 49 frames from the key frame to the target; two of every three are
    // B-frames nothing refers to.
    EXPECT_GE(decoded[false], 49);
    EXPECT_LE(decoded[true], decoded[false] / 2);
    // Without skipping the source hands out the key frame first, as before.
    Ref<ASDemuxerSource> plain = open(path, false, false);
    ASSERT_TRUE(plain->seekTo(1920000));
    Ref<ASVideoFrame> first(plain->nextVideo());
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->getFramePts(), 0, 2);
}
