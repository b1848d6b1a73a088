/*
 * Checks how ASTimestampRepair picks presentation timestamps for video and audio frames, using
 * tables of cases. For video, the frame's own pts less the stream start wins, then its decode
 * timestamp, and otherwise the frame is placed one frame length after the last one, with an
 * out-flag reporting the gap. For audio, the frame's own pts wins, the first frame after a seek
 * lands on a whole frame before the seek target, and otherwise the last pts is advanced by the
 * frame's length.
 */
#include "ASTimestampRepair.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/avutil.h>
}

namespace {

// lastPts counts only when hasLast is set; expected is in timeBase ticks, and missing is the flag
// the call should write.
struct VideoCase {
    const char* name;
    int64_t pts;
    int64_t dts;
    AVRational frameRate;
    AVRational timeBase;
    int64_t startTime;
    int64_t lastPts;
    bool hasLast;
    int64_t expected;
    bool missing;
};

TEST(ASTimestampRepairTest, VideoTimestamps)
{
    // One frame at 25 fps lasts 1/25 s, which is 3600 ticks at 1/90000, so a frame after 3600
    // lands at 7200. A rate of 0 falls back to 25 fps: 40 ticks at 1/1000, giving 80. With no last
    // frame after a seek, the result is 0.
    const VideoCase cases[] = {
        { "own pts less the start", 9000, 8000, { 25, 1 }, { 1, 90000 }, 3600, 0, false, 5400, false },
        { "own pts, start unknown", 9000, 8000, { 25, 1 }, { 1, 90000 }, AV_NOPTS_VALUE, 0, false, 9000, false },
        { "decode timestamp only", AV_NOPTS_VALUE, 7200, { 25, 1 }, { 1, 90000 }, 3600, 0, false, 7200, false },
        { "neither: one frame later", AV_NOPTS_VALUE, AV_NOPTS_VALUE, { 25, 1 }, { 1, 90000 }, 0, 3600, true, 7200, true },
        { "neither, first after a seek", AV_NOPTS_VALUE, AV_NOPTS_VALUE, { 25, 1 }, { 1, 90000 }, 0, 0, false, 0, true },
        { "neither, rate unknown: 25 fps", AV_NOPTS_VALUE, AV_NOPTS_VALUE, { 0, 1 }, { 1, 1000 }, 0, 40, true, 80, true },
        { "rounded, not truncated", AV_NOPTS_VALUE, AV_NOPTS_VALUE, { 25, 1 }, { 1, 1200000 }, 0, 0, true, 48000, true },
    };
    for (const VideoCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts opposite to the expected value, so the check below fails unless videoPts actually
        // writes the flag.
        bool missing = !c.missing;
        EXPECT_EQ(ASTimestampRepair::videoPts(c.pts, c.dts, c.frameRate, c.timeBase, c.startTime, c.lastPts, c.hasLast,
                                              &missing),
                  c.expected);
        EXPECT_EQ(missing, c.missing);
    }
}

// seekTarget is in microseconds, as the 1.5 s case shows; samples over rate give the frame's
// length.
struct AudioCase {
    const char* name;
    int64_t pts;
    int samples;
    int rate;
    AVRational timeBase;
    int64_t startTime;
    bool firstAfterSeek;
    int64_t seekTarget;
    int64_t lastPts;
    int64_t expected;
};

TEST(ASTimestampRepairTest, AudioTimestamps)
{
    // Own pts less the start gives 48000 - 1024 = 46976. Without a pts, a frame follows the last
    // one by its length: 2048 + 1024 = 3072 at 1/48000. 1152 samples at 44100 Hz last 26.1 ms,
    // which is kept as 26 at 1/1000.
    const AudioCase cases[] = {
        { "own pts less the start", 48000, 1024, 48000, { 1, 48000 }, 1024, false, 0, 0, 46976 },
        { "own pts wins after a seek", 48000, 1024, 48000, { 1, 48000 }, AV_NOPTS_VALUE, true, 0, 0, 48000 },
        { "follows the last frame", AV_NOPTS_VALUE, 1024, 48000, { 1, 48000 }, 0, false, 0, 2048, 3072 },
        // 1.5 s = 72000 samples = 70.3 frames of 1024: frame 70 starts at 71680.
        { "first after a seek: whole frames", AV_NOPTS_VALUE, 1024, 48000, { 1, 48000 }, 0, true, 1500000, 9999, 71680 },
        { "truncated length", AV_NOPTS_VALUE, 1152, 44100, { 1, 1000 }, 0, false, 0, 0, 26 },
    };
    for (const AudioCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ASTimestampRepair::audioPts(c.pts, c.samples, c.rate, c.timeBase, c.startTime, c.firstAfterSeek,
                                              c.seekTarget, c.lastPts),
                  c.expected);
    }
}

} // namespace
