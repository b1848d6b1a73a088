// Inputs whose damage makes a conversion run away: timestamps that jump
// hours ahead, a header whose sample rate disagrees with the frames, an
// audio stream no decoder accepts, a merge member whose cover picture is
// never taken. Each job must end, and no output stream may be longer than
// the real content (or the window) allows.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <functional>

#include "ASDemuxerSource.h"
#include "ASTranscodingMergeSource.h"
#include "TranscodeTestKit.h"

using namespace transcodetest;

namespace {

bool ffmpeg(const QStringList& arguments)
{
    QProcess process;
    process.start("ffmpeg", QStringList{ "-v", "error", "-y" } + arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A file made by ffmpeg from `arguments` (the output path appended) and then
// damaged by `damage`, which edits its bytes in place and says whether it
// found what it meant to change. Made once per build tree.
std::string damagedFixture(const QString& name, const QStringList& arguments,
                           const std::function<bool(QByteArray*)>& damage)
{
    const QString path = QString::fromStdString(QuenraTestMedia::directory()) + "/" + name;
    if (QFileInfo::exists(path))
        return path.toStdString();
    // The partial name keeps the extension, from which ffmpeg picks the container.
    const QString partial = QString::fromStdString(QuenraTestMedia::directory())
        + QStringLiteral("/partial-%1-").arg(QCoreApplication::applicationPid()) + name;
    bool made = ffmpeg(arguments + QStringList{ partial });
    QFile file(partial);
    if (made && file.open(QIODevice::ReadWrite)) {
        QByteArray bytes = file.readAll();
        made = damage(&bytes);
        file.seek(0);
        made = made && file.write(bytes) == bytes.size();
        file.close();
    }
    if (!made || !(QFile::rename(partial, path) || QFileInfo::exists(path))) {
        QFile::remove(partial);
        ADD_FAILURE() << "could not make " << name.toStdString();
        return {};
    }
    return path.toStdString();
}

// 3 s of VP9 video with stereo Opus whose header claims channel mapping
// family 255, which leaves the audio without a decoder.
std::string opusFamily255()
{
    return damagedFixture("hostile-opus-family-255.webm",
                          { "-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=3", "-f", "lavfi", "-i", "sine=d=3",
                            "-c:v", "libvpx-vp9", "-deadline", "realtime", "-c:a", "libopus" },
                          [](QByteArray* bytes) {
                              const int head = bytes->indexOf("OpusHead");
                              if (head < 0)
                                  return false;
                              (*bytes)[head + 18] = char(255);
                              return true;
                          });
}

// 5 s of MPEG-4 video and MP3 audio in AVI; the size of one audio entry of
// the index has its top byte set, after which the audio timestamps jump
// about 13 hours ahead.
std::string aviDamagedIndex()
{
    return damagedFixture("hostile-avi-index.avi",
                          { "-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=5", "-f", "lavfi", "-i", "sine=d=5",
                            "-c:v", "mpeg4", "-c:a", "libmp3lame" },
                          [](QByteArray* bytes) {
                              const int index = bytes->lastIndexOf("idx1");
                              if (index < 0)
                                  return false;
                              int audioEntries = 0;
                              for (int entry = index + 8; entry + 16 <= bytes->size(); entry += 16) {
                                  if (bytes->mid(entry, 4) == "01wb" && ++audioEntries == 12) {
                                      (*bytes)[entry + 15] = 0x7f;
                                      return true;
                                  }
                              }
                              return false;
                          });
}

// 6 s of 44.1 kHz FLAC whose stream header claims 250 Hz: every frame is
// stamped 16 s after the one before.
std::string flacWrongRate()
{
    return damagedFixture("hostile-flac-rate.flac", { "-f", "lavfi", "-i", "sine=d=6" }, [](QByteArray* bytes) {
        const int info = bytes->indexOf("fLaC") + 8;
        if (info != 8 || static_cast<unsigned char>(bytes->at(info + 10)) != 0x0a)
            return false;
        (*bytes)[info + 10] = 0x00;
        (*bytes)[info + 11] = 0x0f;
        (*bytes)[info + 12] = static_cast<char>((bytes->at(info + 12) & 0x0f) | 0xa0);
        return true;
    });
}

// Length in seconds of a stream ("a" or "v") of `path` from its packets.
double streamLength(const std::string& path, const char* stream)
{
    const QByteArray out = runTool("ffprobe", { "-v", "error", "-select_streams", QString(stream) + ":0",
                                                "-show_entries", "packet=pts_time,duration_time", "-of", "csv=p=0",
                                                QString::fromStdString(path) });
    double end = 0;
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() == 2)
            end = std::max(end, fields[0].toDouble() + fields[1].toDouble());
    }
    return end;
}

// 3 s of stereo 16-bit WAV whose header claims 232 channels: no packet
// holds a whole sample frame any more.
std::string wavManyChannels()
{
    return damagedFixture("hostile-232-channels.wav", { "-f", "lavfi", "-i", "sine=d=3", "-ac", "2" },
                          [](QByteArray* bytes) {
                              const int format = bytes->indexOf("fmt ");
                              if (format < 0 || bytes->at(format + 10) != 2)
                                  return false;
                              (*bytes)[format + 10] = char(232);
                              return true;
                          });
}

PresetPlan mp3Preset()
{
    PresetPlan plan;
    plan.format = ASFormatIDMP3;
    plan.video = false;
    plan.audioCodec = ASCodecIDMP3;
    plan.sampleRate = 44100;
    return plan;
}

PresetPlan videoPreset()
{
    return PresetPlan{};
}

} // namespace

