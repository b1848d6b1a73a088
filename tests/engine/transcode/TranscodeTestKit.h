/*
 * Turns SyntheticPlan values into generated frames through SyntheticSource and PresetPlan values
 * into ASFormatDescription presets through makePreset. runConversion puts both into an
 * ASTranscodingTask with a RecordingDelegate, starts it and blocks until the delegate hears of the
 * end. The task's worker thread fills the delegate under its mutex, and the task's failure reason
 * is copied inside the completion call. The test thread reads the delegate only after the wait
 * returns. LongJob keeps the same pieces alive for tests that act on a running task. The last
 * helpers run ffprobe or ffmpeg on the written file and parse their text or JSON output.
 */
#pragma once

// Helpers shared by the transcoding tests: a synthetic frame source whose
// timing a test chooses, presets built in code, a recording task delegate,
// a one-call conversion, and read-backs of the output through ffprobe.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "ASAudioDescription.h"
#include "ASAudioFrame.h"
#include "ASBufferSrcParameter.h"
#include "ASFormatDescription.h"
#include "ASTimebase.h"
#include "ASTranscodingDestination.h"
#include "ASTranscodingSource.h"
#include "ASTranscodingTask.h"
#include "ASVideoDescription.h"
#include "ASVideoFrame.h"
#include "QuenraTestMedia.h"
#include "QuenraTestRef.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

namespace transcodetest {

using quenratest::Ref;
using quenratest::Releaser;

// Ticks per second: every plan time and every start or end given to runConversion is in
// microseconds, so 3 * kSecond is 3 s.
constexpr int64_t kSecond = 1000000;

// ---------------------------------------------------------------------------
// A source of generated frames

// What a SyntheticSource delivers. Times in ticks.
struct SyntheticPlan {
    bool video = true;
    int width = 160;
    int height = 120;
    int frameRateNum = 25;
    int frameRateDen = 1;
    int sarNum = 0;
    int sarDen = 0;
    // videoStart shifts the first picture's pts; videoLength fixes the number of pictures, 2 s at
    // 25/1 giving 50.
    int64_t videoStart = 0;
    int64_t videoLength = 2 * kSecond;
    // Picture k is a flat grey of luma lumaBase + k * lumaStep (mod 220),
    // so a test can tell from the output which source picture it holds.
    int lumaBase = 16;
    int lumaStep = 4;
    // Pictures of random noise instead, which no encoder can squeeze.
    bool noise = false;

    bool audio = true;
    int sampleRate = 48000;
    int channels = 2;
    // Samples per audio frame; at 48000 Hz, 1024 samples last 21333 ticks, and 2 s yields 93 whole
    // frames because the shorter tail is dropped.
    int samplesPerFrame = 1024;
    int64_t audioStart = 0;
    int64_t audioLength = 2 * kSecond;
    // Frames starting inside [from, to) are left out.
    std::vector<std::pair<int64_t, int64_t>> audioHoles;
    double toneHz = 440.0;

    // Returned as is by inputFormatName.
    const char* formatName = "synthetic";
};

// Frames of a SyntheticPlan: video in the time base 1/frame rate, audio
// as interleaved 16-bit samples of a sine tone in 1/sample rate.
class SyntheticSource : public ASTranscodingSource {
public:
    explicit SyntheticSource(SyntheticPlan plan)
        : m_plan(std::move(plan))
    {
    }

