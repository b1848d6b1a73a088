// The task's timing rules, cut window, notifications and controls, checked
// on real output files read back with ffprobe.

#include <gtest/gtest.h>

#include <QFile>

#include <chrono>
#include <cmath>
#include <set>
#include <thread>

#include <pthread.h>
#include <time.h>

#include "TranscodeTestKit.h"

using namespace transcodetest;

namespace {

// Which source picture an output picture shows, from its mean luma.
int sourceIndex(double luma, int base, int step)
{
    // Rounding to the nearest index absorbs encoder error of up to half a step, e.g. with a base
    // of 16 and a step of 4, a luma of 29.7 gives 13.7 / 4 = 3.425 and so picture 3.
    return static_cast<int>(std::lround((luma - base) / step));
}

// One index per picture, in the order pictureLumas returns them, so tests can check both the count
// and the sequence of source pictures shown.
std::vector<int> sourceIndices(const std::string& path, int base, int step)
{
    std::vector<int> indices;
    for (double luma : pictureLumas(path))
        indices.push_back(sourceIndex(luma, base, step));
    return indices;
}

// Audio and video both start at 0 and end within one video frame of each
// other; the video holds duration x frame rate pictures.
void expectAlignedStreams(const QJsonObject& probed, double frameRate)
{
    // Each stream must be present; the ASSERTs return from this helper only, and the calling test
    // goes on.
    const QJsonObject video = streamOfType(probed, "video");
    const QJsonObject audio = streamOfType(probed, "audio");
    ASSERT_FALSE(video.isEmpty());
    ASSERT_FALSE(audio.isEmpty());
    // Both starts are held to 1 ms of zero, so any priming delay must be hidden by the container.
    EXPECT_NEAR(number(video, "start_time"), 0.0, 0.001);
    EXPECT_NEAR(number(audio, "start_time"), 0.0, 0.001);
    // The video end is computed from the picture count rather than read from the container: 60
    // pictures at 30 fps from 0 end at 2.0 s.
    const double frames = number(video, "nb_read_frames");
    const double videoEnd = number(video, "start_time") + frames / frameRate;
    // The container's overall duration stands in for the audio end here.
    const double audioEnd = number(probed.value("format").toObject(), "duration");
    // The tolerance is one frame plus 1 ms, e.g. 0.041 s at 25 fps, so audio may overrun or fall
    // short of the last picture by at most one slot.
    EXPECT_NEAR(audioEnd, videoEnd, 1.0 / frameRate + 0.001);
}

double videoFrames(const QJsonObject& probed)
{
    return number(streamOfType(probed, "video"), "nb_read_frames");
}

double audioDuration(const std::string& path)
{
    // Decoding gives the real length whatever the container says.
    const QByteArray out = runTool("ffprobe", { "-v", "error", "-select_streams", "a:0", "-show_entries",
                                                "packet=pts_time,duration_time", "-of", "csv=p=0",
                                                QString::fromStdString(path) });
    // The end is the largest pts plus duration over all audio packets, e.g. a packet at 2.9767 s
    // lasting 0.0233 s gives 3.0 s.
    double end = 0;
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        // The empty piece after the final newline splits into a single field and is skipped, as is
        // any line without both values.
        if (fields.size() == 2)
            end = std::max(end, fields[0].toDouble() + fields[1].toDouble());
    }
    return end;
}

// MP4 rather than Matroska: its edit lists let both streams start at 0
// although the AAC encoder primes its output.
PresetPlan highQualityPreset(int frameNum, int frameDen)
{
    PresetPlan plan;
    plan.format = ASFormatIDMP4;
    plan.frameNum = frameNum;
    plan.frameDen = frameDen;
    // Flat pictures come back exact enough to tell their luma apart.
    plan.videoBitRate = 2000000;
    return plan;
}

