// A conversion runs in stages on threads of their own: the output is the
// one the stages give one after the other on one thread, and pause, stop and
// give-up still work while every queue between them is full.

#include <gtest/gtest.h>

#include <QFile>

#include <chrono>
#include <functional>
#include <thread>

#include <sys/resource.h>

#include "ASDemuxerSource.h"
#include "TranscodeTestKit.h"

using namespace transcodetest;

namespace {

// The MD5 of every packet of the file, stream by stream in file order.
QByteArray packetHashes(const std::string& path)
{
    return runTool("ffprobe", { "-v", "error", "-show_packets", "-show_data_hash", "MD5", "-show_entries",
                                "packet=stream_index,pts,dts,flags,data_hash", "-of", "csv=p=0",
                                QString::fromStdString(path) });
}

std::string convertOnce(ASTranscodingSource* source, const ASFormatDescription* preset, bool pipelined,
                        const std::string& name)
{
    const std::string output = QuenraTestMedia::scratchPath(name);
    RecordingDelegate delegate;
    Ref<ASTranscodingTask> task(
        new ASTranscodingTask(source, new ASTranscodingDestination(output.c_str(), preset, source)));
    task->setDelegate(&delegate);
    task->setPipelined(pipelined);
    EXPECT_EQ(task->startTranscoding(), 0);
    EXPECT_TRUE(delegate.waitForCompletion());
    task->waitUntilExit();
    EXPECT_EQ(delegate.result, ASTranscodingCompleteSuccess);
    return output;
}

double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

// Pictures no encoder can squeeze: the encoder is the slowest stage, so the
// queues before it fill up.
struct LoadedJob : LongJob {
    LoadedJob() : LongJob(plan(), presetPlan(), "loaded.mkv") {}
    static SyntheticPlan plan()
    {
        SyntheticPlan plan;
        plan.width = 320;
        plan.height = 240;
        plan.noise = true;
        plan.videoLength = 600 * kSecond;
        plan.audioLength = 600 * kSecond;
        return plan;
    }
    static PresetPlan presetPlan()
    {
        PresetPlan plan;
        plan.width = 320;
        plan.height = 240;
        return plan;
    }
};

} // namespace

// Frames reach the encoders in the same order and with the same timestamps
// as when one thread did everything: the files are the same, packet for
// packet. Decoded input with sound and generated input re-timed from 24 to
// 30 pictures a second.
TEST(ASTranscodingStages, OutputEqualsTheOneThreadOutput)
{
    const auto decoded = []() -> ASTranscodingSource* {
        auto* source = new ASDemuxerSource(QuenraTestMedia::path(QuenraTestMedia::GreyMarkerMkv).c_str());
        EXPECT_EQ(source->openIOSource(true), 0);
        return source;
    };
    const auto generated = []() -> ASTranscodingSource* {
        SyntheticPlan plan;
        plan.frameRateNum = 24;
        plan.videoLength = 3 * kSecond;
        plan.audioLength = 3 * kSecond;
        return new SyntheticSource(plan);
    };
    PresetPlan small;
    small.width = 320;
    small.height = 240;
    PresetPlan thirty;
    thirty.frameNum = 1;
    thirty.frameDen = 30;
    struct Case {
        const char* name;
        std::function<ASTranscodingSource*()> open;
        PresetPlan preset;
    };
    for (const Case& c : { Case{ "decoded", decoded, small }, Case{ "re-timed", generated, thirty } }) {
        SCOPED_TRACE(c.name);
        Ref<ASFormatDescription> preset = makePreset(c.preset);
        Ref<ASTranscodingSource> first(c.open());
        const std::string oneThread = convertOnce(first.get(), preset.get(), false, "one-thread.mkv");
        Ref<ASTranscodingSource> second(c.open());
        const std::string stages = convertOnce(second.get(), preset.get(), true, "stages.mkv");
        const QByteArray expected = packetHashes(oneThread);
        EXPECT_GT(expected.count('\n'), 100);
        EXPECT_EQ(packetHashes(stages), expected);
    }
}

// Stopping finishes the file with every frame the task had handed over,
// including those still waiting in the queues.
TEST(ASTranscodingStages, StopUnderLoadKeepsEveryFrameHandedOver)
{
    LoadedJob job;
    ASSERT_TRUE(job.startAndWaitForPictures(40));
    job.task->stopTranscoding();
    ASSERT_TRUE(job.delegate.waitForCompletion());
    job.task->waitUntilExit();
    EXPECT_EQ(job.delegate.result, ASTranscodingCompleteCanceled);
    const QJsonObject probed = probe(job.output);
    EXPECT_EQ(number(streamOfType(probed, "video"), "nb_read_frames"), job.task->videoFramesWritten());
    EXPECT_LT(job.task->videoFramesWritten(), job.source->videoFrameCount());
}

// A paused job costs nothing: the re-timing waits, and the stages around it
// run dry or wait for room.
TEST(ASTranscodingStages, PausedJobUsesNoProcessorTime)
{
    LoadedJob job;
    ASSERT_TRUE(job.startAndWaitForPictures(20));
    job.task->pauseTranscoding();
    ASSERT_TRUE(waitFor([&] { return job.task->getState() == ASTranscodingStatePaused; }));
    // The frames already queued for the encoder are finished first.
    const int64_t written = job.task->videoFramesWritten();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double before = processorSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double used = processorSeconds() - before;
    EXPECT_LT(used, 0.05) << "the paused job's threads used " << used * 1000 << " ms of CPU in 2 s";
    EXPECT_EQ(job.task->videoFramesWritten(), written) << "a paused job hands nothing on";

    job.task->resumeTranscoding();
    EXPECT_TRUE(waitFor([&] { return job.task->videoFramesWritten() > written; })) << "the job goes on";
    job.task->abandonTranscoding();
    ASSERT_TRUE(job.delegate.waitForCompletion());
    job.task->waitUntilExit();
    EXPECT_EQ(job.delegate.result, ASTranscodingCompleteCanceled);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(job.output)));
}