    // Whole pictures in videoLength, rounded down: 2 s × 25 / (1 × 1 s) gives 50, while 1.5 s
    // gives 37.
    int videoFrameCount() const
    {
        if (!m_plan.video)
            return 0;
        return static_cast<int>(m_plan.videoLength * m_plan.frameRateNum / (int64_t(m_plan.frameRateDen) * kSecond));
    }
    // Start of picture k in ticks; multiplying before dividing keeps whole ticks at 25 fps, where
    // picture 3 starts at 120000.
    int64_t videoFrameTime(int k) const
    {
        return m_plan.videoStart + int64_t(k) * kSecond * m_plan.frameRateDen / m_plan.frameRateNum;
    }
    // The modulo covers only k × lumaStep, so values run from lumaBase to lumaBase + 219, which is
    // 16 to 235 with the defaults.
    int lumaOf(int k) const { return m_plan.lumaBase + (k * m_plan.lumaStep) % 220; }
    // Whole audio frames in audioLength, rounded down like the picture count.
    int audioFrameCount() const
    {
        if (!m_plan.audio)
            return 0;
        return static_cast<int>(m_plan.audioLength * m_plan.sampleRate / (int64_t(m_plan.samplesPerFrame) * kSecond));
    }
    // Start of audio frame k in ticks, truncated: at 48 kHz frame 3 starts at 3 × 1024 × 1 s /
    // 48000 = 64000.
    int64_t audioFrameTime(int k) const
    {
        return m_plan.audioStart + int64_t(k) * m_plan.samplesPerFrame * kSecond / m_plan.sampleRate;
    }
    // Index of the picture the next nextVideo call will deliver; a subclass can read it before
    // calling the base, as JumpingPictureSource does.
    int nextVideoIndex() const { return m_nextVideo; }

    // Puts video on the last picture not after `time` and audio on the frame that contains it, and
    // always returns true. At 25 fps with time 100000, the loop stops at picture 3 (120000) and
    // steps back to 2 (80000). Audio stops at frame 4, whose successor starts at 106666, so audio
    // resumes at 85333. Past the end, video rests on the last picture while audio has nothing
    // left.
    bool seekTo(int64_t time) override
    {
        m_nextVideo = 0;
        while (m_nextVideo < videoFrameCount() && videoFrameTime(m_nextVideo) < time)
            ++m_nextVideo;
        // Like a demuxer, start at the picture before the target.
        if (m_nextVideo > 0 && (m_nextVideo == videoFrameCount() || videoFrameTime(m_nextVideo) > time))
            --m_nextVideo;
        m_nextAudio = 0;
        while (m_nextAudio < audioFrameCount() && audioFrameTime(m_nextAudio + 1) <= time)
            ++m_nextAudio;
        return true;
    }

    ASVideoFrame* nextVideo() override
    {
        if (m_nextVideo >= videoFrameCount())
            return nullptr;
        const int k = m_nextVideo++;
        // A fresh description per call keeps each frame's size and pixel shape equal to
        // describePictures.
        ASVideoDescription description;
        describePictures(&description);
        ASVideoFrame* frame = new ASVideoFrame(&description);
        AVFrame* picture = frame->frame();
        const int luma = lumaOf(k);
        // Rows are reached through linesize, which may be larger than the width; only the first
        // `width` bytes of each row are written.
        for (int y = 0; y < picture->height; ++y) {
            uint8_t* row = picture->data[0] + y * picture->linesize[0];
            if (!m_plan.noise) {
                std::memset(row, luma, picture->width);
                continue;
            }
            for (int x = 0; x < picture->width; ++x) {
                // The noise state carries over between pixels and pictures, so each noise picture
                // differs and a source started at state 1 repeats the same sequence; bits 16 and
                // up are folded into 16 to 235.
                m_noiseState = m_noiseState * 1103515245u + 12345u;
                row[x] = static_cast<uint8_t>(16 + (m_noiseState >> 16) % 220);
            }
        }
        // Both chroma planes of 4:2:0 are half size in each direction; 128 leaves the pictures
        // without colour.
        for (int plane = 1; plane < 3; ++plane) {
            for (int y = 0; y < picture->height / 2; ++y)
                std::memset(picture->data[plane] + y * picture->linesize[plane], 128, picture->width / 2);
        }
        // The time base is 1 / frame rate, so pts counts pictures: videoStart of 0.5 s at 25 fps
        // gives startFrames 12, and picture 0 gets pts 12.
        frame->setTimeBase(m_plan.frameRateDen, m_plan.frameRateNum);
        const int64_t startFrames = m_plan.videoStart * m_plan.frameRateNum / (int64_t(m_plan.frameRateDen) * kSecond);
        frame->setFramePts(startFrames + k);
        return frame;
    }