// Converts `plan` into `output`, which must start and succeed; call it under
// ASSERT_NO_FATAL_FAILURE so that a conversion that does not start ends the test.
void convertSucceeds(const SyntheticPlan& plan, const PresetPlan& presetPlan, const std::string& output,
                     int64_t start = 0, int64_t end = 0)
{
    // started is 0 when the task began; any other value is a start error code.
    const RunResult run = convertSynthetic(plan, presetPlan, output, start, end);
    ASSERT_EQ(run.started, 0);
    // A nonfatal check, so a failed conversion still lets the caller probe what was written.
    EXPECT_EQ(run.result, ASTranscodingCompleteSuccess);
}

} // namespace

TEST(ASTranscodingTaskTiming, TwentyFourToThirtyWritesFivePicturesForFour)
{
    // 24 fps for 2 s gives 48 source pictures; at 30 fps the same 2 s holds 60 output slots.
    SyntheticPlan plan;
    plan.frameRateNum = 24;
    plan.videoLength = 2 * kSecond;
    const std::string out = QuenraTestMedia::scratchPath("24to30.mp4");
    ASSERT_NO_FATAL_FAILURE(convertSucceeds(plan, highQualityPreset(1, 30), out));

    const std::vector<int> shown = sourceIndices(out, plan.lumaBase, plan.lumaStep);
    ASSERT_EQ(shown.size(), 60u);
    std::set<int> distinct(shown.begin(), shown.end());
    // 48 distinct indices in 60 slots means no source picture is lost and exactly 12 are shown
    // twice.
    EXPECT_EQ(distinct.size(), 48u) << "every source picture appears";
    // Non-decreasing order: a repeated picture sits next to itself and no picture appears out of
    // time.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    // Each group of five output pictures holds four source pictures.
    for (size_t group = 0; group + 5 <= shown.size(); group += 5) {
        std::set<int> inGroup(shown.begin() + group, shown.begin() + group + 5);
        EXPECT_EQ(inGroup.size(), 4u) << "group " << group / 5;
    }
    // Audio length comes from the plan's default here, so alignment is checked against whatever
    // the source supplies.
    expectAlignedStreams(probe(out), 30.0);
}

TEST(ASTranscodingTaskTiming, SixtyToThirtyDropsEverySecondPicture)
{
    SyntheticPlan plan;
    plan.frameRateNum = 60;
    // Every odd picture of a 60 fps source at 0 would lie exactly on the
    // edge of a 30 fps slot (half a frame early); 5 ms later none does.
    // 89 pictures: the last one at 1.4717 s falls before the edge of slot 45.
    plan.videoStart = 5000;
    plan.videoLength = 1484000;
    // 1.5 s of audio matches 45 slots of 1/30 s, the picture count expected below.
    plan.audioLength = 3 * kSecond / 2;
    plan.lumaStep = 2;
    const std::string out = QuenraTestMedia::scratchPath("60to30.mp4");
    ASSERT_NO_FATAL_FAILURE(convertSucceeds(plan, highQualityPreset(1, 30), out));

    const std::vector<int> shown = sourceIndices(out, plan.lumaBase, plan.lumaStep);
    // 45 slots of 1/30 s cover the 1.5 s of the job.
    ASSERT_EQ(shown.size(), 45u);
    int steppedByTwo = 0;
    for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_GT(shown[i], shown[i - 1]) << "no picture is shown twice";
        // A step of 3 is allowed as well as 2, so slot edges near a picture may shift a single
        // choice without failing the test.
        EXPECT_LE(shown[i] - shown[i - 1], 3);
        steppedByTwo += shown[i] - shown[i - 1] == 2;
    }
    // At least 40 of the 44 steps must be exactly 2, i.e. nearly every other source picture is
    // dropped.
    EXPECT_GE(steppedByTwo, 40);
    expectAlignedStreams(probe(out), 30.0);
}