// Every case ends on its own, succeeds, and keeps each stream within the
// content or the window: before, these ran for ever or wrote hours of
// silence.
TEST(HostileInput, DamagedTimingNeverRunsAway)
{
    struct Case {
        const char* name;
        std::string input;
        PresetPlan preset;
        int64_t end;
        double maxAudio;
        double maxVideo;
        double minAudio;
    };
    const Case cases[] = {
        { "opus family 255", opusFamily255(), videoPreset(), 0, 0.0, 3.1, 0.0 },
        { "avi index, window", aviDamagedIndex(), videoPreset(), 3 * kSecond, 3.1, 3.1, 2.9 },
        { "avi index, window, sound only", aviDamagedIndex(), mp3Preset(), 3 * kSecond, 3.1, 0.0, 2.9 },
        { "avi index, whole", aviDamagedIndex(), videoPreset(), 0, 10.5, 5.1, 4.9 },
        { "flac rate, whole", flacWrongRate(), mp3Preset(), 0, 6.1, 0.0, 5.9 },
        { "flac rate, window", flacWrongRate(), mp3Preset(), 3 * kSecond, 3.1, 0.0, 2.9 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.input.empty());
        Ref<ASDemuxerSource> source(new ASDemuxerSource(c.input.c_str()));
        testing::internal::CaptureStderr();
        ASSERT_GE(source->openIOSource(true), 0);
        Ref<ASFormatDescription> preset = makePreset(c.preset);
        const std::string output = QuenraTestMedia::scratchPath(std::string("hostile.")
                                                                + (c.preset.video ? "mkv" : "mp3"));
        const auto began = std::chrono::steady_clock::now();
        const RunResult run = runConversion(source.get(), preset.get(), output, 0, c.end);
        const auto took = std::chrono::steady_clock::now() - began;
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(run.started, 0);
        EXPECT_EQ(run.result, ASTranscodingCompleteSuccess);
        EXPECT_LT(took, std::chrono::seconds(30));
        const double audio = streamLength(output, "a");
        EXPECT_LE(audio, c.maxAudio);
        EXPECT_GE(audio, c.minAudio);
        EXPECT_LE(streamLength(output, "v"), c.maxVideo);
    }
}

// An MP3 with a cover picture merged with a FLAC into a sound-only preset:
// nobody takes the cover's pictures, which kept the first member "playing"
// behind endless silence.
TEST(HostileInput, MergeIntoSoundOnlyEndsAfterTheMembers)
{
    const std::string withCover = QuenraTestMedia::path(QuenraTestMedia::Mp3WithCover);
    const std::string flac = damagedFixture("hostile-96k.flac", { "-f", "lavfi", "-i", "sine=d=2:sample_rate=96000" },
                                            [](QByteArray*) { return true; });
    ASSERT_FALSE(withCover.empty());
    ASSERT_FALSE(flac.empty());
    Ref<ASDemuxerSource> first(new ASDemuxerSource(withCover.c_str()));
    Ref<ASDemuxerSource> second(new ASDemuxerSource(flac.c_str()));
    testing::internal::CaptureStderr();
    ASSERT_GE(first->openIOSource(true), 0);
    ASSERT_GE(second->openIOSource(true), 0);
    Ref<ASTranscodingMergeSource> merged(new ASTranscodingMergeSource({ first.get(), second.get() }));
    Ref<ASFormatDescription> preset = makePreset(mp3Preset());
    const std::string output = QuenraTestMedia::scratchPath("hostile-merge.mp3");
    const RunResult run = runConversion(merged.get(), preset.get(), output);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(run.started, 0);
    EXPECT_EQ(run.result, ASTranscodingCompleteSuccess);
    EXPECT_NEAR(streamLength(output, "a"), 5.0, 0.2);
}

