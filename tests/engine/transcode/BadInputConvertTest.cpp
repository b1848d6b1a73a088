// Damaged, empty and odd inputs through the decoder and the conversion
// task: nothing may crash or hang, a damaged packet may cost only
// its own picture, and an output without frames is never a success.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <functional>

#include "ASDemuxerSource.h"
#include "BadInputFixtures.h"
#include "TranscodeTestKit.h"

using namespace transcodetest;
using namespace badinput;


// A damaged packet in the middle of a long group of pictures: the decoder
// skips it and goes on from its reference pictures. Resetting the decoder
// instead lost every picture up to the next key frame.
TEST(BadInputDecode, DamagedPacketsCostOnlyTheirOwnPictures)
{
    struct Case {
        const char* name;
        std::string path;
        size_t minimum;
        size_t maximum;
    };
    const Case cases[] = {
        { "intact", intactClip(), 50, 50 },
        { "packet 12 damaged", oneDamagedPacket(), 48, 50 },
        { "every packet damaged", allVideoDamaged(), 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.path.empty());
        Ref<ASDemuxerSource> source(new ASDemuxerSource(c.path.c_str()));
        testing::internal::CaptureStderr();
        ASSERT_EQ(source->openIOSource(true), 0);
        size_t pictures = 0;
        for (int polls = 0;; ++polls) {
            ASSERT_LT(polls, 10000) << "the video never ends";
            if (Ref<ASVideoFrame> frame{ source->nextVideo() })
                ++pictures;
            else if (source->decodeEnd(ASMediaTypeVideo))
                break;
        }
        testing::internal::GetCapturedStderr();
        EXPECT_GE(pictures, c.minimum);
        EXPECT_LE(pictures, c.maximum);
    }
}

// A job that writes no frame at all (a window past the end, an input of
// which nothing decodes) completes as failed, not as a success.
TEST(BadInputConvert, JobWithoutAnyFrameFails)
{
    struct Case {
        const char* name;
        int64_t start;
        int64_t end;
        int expected;
    };
    const Case cases[] = {
        { "whole input", 0, 0, ASTranscodingCompleteSuccess },
        { "window inside", kSecond / 2, kSecond, ASTranscodingCompleteSuccess },
        { "start past the end", 5 * kSecond, 0, ASTranscodingCompleteFailed },
        { "window past the end", 5 * kSecond, 6 * kSecond, ASTranscodingCompleteFailed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticPlan plan;
        plan.videoLength = plan.audioLength = 2 * kSecond;
        Ref<SyntheticSource> source(new SyntheticSource(plan));
        Ref<ASFormatDescription> preset = makePreset(PresetPlan{});
        testing::internal::CaptureStderr();
        const RunResult run = runConversion(source.get(), preset.get(), QuenraTestMedia::scratchPath("window.mkv"),
                                            c.start, c.end);
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(run.started, 0);
        EXPECT_EQ(run.result, c.expected);
        EXPECT_EQ(run.completions, 1);
    }

    // The same through the decoder: a file whose video never decodes.
    const std::string damaged = allVideoDamaged();
    ASSERT_FALSE(damaged.empty());
    Ref<ASDemuxerSource> source(new ASDemuxerSource(damaged.c_str()));
    Ref<ASFormatDescription> preset = makePreset(PresetPlan{});
    testing::internal::CaptureStderr();
    ASSERT_EQ(source->openIOSource(true), 0);
    const RunResult run = runConversion(source.get(), preset.get(), QuenraTestMedia::scratchPath("undecodable.mkv"));
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(run.started, 0);
    EXPECT_EQ(run.result, ASTranscodingCompleteFailed);
}