    ASAudioFrame* nextAudio() override
    {
        // Frames whose start lies in a hole are skipped and their index is spent, so the gap shows
        // as missing frames while decodeEnd still reaches the count.
        while (m_nextAudio < audioFrameCount() && inHole(audioFrameTime(m_nextAudio)))
            ++m_nextAudio;
        if (m_nextAudio >= audioFrameCount())
            return nullptr;
        const int k = m_nextAudio++;
        // Absolute index of the frame's first sample; as pts in 1/sampleRate it makes consecutive
        // frames exactly samplesPerFrame apart.
        const int64_t firstSample = m_plan.audioStart * m_plan.sampleRate / kSecond + int64_t(k) * m_plan.samplesPerFrame;
        ASAudioFrame* frame = new ASAudioFrame(m_plan.sampleRate, AV_SAMPLE_FMT_S16, m_plan.samplesPerFrame,
                                               m_plan.channels, firstSample);
        int16_t* samples = reinterpret_cast<int16_t*>(frame->frame()->data[0]);
        for (int i = 0; i < m_plan.samplesPerFrame; ++i) {
            const double t = static_cast<double>(firstSample + i) / m_plan.sampleRate;
            // The tone is computed from the absolute sample index, so it runs on without a jump
            // across frames and holes; amplitude 9000 goes into every channel alike.
            const auto value = static_cast<int16_t>(9000 * std::sin(2 * M_PI * m_plan.toneHz * t));
            for (int c = 0; c < m_plan.channels; ++c)
                samples[i * m_plan.channels + c] = value;
        }
        frame->setTimeBase(1, m_plan.sampleRate);
        frame->setFramePts(firstSample);
        return frame;
    }

    ASSubtitleFrame* nextSubtitle() override { return nullptr; }
    // Latest end of the enabled streams: video 0 + 2 s and audio 0.5 s + 2 s give 2.5 s.
    uint64_t getFileDuration() override
    {
        int64_t end = 0;
        if (m_plan.video)
            end = std::max(end, m_plan.videoStart + m_plan.videoLength);
        if (m_plan.audio)
            end = std::max(end, m_plan.audioStart + m_plan.audioLength);
        return static_cast<uint64_t>(end);
    }
    ASMetadata* metaData() const override { return nullptr; }
    int subtitleCodecID() const override { return 0; }
    // Codec ids are reported as fixed values whatever the plan holds.
    ASCodecID audioCodecID() override { return ASCodecIDAAC; }
    ASCodecID videoCodecID() override { return ASCodecIDH264; }
    bool hasSubtitleStream() const override { return false; }
    const char* sourceFilePath() override { return nullptr; }
    ASIOSource* ioSource() override { return nullptr; }
    AVBufferRef* contextBufferRef() override { return nullptr; }
    void setDecodeCacheEnabled(bool) override {}
    // The stream index is ignored: the parameters always come from the video description, and
    // there are none without video.
    ASBufferSrcParameter* bufferSrcParameterFromStream(int) const override
    {
        Ref<ASVideoDescription> video(videoDescription());
        return video ? new ASBufferSrcParameter(video.get(), nullptr) : nullptr;
    }
    // Returns a new description on each call, or null when the plan has no audio; the bit rate is
    // a fixed 128000.
    ASAudioDescription* audioDescription() const override
    {
        if (!m_plan.audio)
            return nullptr;
        auto* description = new ASAudioDescription();
        description->setFormat(AV_SAMPLE_FMT_S16);
        description->setSampleRate(m_plan.sampleRate);
        description->setChannel(m_plan.channels);
        description->setBitRate(128000);
        return description;
    }
    // The time base is set the same way as on the frames nextVideo stamps: frameRateDen /
    // frameRateNum.
    ASVideoDescription* videoDescription() const override
    {
        if (!m_plan.video)
            return nullptr;
        auto* description = new ASVideoDescription();
        describePictures(description);
        description->setTimeBaseNum(m_plan.frameRateDen);
        description->setTimeBaseDen(m_plan.frameRateNum);
        return description;
    }
    bool hasVideoStream() override { return m_plan.video; }
    bool hasAudioStream() override { return m_plan.audio; }
    // A stream has ended once its next index reaches its frame count; any type other than audio or
    // video counts as ended.
    bool decodeEnd(ASMediaType type) override
    {
        if (type == ASMediaTypeAudio)
            return m_nextAudio >= audioFrameCount();
        if (type == ASMediaTypeVideo)
            return m_nextVideo >= videoFrameCount();
        return true;
    }
    float getVideoFrameRate() override
    {
        return m_plan.video ? static_cast<float>(m_plan.frameRateNum) / m_plan.frameRateDen : 0.0f;
    }
    int64_t getVideoFrameRateNum() const override { return m_plan.video ? m_plan.frameRateNum : 0; }
    int64_t getVideoFrameRateDen() const override { return m_plan.video ? m_plan.frameRateDen : 0; }
    const char* inputFormatName() const override { return m_plan.formatName; }
    // Always 0, even when videoStart or audioStart is set.
    int64_t getStartTime(ASMediaType) override { return 0; }

private:
    // Size, pixel format (YUV 4:2:0) and pixel shape of every picture.
    void describePictures(ASVideoDescription* description) const
    {
        description->setWidth(m_plan.width);
        description->setHeight(m_plan.height);
        description->setFormat(0);
        description->setSampleAspectRatioNum(m_plan.sarNum);
        description->setSampleAspectRatioDen(m_plan.sarDen);
    }