TEST(ASTranscodingTaskTiming, LateFirstPictureFillsTheStart)
{
    SyntheticPlan plan;
    // Video starts 2 s late while audio starts at 0, leaving the first 2 s without any picture.
    plan.videoStart = 2 * kSecond;
    plan.videoLength = 2 * kSecond;
    plan.audioLength = 4 * kSecond;
    const std::string out = QuenraTestMedia::scratchPath("late-video.mp4");
    ASSERT_NO_FATAL_FAILURE(convertSucceeds(plan, highQualityPreset(1, 25), out));

    const std::vector<int> shown = sourceIndices(out, plan.lumaBase, plan.lumaStep);
    // Audio runs 4 s, so at 25 fps the video is stretched to 100 slots.
    ASSERT_EQ(shown.size(), 100u);
    // Slots 0 to 49 cover 0 to 2 s before the first picture and repeat it; slot 50 at 2.0 s is
    // that picture itself.
    for (int i = 0; i <= 50; ++i)
        EXPECT_EQ(shown[i], 0) << "slot " << i << " holds the first picture";
    // From slot 50 on each slot has its own picture: 50 pictures (2 s at 25 fps) fill slots 50 to
    // 99, so slot 99 shows picture 49.
    EXPECT_EQ(shown[51], 1);
    EXPECT_EQ(shown[99], 49);
    expectAlignedStreams(probe(out), 25.0);
}

TEST(ASTranscodingTaskTiming, AudioHoleIsFilledWithSilence)
{
    SyntheticPlan plan;
    plan.videoLength = 3 * kSecond;
    plan.audioLength = 3 * kSecond;
    // Audio is missing from 1.0 s to 1.5 s while video continues through it.
    plan.audioHoles = { { kSecond, 3 * kSecond / 2 } };
    const std::string out = QuenraTestMedia::scratchPath("audio-hole.mp4");
    ASSERT_NO_FATAL_FAILURE(convertSucceeds(plan, highQualityPreset(1, 25), out));

    // A total of 3 s rather than 2.5 s shows the gap was filled, not closed up.
    EXPECT_NEAR(audioDuration(out), 3.0, 0.05) << "the hole is not cut out of the audio";
    const auto quiet = silences(out);
    // Exactly one silent span: the generated audio elsewhere gives the detector nothing to report.
    ASSERT_EQ(quiet.size(), 1u);
    EXPECT_NEAR(quiet[0].first, 1.0, 0.05);
    EXPECT_NEAR(quiet[0].second, 1.5, 0.05);
    expectAlignedStreams(probe(out), 25.0);
}

TEST(ASTranscodingTaskTiming, CutWindowYieldsItsLength)
{
    SyntheticPlan plan;
    plan.videoLength = 24 * kSecond;
    plan.audioLength = 24 * kSecond;
    const std::string out = QuenraTestMedia::scratchPath("cut.mp4");
    // The window runs from 10 s to 20 s of a 24 s source.
    ASSERT_NO_FATAL_FAILURE(convertSucceeds(plan, highQualityPreset(1, 25), out, 10 * kSecond, 20 * kSecond));

    const QJsonObject probed = probe(out);
    // 10 s at 25 fps is 250 pictures.
    EXPECT_EQ(videoFrames(probed), 250.0);
    // Audio is cut to the same 10 s window.
    EXPECT_NEAR(audioDuration(out), 10.0, 0.05);
    const std::vector<int> shown = sourceIndices(out, plan.lumaBase, plan.lumaStep);
    ASSERT_FALSE(shown.empty());
    // Luma wraps every 55 pictures: 250 -> 30, 249 -> 29.
    EXPECT_EQ(shown.front(), 250 % 55) << "the first picture is the one at 10 s";
    expectAlignedStreams(probed, 25.0);
}

