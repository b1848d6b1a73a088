// Every way a job can fail ends with the task saying why, in words for the
// user, readable when the owner hears of the end; and jobs failing side by
// side keep their own reasons.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <thread>

#include "ASLog.h"
#include "ASTranscodingMergeSource.h"
#include "TranscodeTestKit.h"

using namespace transcodetest;

namespace {

// One scripted failure: the source and preset plans given to runConversion, how to build the
// output path, the start codes that are accepted and the text the reason must begin with. The
// reason is only checked as a prefix, so a case may give the first words only; the
// unwritable-folder case ends its text at the colon.
struct FailureCase {
    const char* name;
    SyntheticPlan source;
    PresetPlan preset;
    // The output path, made inside a scratch folder that the case may prepare.
    std::function<std::string(const QTemporaryDir&)> output;
    // Accepted results of startTranscoding; 0 means the job runs and must
    // complete as failed.
    std::vector<int> started;
    const char* reason;
};

// Path of `name` inside the scratch folder; QTemporaryDir removes the folder when it is destroyed,
// so the path is usable only while `dir` lives.
std::string inside(const QTemporaryDir& dir, const char* name)
{
    return dir.filePath(name).toStdString();
}

// The plan keeps video enabled, so the stream is declared, but a length of 0 gives videoFrameCount
// 0: nextVideo returns null at once and decodeEnd(video) is already true, while 1 s of audio
// comes.
SyntheticPlan picturesNeverDecode()
{
    SyntheticPlan plan;
    plan.videoLength = 0; // the stream is there, no picture comes out of it
    plan.audioLength = kSecond;
    return plan;
}

// Both streams declared, neither yields a frame: both counts are 0, so every next call returns
// null from the start.
SyntheticPlan nothingDecodes()
{
    SyntheticPlan plan;
    plan.videoLength = 0;
    plan.audioLength = 0;
    return plan;
}

// Sound-only preset encoding AC-3 at `sampleRate`; with 12345 Hz the case expects startTranscoding
// to return kNoEncoder with an "Invalid argument" reason.
PresetPlan ac3At(int sampleRate)
{
    PresetPlan plan;
    plan.video = false;
    plan.audioCodec = ASCodecIDAC3;
    plan.sampleRate = sampleRate;
    return plan;
}

// A nonzero entry in `started` is a failure at start, after which nothing may reach the delegate;
// 0 means the job runs and must end with exactly one Failed completion. The full-disk case accepts
// either outcome.
std::vector<FailureCase> failureCases()
{
    return {
        { "encoder that cannot open", SyntheticPlan{}, ac3At(12345),
          [](const QTemporaryDir& dir) { return inside(dir, "ac3.mkv"); }, { ASTranscodingTask::kNoEncoder },
          "the AC-3 encoder could not be opened: Invalid argument" },
        { "unknown container extension", SyntheticPlan{}, PresetPlan{},
          [](const QTemporaryDir& dir) { return inside(dir, "clip.qqq"); }, { ASTranscodingTask::kNoEncoder },
          "no container is known for the extension \".qqq\"" },
        { "folder that cannot be written", SyntheticPlan{}, PresetPlan{},
          [](const QTemporaryDir&) { return std::string("/proc/quenra-reason-test.mkv"); },
          { ASTranscodingTask::kOutputFailed }, "the output file /proc/quenra-reason-test.mkv could not be created: " },
        { "full disk", SyntheticPlan{}, PresetPlan{},
          [](const QTemporaryDir& dir) {
              // The output is a symbolic link to /dev/full, so the path can be opened but every
              // write fails with "No space left on device"; the return value of QFile::link is not
              // checked.
              const QString link = dir.filePath("full.mkv");
              QFile::link("/dev/full", link);
              return link.toStdString();
          },
          { 0, ASTranscodingTask::kOutputFailed }, "writing the output failed: No space left on device" },
        { "no decodable picture", picturesNeverDecode(), PresetPlan{},
          [](const QTemporaryDir& dir) { return inside(dir, "no-picture.mkv"); }, { 0 },
          "no picture of the input's video could be decoded; the output holds only sound" },
        { "nothing decodable", nothingDecodes(), PresetPlan{},
          [](const QTemporaryDir& dir) { return inside(dir, "nothing.mkv"); }, { 0 },
          "nothing in the input could be decoded" },
    };
}

// Each case gets a fresh scratch folder, source and preset. ASLog streams are off for the whole
// loop and turned back on after it.
TEST(ASTranscodingTaskReason, EachFailureKeepsItsReason)
{
    ASLog::setStreamsEnabled(false);
    for (const FailureCase& c : failureCases()) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        Ref<SyntheticSource> source(new SyntheticSource(c.source));
        Ref<ASFormatDescription> preset = makePreset(c.preset);
        const RunResult run = runConversion(source.get(), preset.get(), c.output(dir));
        EXPECT_NE(std::find(c.started.begin(), c.started.end(), run.started), c.started.end()) << run.started;
        if (run.started == 0) {
            EXPECT_EQ(run.result, ASTranscodingCompleteFailed);
            EXPECT_EQ(run.completions, 1);
        } else {
            EXPECT_EQ(run.completions, 0) << "nothing reaches the delegate after a failed start";
        }
        // rfind with position 0 can only match at the start, so this is a starts-with test; a
        // mismatch gives npos, which is not 0.
        EXPECT_EQ(run.reason.rfind(c.reason, 0), 0u) << "reason: " << run.reason;
    }
    ASLog::setStreamsEnabled(true);
}