    // Half-open test: a frame starting exactly at a hole's end is kept.
    bool inHole(int64_t time) const
    {
        for (const auto& hole : m_plan.audioHoles) {
            if (time >= hole.first && time < hole.second)
                return true;
        }
        return false;
    }

    SyntheticPlan m_plan;
    // Next indices to deliver; seekTo resets both, and decodeEnd compares them with the counts.
    int m_nextVideo = 0;
    int m_nextAudio = 0;
    uint32_t m_noiseState = 1;
};

// ---------------------------------------------------------------------------
// Presets

struct PresetPlan {
    ASFormatID format = ASFormatIDMKV;
    bool video = true;
    ASCodecID videoCodec = ASCodecIDH264;
    int width = 160;
    int height = 120;
    // Frame duration num/den; 0/0 follows the source.
    int frameNum = 1;
    int frameDen = 25;
    int videoBitRate = 0;
    bool audio = true;
    ASCodecID audioCodec = ASCodecIDAAC;
    int sampleRate = 48000;
    int channels = 2;
    int audioBitRate = 0;
    int videoQuality = 0;
    int audioQuality = 0;
};

// The descriptions are built on the stack and handed over by address. A disabled stream passes
// null, which the tests use for sound-only presets. Channels are set only when positive, so 0
// leaves the description's own value.
inline Ref<ASFormatDescription> makePreset(const PresetPlan& plan)
{
    ASVideoDescription video;
    video.setCodecID(plan.videoCodec);
    video.setWidth(plan.width);
    video.setHeight(plan.height);
    video.setTimeBaseNum(plan.frameNum);
    video.setTimeBaseDen(plan.frameDen);
    video.setBitRate(plan.videoBitRate);
    ASAudioDescription audio;
    audio.setCodecID(plan.audioCodec);
    audio.setSampleRate(plan.sampleRate);
    if (plan.channels > 0)
        audio.setChannel(plan.channels);
    audio.setBitRate(plan.audioBitRate);
    Ref<ASFormatDescription> preset(new ASFormatDescription(plan.video ? &video : nullptr,
                                                            plan.audio ? &audio : nullptr, plan.format));
    preset->setVideoQuality(plan.videoQuality);
    preset->setAudioQuality(plan.audioQuality);
    return preset;
}

// ---------------------------------------------------------------------------
// Running a task

// Records every notification; the worker thread writes, the test reads
// after waitForCompletion.
class RecordingDelegate : public ASTranscodingTaskDelegate {
public:
    void taskStart() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Counts starts so that a test can check the task reports its start only once.
        ++starts;
    }
    void taskProcessAtPercent(float percent) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        percents.push_back(percent);
    }
    void taskProcessPaused() override {}
    // Runs on the worker thread under the mutex; the reason is read here because the test reads
    // the delegate only after the wait.
    void taskCompleteWithResultCode(ASTranscodingCompleteResult code) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        result = code;
        // The reason must be there by the time the owner hears of the end.
        if (task)
            reason = task->failureReason();
        // Counts every completion, so a test can check the end is reported exactly once; zero
        // after a failed start.
        ++completions;
        m_done.notify_all();
    }
    // True when the job completed within the limit, which only catches a
    // hang: a 4K encode on a busy two-core machine takes minutes.
    bool waitForCompletion(std::chrono::seconds limit = std::chrono::seconds(300))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate makes the wait return at once when the completion came before it began,
        // and it keeps a spurious wakeup from ending the wait early.
        return m_done.wait_for(lock, limit, [this] { return completions > 0; });
    }
    std::vector<float> progress()
    {
        // Returns a copy under the lock, so a test may poll it while the worker still appends.
        std::lock_guard<std::mutex> lock(m_mutex);
        return percents;
    }

    int starts = 0;
    int completions = 0;
    // Stays -1 until a completion arrives; runConversion copies it as is, so a failed start shows
    // -1.
    int result = -1;
    std::vector<float> percents;
    // Set before the job starts when the reason is to be read at completion.
    const ASTranscodingTask* task = nullptr;
    std::string reason;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
};