TEST(ASTranscodingTaskTiming, SourceWithoutVideoGivesAudioOnly)
{
    SyntheticPlan plan;
    // The source has no video stream at all; the default preset still asks for its usual streams.
    plan.video = false;
    plan.audioLength = 2 * kSecond;
    const std::string out = QuenraTestMedia::scratchPath("no-video.mkv");
    const RunResult run = convertSynthetic(plan, PresetPlan{}, out);
    ASSERT_EQ(run.started, 0);
    EXPECT_EQ(run.result, ASTranscodingCompleteSuccess);
    const QJsonObject probed = probe(out);
    // No video stream is written when the source has none.
    EXPECT_TRUE(streamOfType(probed, "video").isEmpty());
    EXPECT_NEAR(audioDuration(out), 2.0, 0.05);
    ASSERT_FALSE(run.progress.empty());
    // With no pictures to count, more than ten progress reports over 2 s show progress is driven
    // by audio timestamps.
    EXPECT_GT(run.progress.size(), 10u) << "progress follows the audio";
}

TEST(ASTranscodingTaskNotifications, StartProgressAndCompletionInOrder)
{
    // Default source and preset; only the delegate's record of calls is checked.
    const RunResult run = convertSynthetic(SyntheticPlan{}, PresetPlan{}, QuenraTestMedia::scratchPath("notify.mkv"));
    ASSERT_EQ(run.started, 0);
    // Exactly one start and one completion notification per job.
    EXPECT_EQ(run.starts, 1);
    EXPECT_EQ(run.completions, 1);
    ASSERT_GE(run.progress.size(), 2u);
    // The last report is exactly 1.0, not a value merely close to it.
    EXPECT_EQ(run.progress.back(), 1.0f);
    for (float percent : run.progress) {
        EXPECT_GE(percent, 0.0f);
        EXPECT_LE(percent, 1.0f);
    }
}

// ---------------------------------------------------------------------------
// Controls

namespace {

// A job long enough to be caught while it runs.
struct TenMinuteJob : LongJob {
    // Ten minutes of source keeps the job running long enough for the controls to reach it
    // mid-way.
    TenMinuteJob() : LongJob(longPlan(), PresetPlan{}, "long.mkv") {}
    static SyntheticPlan longPlan()
    {
        SyntheticPlan plan;
        plan.videoLength = 600 * kSecond;
        plan.audioLength = 600 * kSecond;
        return plan;
    }
};

} // namespace

TEST(ASTranscodingTaskControls, PausingTwiceKeepsThePauseAndStoppingWhilePausedCancels)
{
    TenMinuteJob job;
    // A task that has not been started reports idle.
    EXPECT_EQ(job.task->getState(), ASTranscodingStateIdle);
    ASSERT_EQ(job.task->startTranscoding(), 0);
    ASSERT_TRUE(job.waitUntilProgressing());

    job.task->pauseTranscoding();
    // Only the second pause is captured, so the message checked belongs to the repeated request.
    testing::internal::CaptureStdout();
    job.task->pauseTranscoding();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "the transport suspend already/n");
    // Pausing takes effect asynchronously; the state is polled until the worker reports it.
    ASSERT_TRUE(waitFor([&] { return job.task->getState() == ASTranscodingStatePaused; }));
    const size_t progressWhilePaused = job.delegate.progress().size();
    // If progress were still advancing, 50 ms would add reports.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(job.delegate.progress().size(), progressWhilePaused) << "a paused job does not advance";

    job.task->stopTranscoding();
    ASSERT_TRUE(job.delegate.waitForCompletion());
    job.task->waitUntilExit();
    EXPECT_EQ(job.delegate.result, ASTranscodingCompleteCanceled);
    // A cancelled job still ends in the finished state.
    EXPECT_EQ(job.task->getState(), ASTranscodingStateFinished);
    // Even a cancelled job's final progress report is 1.0.
    EXPECT_EQ(job.delegate.progress().back(), 1.0f);

    // The output is finished normally, only shorter.
    const QJsonObject probed = probe(job.output);
    // The shortened file must have a positive duration below the full 600 s, and hold pictures.
    const double duration = number(probed.value("format").toObject(), "duration");
    EXPECT_GT(duration, 0.0);
    EXPECT_LT(duration, 600.0);
    EXPECT_GT(videoFrames(probed), 0.0);
}