// A default 2 s synthetic clip into the default MKV preset must succeed; RecordingDelegate reads
// failureReason() on every completion, so this checks the reason stays empty on success.
TEST(ASTranscodingTaskReason, SuccessHasNoReason)
{
    const RunResult run = convertSynthetic(SyntheticPlan{}, PresetPlan{}, QuenraTestMedia::scratchPath("reason-ok.mkv"));
    ASSERT_EQ(run.started, 0);
    EXPECT_EQ(run.result, ASTranscodingCompleteSuccess);
    EXPECT_EQ(run.reason, "");
}

// checkTranscodeEnable is called without a task. The same `reason` string is reused; it is cleared
// before the passing call, so the empty result shows a passing check leaves no reason behind.
TEST(ASTranscodingTaskReason, PresetThatDoesNotFitTheSourceSaysWhy)
{
    SyntheticPlan noVideo;
    noVideo.video = false;
    SyntheticPlan noAudio;
    noAudio.audio = false;
    PresetPlan audioOnly;
    audioOnly.video = false;
    Ref<SyntheticSource> withoutVideo(new SyntheticSource(noVideo));
    Ref<SyntheticSource> withoutAudio(new SyntheticSource(noAudio));
    Ref<ASFormatDescription> videoPreset = makePreset(PresetPlan{});
    Ref<ASFormatDescription> audioPreset = makePreset(audioOnly);
    std::string reason;
    EXPECT_FALSE(ASTranscodingTask::checkTranscodeEnable(withoutVideo.get(), videoPreset.get(), &reason));
    EXPECT_EQ(reason, "the preset needs a video stream, which the source does not have");
    EXPECT_FALSE(ASTranscodingTask::checkTranscodeEnable(withoutAudio.get(), audioPreset.get(), &reason));
    EXPECT_EQ(reason, "the preset needs an audio stream, which the source does not have");
    reason.clear();
    // The default preset also asks for audio, yet a source without audio passes; in these calls
    // only the sound-only preset fails for a missing stream.
    EXPECT_TRUE(ASTranscodingTask::checkTranscodeEnable(withoutAudio.get(), videoPreset.get(), &reason));
    EXPECT_EQ(reason, "");
}

// Reason reported by FailingSource once it has failed; each case expects the task to report it
// word for word, also through a merge source.
constexpr const char* kEditFailure = "the subtitle /x/cues.srt: does not exist";

// A source whose edits stop applying after `pictures` pictures, as an
// editing source does: from then on no frame, both streams ended, and why.
class FailingSource : public SyntheticSource {
public:
    explicit FailingSource(int pictures) : SyntheticSource(SyntheticPlan{}), m_pictures(pictures) {}