namespace {

// Sound that never comes and never ends, beside normal pictures.
class SilentForeverSource : public SyntheticSource {
public:
    using SyntheticSource::SyntheticSource;
    ASAudioFrame* nextAudio() override { return nullptr; }
    bool decodeEnd(ASMediaType type) override
    {
        return type == ASMediaTypeAudio ? false : SyntheticSource::decodeEnd(type);
    }
};

} // namespace

// A source that stops delivering without ending fails the job instead of
// keeping a core busy for ever.
TEST(HostileInput, SourceThatStopsDeliveringFails)
{
    SyntheticPlan plan;
    Ref<SilentForeverSource> source(new SilentForeverSource(plan));
    Ref<ASFormatDescription> preset = makePreset(videoPreset());
    testing::internal::CaptureStderr();
    const auto began = std::chrono::steady_clock::now();
    const RunResult run = runConversion(source.get(), preset.get(), QuenraTestMedia::scratchPath("stall.mkv"));
    const auto took = std::chrono::steady_clock::now() - began;
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(run.started, 0);
    EXPECT_EQ(run.result, ASTranscodingCompleteFailed);
    EXPECT_EQ(run.reason, "the input stopped delivering frames (nothing for 10 s) without ending");
    EXPECT_LT(took, std::chrono::seconds(30));
}

namespace {

// Pictures whose timestamps jump an hour ahead half-way (or only the one
// picture half-way does, a stray).
class JumpingPictureSource : public SyntheticSource {
public:
    JumpingPictureSource(SyntheticPlan plan, bool strayOnly)
        : SyntheticSource(std::move(plan))
        , m_strayOnly(strayOnly)
    {
    }
    ASVideoFrame* nextVideo() override
    {
        const int k = nextVideoIndex();
        ASVideoFrame* frame = SyntheticSource::nextVideo();
        if (frame && (k == 25 || (k > 25 && !m_strayOnly)))
            frame->setFramePts(frame->getFramePts() + 3600 * 25);
        return frame;
    }

private:
    bool m_strayOnly;
};

} // namespace

// Once no sound runs beside it, a picture is not repeated over an
// hour-long jump; the window still counts on the pictures actually there.
TEST(HostileInput, PictureJumpWithoutSoundIsClosed)
{
    struct Case {
        const char* name;
        bool strayOnly;
        int64_t soundLength;
        int64_t end;
        double expected;
    };
    const Case cases[] = {
        { "jump, no sound", false, 0, 0, 2.0 },
        { "jump, no sound, window", false, 0, 3 * kSecond / 2, 1.5 },
        { "stray picture, sound ends first", true, 3 * kSecond / 2, 0, 2.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticPlan plan;
        plan.audio = c.soundLength > 0;
        plan.audioLength = c.soundLength;
        Ref<JumpingPictureSource> source(new JumpingPictureSource(plan, c.strayOnly));
        PresetPlan presetPlan;
        presetPlan.audio = plan.audio;
        Ref<ASFormatDescription> preset = makePreset(presetPlan);
        const std::string output = QuenraTestMedia::scratchPath("picture-jump.mkv");
        testing::internal::CaptureStderr();
        const RunResult run = runConversion(source.get(), preset.get(), output, 0, c.end);
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(run.started, 0);
        EXPECT_EQ(run.result, ASTranscodingCompleteSuccess);
        EXPECT_NEAR(streamLength(output, "v"), c.expected, 0.05);
    }
}

// A header that makes every sound frame unusable converted "successfully"
// into an MP3 without sound.
TEST(HostileInput, SoundThatCannotBeConvertedIsAFailure)
{
    const std::string input = wavManyChannels();
    ASSERT_FALSE(input.empty());
    Ref<ASDemuxerSource> source(new ASDemuxerSource(input.c_str()));
    testing::internal::CaptureStderr();
    ASSERT_GE(source->openIOSource(true), 0);
    Ref<ASFormatDescription> preset = makePreset(mp3Preset());
    const RunResult run = runConversion(source.get(), preset.get(), QuenraTestMedia::scratchPath("232.mp3"));
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(run.started, 0);
    EXPECT_EQ(run.result, ASTranscodingCompleteFailed);
    EXPECT_FALSE(run.reason.empty());
}