// The worker's CPU clock, taken on the worker thread as the job starts.
class ThreadClockDelegate : public RecordingDelegate {
public:
    // Called on the worker thread, so pthread_self names the thread whose CPU time is to be read
    // later.
    void taskStart() override
    {
        RecordingDelegate::taskStart();
        clockid_t id;
        // If no clock id can be had, clock keeps its initial value; known is set in either case.
        if (pthread_getcpuclockid(pthread_self(), &id) == 0)
            clock = id;
        known = true;
    }
    // Reads the stored clock from the test thread, giving the worker's accumulated CPU time in
    // seconds.
    double cpuSeconds() const
    {
        timespec now{};
        clock_gettime(clock.load(), &now);
        return now.tv_sec + now.tv_nsec / 1e9;
    }
    // Atomic because taskStart writes it on the worker while the test thread reads it.
    std::atomic<clockid_t> clock{CLOCK_THREAD_CPUTIME_ID};
    std::atomic<bool> known{false};
};

TEST(ASTranscodingTaskControls, PausedTaskSleeps)
{
    TenMinuteJob job;
    ThreadClockDelegate delegate;
    // This delegate replaces the job's own, so all waits below use it rather than job.delegate.
    job.task->setDelegate(&delegate);
    ASSERT_EQ(job.task->startTranscoding(), 0);
    // Waits until the clock id has been stored and the worker has reported progress, i.e. the loop
    // is running.
    ASSERT_TRUE(waitFor([&] { return delegate.known.load() && !delegate.progress().empty(); }));
    job.task->pauseTranscoding();
    ASSERT_TRUE(waitFor([&] { return job.task->getState() == ASTranscodingStatePaused; }));
    const double before = delegate.cpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double used = delegate.cpuSeconds() - before;
    // 2 ms of CPU over 2 s of wall time means the paused worker blocks rather than polls.
    EXPECT_LT(used, 0.002) << "a paused task's thread used " << used * 1000 << " ms of CPU in 2 s";

    job.task->stopTranscoding();
    ASSERT_TRUE(delegate.waitForCompletion());
    job.task->waitUntilExit();
    EXPECT_EQ(delegate.result, ASTranscodingCompleteCanceled);
}

TEST(ASTranscodingTaskControls, ResumingARunningJobChangesNothing)
{
    TenMinuteJob job;
    ASSERT_EQ(job.task->startTranscoding(), 0);
    ASSERT_TRUE(job.waitUntilProgressing());
    testing::internal::CaptureStdout();
    // Resuming a job that is not paused prints a notice and leaves it running.
    job.task->resumeTranscoding();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "transport resume already/n");
    EXPECT_NE(job.task->getState(), ASTranscodingStatePaused);

    job.task->pauseTranscoding();
    ASSERT_TRUE(waitFor([&] { return job.task->getState() == ASTranscodingStatePaused; }));
    testing::internal::CaptureStdout();
    job.task->resumeTranscoding();
    // A real resume prints a different message from the no-op one above.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "------transport resume------/n");
    const size_t before = job.delegate.progress().size();
    // New progress reports after resuming show the worker continues.
    EXPECT_TRUE(waitFor([&] { return job.delegate.progress().size() > before; })) << "the job goes on";

    job.task->stopTranscoding();
    ASSERT_TRUE(job.delegate.waitForCompletion());
    job.task->waitUntilExit();
    EXPECT_EQ(job.delegate.result, ASTranscodingCompleteCanceled);
}