// Polls `condition` until it holds or `limit` has passed.
inline bool waitFor(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(60))
{
    // Checks `condition` every 5 ms and returns false once the deadline has passed without it
    // holding; the condition is always checked at least once.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A task over a synthetic source long enough to be caught while it runs,
// writing `name` in the scratch folder; the test starts it.
struct LongJob {
    // Members are set up in declaration order (delegate, source, preset, output, task), so
    // `output` already holds the path when the destination gets output.c_str(); in reverse order
    // at destruction, the task goes before the delegate it notifies.
    LongJob(const SyntheticPlan& plan, const PresetPlan& presetPlan, const char* name)
        : source(new SyntheticSource(plan))
        , preset(makePreset(presetPlan))
        , output(QuenraTestMedia::scratchPath(name))
        , task(new ASTranscodingTask(source.get(), new ASTranscodingDestination(output.c_str(), preset.get(),
                                                                               source.get())))
    {
        task->setDelegate(&delegate);
    }
    // True once the delegate has received its first progress percentage.
    bool waitUntilProgressing()
    {
        return waitFor([this] { return !delegate.progress().empty(); });
    }
    bool startAndWaitForPictures(int count)
    {
        // If the start code is not 0, it returns false at once without polling.
        return task->startTranscoding() == 0 && waitFor([&] { return task->videoFramesWritten() >= count; });
    }

    RecordingDelegate delegate;
    Ref<SyntheticSource> source;
    Ref<ASFormatDescription> preset;
    std::string output;
    Ref<ASTranscodingTask> task;
};

struct RunResult {
    // -100 means startTranscoding was never called; runConversion always replaces it.
    int started = -100;
    int result = -1;
    int starts = 0;
    int completions = 0;
    std::vector<float> progress;
    // The task's failure reason: read at completion, or after a failed start.
    std::string reason;
};

// Converts `source` with `preset` into `output` and waits for the end.
inline RunResult runConversion(ASTranscodingSource* source, const ASFormatDescription* preset,
                               const std::string& output, int64_t start = 0, int64_t end = 0)
{
    // The delegate lives until this function returns, and the wait below keeps it alive until the
    // end is reported.
    RecordingDelegate delegate;
    auto* destination = new ASTranscodingDestination(output.c_str(), preset, source);
    Ref<ASTranscodingTask> task(new ASTranscodingTask(source, destination));
    task->setDelegate(&delegate);
    // Set before the start so that the completion call can read the failure reason.
    delegate.task = task.get();
    // A start or end of 0 leaves the task's settings untouched; `end` goes to setConvertTime.
    if (start > 0)
        task->setConvertStartTime(start);
    if (end > 0)
        task->setConvertTime(end);
    RunResult run;
    run.started = task->startTranscoding();
    if (run.started == 0) {
        // waitForCompletion allows up to 300 s. After a failed start, the reason is read from the
        // task itself and the delegate's counters stay as they were, normally 0.
        EXPECT_TRUE(delegate.waitForCompletion()) << "the conversion did not end";
        task->waitUntilExit();
        run.reason = delegate.reason;
    } else {
        run.reason = task->failureReason();
    }
    // Copied without the lock, after the completion or the failed start.
    run.result = delegate.result;
    run.starts = delegate.starts;
    run.completions = delegate.completions;
    run.progress = delegate.progress();
    return run;
}

// Converts the frames of `plan` with a preset built from `presetPlan` into
// `output`, for tests that look only at the result and the file.
inline RunResult convertSynthetic(const SyntheticPlan& plan, const PresetPlan& presetPlan, const std::string& output,
                                  int64_t start = 0, int64_t end = 0)
{
    Ref<SyntheticSource> source(new SyntheticSource(plan));
    Ref<ASFormatDescription> preset = makePreset(presetPlan);
    return runConversion(source.get(), preset.get(), output, start, end);
}

// ---------------------------------------------------------------------------
// Reading the output back

inline QByteArray runTool(const QString& program, const QStringList& arguments)
{
    // Returns only standard output, or an empty array when the tool does not finish within 120 s;
    // the exit code is not checked and standard error is dropped.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000)) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    return process.readAllStandardOutput();
}

// ffprobe's view of a file: "format" and "streams" (with counted frames).
inline QJsonObject probe(const std::string& path)
{
    // -count_frames makes ffprobe decode each stream to count its frames, so probing takes as long
    // as reading the whole file.
    const QByteArray json = runTool("ffprobe", { "-v", "error", "-count_frames", "-show_format", "-show_streams",
                                                 "-of", "json", QString::fromStdString(path) });
    // Output that is not a JSON object gives an empty object.
    return QJsonDocument::fromJson(json).object();
}

// First stream of the given type, or an empty object when there is none.
inline QJsonObject streamOfType(const QJsonObject& probed, const char* type)
{
    for (const QJsonValue& stream : probed.value("streams").toArray()) {
        if (stream.toObject().value("codec_type").toString() == type)
            return stream.toObject();
    }
    return {};
}

inline double number(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(key);
    // ffprobe writes many numeric fields, such as durations, as JSON strings, so both forms are
    // read; a missing key gives 0.
    return value.isString() ? value.toString().toDouble() : value.toDouble();
}

// The mean luma of every decoded picture of the file's video, in order.
inline std::vector<double> pictureLumas(const std::string& path)
{
    // The lavfi movie source decodes the file, and signalstats tags each picture with its mean
    // luma, which ffprobe prints one per line.
    const QByteArray csv = runTool("ffprobe", { "-v", "error", "-f", "lavfi", "-i",
                                                QString("movie='%1',signalstats").arg(QString::fromStdString(path)),
                                                "-show_entries", "frame_tags=lavfi.signalstats.YAVG", "-of",
                                                "csv=p=0" });
    std::vector<double> lumas;
    for (const QByteArray& line : csv.split('\n')) {
        if (!line.trimmed().isEmpty())
            lumas.push_back(line.trimmed().toDouble());
    }
    return lumas;
}

// Silent stretches of the file's audio (quieter than -50 dB for at least
// `minimum` seconds) as [start, end) in seconds.
inline std::vector<std::pair<double, double>> silences(const std::string& path, double minimum = 0.2)
{
    QProcess process;
    // silencedetect reports on standard error at info level, which is why the log read below is
    // stderr.
    process.start("ffmpeg", { "-v", "info", "-nostats", "-i", QString::fromStdString(path), "-af",
                              QString("silencedetect=n=-50dB:d=%1").arg(minimum), "-f", "null", "-" });
    process.waitForFinished(120000);
    const QString log = QString::fromUtf8(process.readAllStandardError());
    std::vector<std::pair<double, double>> found;
    double start = -1;
    for (const QString& line : log.split('\n')) {
        // 15 and 13 are the lengths of the searched prefixes; the number runs up to the next
        // space.
        const int startAt = line.indexOf("silence_start: ");
        if (startAt >= 0)
            start = line.mid(startAt + 15).section(' ', 0, 0).toDouble();
        const int endAt = line.indexOf("silence_end: ");
        // An end line with no open start is ignored.
        if (endAt >= 0 && start >= 0) {
            found.emplace_back(start, line.mid(endAt + 13).section(' ', 0, 0).toDouble());
            start = -1;
        }
    }
    // A silence still running when the file ends is recorded with -1 as its end.
    if (start >= 0)
        found.emplace_back(start, -1.0);
    return found;
}

} // namespace transcodetest