    // Each call spends one picture, and once the count is 0 or less the source fails for good.
    // With 10, calls 1 to 10 deliver pictures 0 to 9 and the 11th sets m_failed. With 0, the first
    // call fails. After that both streams return null, decodeEnd reports both ended, and the
    // reason is non-empty.
    ASVideoFrame* nextVideo() override
    {
        if (m_pictures-- <= 0)
            m_failed = true;
        return m_failed ? nullptr : SyntheticSource::nextVideo();
    }
    ASAudioFrame* nextAudio() override { return m_failed ? nullptr : SyntheticSource::nextAudio(); }
    // Reporting ended as soon as the source fails means the end is not what decides the result:
    // the test expects Failed with the source's reason, not Success.
    bool decodeEnd(ASMediaType type) override { return m_failed || SyntheticSource::decodeEnd(type); }
    std::string sourceFailureReason() const override { return m_failed ? kEditFailure : ""; }

private:
    std::atomic<int> m_pictures;
    std::atomic<bool> m_failed{false};
};

// A source that cannot apply its edits fails the job with its reason, at
// once or part way, alone or as a member of a merge; never "success" with
// unedited pictures.
TEST(ASTranscodingTaskReason, SourceFailureEndsTheJobWithItsReason)
{
    // Each case builds its source through a factory, because a FailingSource keeps its failed
    // state and cannot be reused.
    struct Case {
        const char* name;
        std::function<ASTranscodingSource*()> source;
    };
    const Case cases[] = {
        {"at the first picture", [] { return new FailingSource(0); }},
        {"part way", [] { return new FailingSource(10); }},
        {"second member of a merge",
         [] {
             Ref<SyntheticSource> first(new SyntheticSource(SyntheticPlan{}));
             Ref<FailingSource> second(new FailingSource(5));
             return new ASTranscodingMergeSource({first.get(), second.get()});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ASTranscodingSource> source(c.source());
        Ref<ASFormatDescription> preset = makePreset(PresetPlan{});
        // The cases run one after another and write the same scratch file.
        const RunResult run = runConversion(source.get(), preset.get(), QuenraTestMedia::scratchPath("edit-failed.mkv"));
        ASSERT_EQ(run.started, 0);
        EXPECT_EQ(run.result, ASTranscodingCompleteFailed);
        EXPECT_EQ(run.reason, kEditFailure);
    }
}

// Two jobs failing at the same time, each for its own reason: neither sees
// the other's.
TEST(ASTranscodingTaskReason, TwoJobsAtOnceKeepTheirOwnReasons)
{
    // Thread a fails because no picture decodes; thread b fails because its start lies past the
    // end. Each thread writes only its own RunResult, and both are read only after both joins.
    ASLog::setStreamsEnabled(false);
    RunResult first;
    RunResult second;
    std::thread a([&] {
        Ref<SyntheticSource> source(new SyntheticSource(picturesNeverDecode()));
        Ref<ASFormatDescription> preset = makePreset(PresetPlan{});
        first = runConversion(source.get(), preset.get(), QuenraTestMedia::scratchPath("reason-a.mkv"));
    });
    std::thread b([&] {
        SyntheticPlan plan;
        // Both streams last 1 s here: 25 pictures and 46 whole audio frames of 1024 samples at 48
        // kHz.
        plan.videoLength = plan.audioLength = kSecond;
        Ref<SyntheticSource> source(new SyntheticSource(plan));
        Ref<ASFormatDescription> preset = makePreset(PresetPlan{});
        // Starts 5 s into a 1 s source.
        second = runConversion(source.get(), preset.get(), QuenraTestMedia::scratchPath("reason-b.mkv"), 5 * kSecond);
    });
    a.join();
    b.join();
    ASLog::setStreamsEnabled(true);
    EXPECT_EQ(first.result, ASTranscodingCompleteFailed);
    EXPECT_EQ(second.result, ASTranscodingCompleteFailed);
    EXPECT_EQ(first.reason, "no picture of the input's video could be decoded; the output holds only sound");
    EXPECT_EQ(second.reason, "the start lies past the end of the input");
}

} // namespace