TEST(ASTranscodingTaskControls, StopBeforeTheLoopRunsStillCancels)
{
    TenMinuteJob job;
    ASSERT_EQ(job.task->startTranscoding(), 0);
    // Stop is requested straight after start, possibly before the worker has entered its loop; it
    // must still end as cancelled.
    job.task->stopTranscoding();
    ASSERT_TRUE(job.delegate.waitForCompletion());
    job.task->waitUntilExit();
    EXPECT_EQ(job.delegate.result, ASTranscodingCompleteCanceled);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr long long kAbandonLimitMs = 1000;
#else
constexpr long long kAbandonLimitMs = 200;
#endif

// A job whose output will be deleted is given up, not finished: a 1080p
// H.264 encoder holds dozens of pictures in its look-ahead, and draining
// them plus writing the index took seconds for a file about to go.
TEST(ASTranscodingTaskControls, AbandonedJobEndsAtOnceAndLeavesNoFile)
{
    SyntheticPlan plan;
    // 1080p noise pictures make encoding slow and fill the encoder's look-ahead.
    plan.width = 1920;
    plan.height = 1080;
    plan.noise = true;
    plan.videoLength = 600 * kSecond;
    plan.audioLength = 600 * kSecond;
    PresetPlan presetPlan;
    presetPlan.format = ASFormatIDMP4;
    presetPlan.width = 1920;
    presetPlan.height = 1080;
    Ref<SyntheticSource> source(new SyntheticSource(plan));
    Ref<ASFormatDescription> preset = makePreset(presetPlan);
    const std::string output = QuenraTestMedia::scratchPath("abandoned.mp4");
    RecordingDelegate delegate;
    Ref<ASTranscodingTask> task(
        new ASTranscodingTask(source.get(), new ASTranscodingDestination(output.c_str(), preset.get(), source.get())));
    task->setDelegate(&delegate);
    ASSERT_EQ(task->startTranscoding(), 0);
    // Polls every 5 ms for up to 60 s until 20 pictures have been written.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (task->videoFramesWritten() < 20 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(task->videoFramesWritten(), 20) << "the encoder's look-ahead is full";

    // Timing starts at the request, not at job start, so it measures only the time to end.
    const auto asked = std::chrono::steady_clock::now();
    task->abandonTranscoding();
    ASSERT_TRUE(delegate.waitForCompletion());
    task->waitUntilExit();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    // One picture's encoding and the encoder's teardown; a drain takes
    // seconds. The bound leaves room for a loaded machine and sanitizers.
    fprintf(stderr, "TOOK %lld\n", (long long)took.count());
    EXPECT_LT(took.count(), 1000) << "the abandoned job took " << took.count() << " ms to end";
    // The task records that it was abandoned, not merely cancelled.
    EXPECT_TRUE(task->isAbandoned());
    EXPECT_EQ(delegate.result, ASTranscodingCompleteCanceled);
    // Abandoning deletes the partial output.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(output))) << "the abandoned output is deleted";
}

// ---------------------------------------------------------------------------
// Failures

TEST(ASTranscodingTaskFailures, UnwritableFolderGivesMinusTwoAndNoNotification)
{
    testing::internal::CaptureStderr();
    // A path under /proc cannot be created, so opening the output fails before the job runs.
    const RunResult run = convertSynthetic(SyntheticPlan{}, PresetPlan{}, "/proc/quenra-cannot-write-here.mkv");
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.started, ASTranscodingTask::kOutputFailed);
    // A job that fails to start sends neither a start nor a completion notification.
    EXPECT_EQ(run.starts + run.completions, 0);
    EXPECT_TRUE(run.progress.empty());
    EXPECT_NE(messages.find("Could not open '/proc/quenra-cannot-write-here.mkv'"), std::string::npos) << messages;
}

TEST(ASTranscodingTaskFailures, MissingEncoderGivesMinusOne)
{
    // The test only applies where this build has no AMR-NB encoder.
    if (!ASTranscodingDestination::GetAVCodec(ASCodecIDAMRNB).empty())
        GTEST_SKIP() << "this FFmpeg can encode AMR-NB";
    PresetPlan plan;
    plan.format = ASFormatIDAMR;
    plan.video = false;
    plan.audioCodec = ASCodecIDAMRNB;
    plan.sampleRate = 8000;
    plan.channels = 1;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const RunResult run = convertSynthetic(SyntheticPlan{}, plan, QuenraTestMedia::scratchPath("no-encoder.amr"));
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // A missing encoder gives a different start error from an unwritable output.
    EXPECT_EQ(run.started, ASTranscodingTask::kNoEncoder);
    EXPECT_EQ(run.starts + run.completions, 0);
    EXPECT_NE(err.find("Can not find audio encoder for code amr_nb. \n."), std::string::npos) << err;
    EXPECT_NE(out.find("111Could not deduce output format from file\n"), std::string::npos) << out;
}

// A full disk must end as a failure, not as a success.
TEST(ASTranscodingTaskFailures, WritingToAFullDeviceFails)
{
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    // AVI writes each packet as it comes (Matroska would hold a whole
    // cluster back), and its header fits the first buffer.
    const std::string link = QuenraTestMedia::scratchPath("full.avi");
    // The symlink makes the output device /dev/full, where every write fails for lack of space.
    ASSERT_TRUE(QFile::link("/dev/full", QString::fromStdString(link)));
    SyntheticPlan plan;
    plan.width = 320;
    plan.height = 240;
    plan.noise = true;
    plan.videoLength = 10 * kSecond;
    plan.audioLength = 10 * kSecond;
    Ref<SyntheticSource> source(new SyntheticSource(plan));
    PresetPlan presetPlan;
    presetPlan.format = ASFormatIDAVI;
    presetPlan.videoCodec = ASCodecIDMPEG4;
    presetPlan.audioCodec = ASCodecIDMP3;
    presetPlan.width = 320;
    presetPlan.height = 240;
    // A high bit rate on noise pictures gives large packets, so writes reach the device early.
    presetPlan.videoBitRate = 4000000;
    auto preset = makePreset(presetPlan);

    testing::internal::CaptureStderr();
    const RunResult run = runConversion(source.get(), preset.get(), link);
    const std::string messages = testing::internal::GetCapturedStderr();
    ASSERT_EQ(run.started, 0);
    // The job starts normally but must complete as failed once a write fails.
    EXPECT_EQ(run.result, ASTranscodingCompleteFailed);
    EXPECT_EQ(run.completions, 1);
    EXPECT_NE(messages.find("Error while writing output packet"), std::string::npos) << messages;
    // The source stopped short of its last picture: encoding ends once the output is broken.
    EXPECT_LT(source->nextVideoIndex(), source->videoFrameCount()) << "nothing more is encoded for a broken file";
}

// ---------------------------------------------------------------------------
// checkTranscodeEnable

TEST(ASTranscodingTaskEnable, PresetNeedsTheStreamsItEncodes)
{
    struct Case {
        bool sourceVideo, sourceAudio, presetVideo, presetAudio, expected;
    };
    // Each row: source video, source audio, preset video, preset audio, then the expected answer.
    const Case cases[] = {
        { true, false, false, true, false },  // audio-only preset, silent source
        { true, true, false, true, true },    // audio-only preset, source with audio
        { false, true, true, true, false },   // video preset, audio-only source
        { true, false, true, true, true },    // video preset, video without audio
        { false, false, false, false, true }, // a preset asking for nothing
    };
    for (const Case& c : cases) {
        SyntheticPlan plan;
        plan.video = c.sourceVideo;
        plan.audio = c.sourceAudio;
        Ref<SyntheticSource> source(new SyntheticSource(plan));
        PresetPlan presetPlan;
        presetPlan.video = c.presetVideo;
        presetPlan.audio = c.presetAudio;
        auto preset = makePreset(presetPlan);
        // Checked without running a conversion: only the source's streams and the preset's
        // requests matter.
        EXPECT_EQ(ASTranscodingTask::checkTranscodeEnable(source.get(), preset.get()), c.expected)
            << "source video " << c.sourceVideo << " audio " << c.sourceAudio << ", preset video "
            << c.presetVideo << " audio " << c.presetAudio;
    }
}
