// The destination's encoder choice and parameter rules, observed in the
// files it writes.

#include <gtest/gtest.h>

#include <cstring>

#include <QFile>

#include "ASDemuxerSource.h"
#include "TranscodeTestKit.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

using namespace transcodetest;

namespace {

std::string convertAndCapture(ASTranscodingSource* source, const ASFormatDescription* preset,
                              const std::string& output, RunResult* run)
{
    testing::internal::CaptureStderr();
    *run = runConversion(source, preset, output);
    return testing::internal::GetCapturedStderr();
}

// Bits per second the MPEG-2 encoder was given: its sequence header carries
// them as the maximum rate (the destination sets both the same).
double mpeg2BitRate(const QJsonObject& video)
{
    for (const QJsonValue& entry : video.value("side_data_list").toArray()) {
        const QJsonObject data = entry.toObject();
        if (data.value("side_data_type").toString() == "CPB properties")
            return number(data, "max_bitrate");
    }
    return -1;
}

// Distances between key frames of the first video stream.
std::vector<int> keyFrameDistances(const std::string& path)
{
    const QByteArray csv = runTool("ffprobe", { "-v", "error", "-select_streams", "v:0", "-show_entries",
                                                "frame=key_frame", "-of", "csv=p=0", QString::fromStdString(path) });
    std::vector<int> distances;
    int last = -1;
    int index = 0;
    for (const QByteArray& line : csv.split('\n')) {
        // Side data adds lines of its own; frame lines start with the flag.
        const QByteArray flag = line.trimmed().split(',').first();
        if (flag != "0" && flag != "1")
            continue;
        if (flag == "1") {
            if (last >= 0)
                distances.push_back(index - last);
            last = index;
        }
        ++index;
    }
    return distances;
}

SyntheticPlan shortPlan()
{
    SyntheticPlan plan;
    plan.width = 320;
    plan.height = 240;
    plan.videoLength = kSecond / 2;
    plan.audioLength = kSecond / 2;
    return plan;
}

// MPEG-2 video at the size of shortPlan(), whose sequence header shows the
// frame rate and bit rate the encoder was given.
PresetPlan mpeg2Preset()
{
    PresetPlan plan;
    plan.videoCodec = ASCodecIDMPEG2Video;
    plan.width = 320;
    plan.height = 240;
    return plan;
}

// The bit rate x264 was given, in kbit/s, from the settings it writes into
// the stream; 0 when there are none.
long x264KiloBits(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.read(1 << 20);
    const int settings = bytes.indexOf("x264 - core");
    const int key = settings < 0 ? -1 : bytes.indexOf(" bitrate=", settings);
    return key < 0 ? 0 : bytes.mid(key + 9, 12).split(' ').first().toLong();
}

} // namespace

TEST(ASTranscodingDestinationCandidates, NamesAreTriedInOrderAndMissingOnesFallBack)
{
    const std::vector<const char*> h264 = ASTranscodingDestination::GetCodecNames(ASCodecIDH264);
    ASSERT_EQ(h264.size(), 5u);
    EXPECT_STREQ(h264[0], "h264_nvenc");
    EXPECT_STREQ(h264[3], "libx264");
    EXPECT_TRUE(ASTranscodingDestination::GetCodecNames(ASCodecIDMP2).empty());

    // Without a list of its own a codec gets FFmpeg's encoder for it.
    const auto mp2 = ASTranscodingDestination::GetAVCodec(ASCodecIDMP2);
    ASSERT_EQ(mp2.size(), 1u);
    EXPECT_EQ(mp2[0]->id, AV_CODEC_ID_MP2);
    // Names this FFmpeg lacks are skipped.
    for (const AVCodec* codec : ASTranscodingDestination::GetAVCodec(ASCodecIDH264))
        EXPECT_EQ(codec->id, AV_CODEC_ID_H264);
}

// Hardware encoders come first; those that cannot open here are reported and
// the next candidate is used.
TEST(ASTranscodingDestinationCandidates, EveryFailedCandidateIsReportedBeforeTheOneUsed)
{
    Ref<SyntheticSource> source(new SyntheticSource(shortPlan()));
    auto preset = makePreset(PresetPlan{});
    RunResult run;
    const std::string messages = convertAndCapture(source.get(), preset.get(),
                                                   QuenraTestMedia::scratchPath("candidates.mkv"), &run);
    ASSERT_EQ(run.started, 0) << messages;
    const size_t using_ = messages.find("Using video encoder ");
    ASSERT_NE(using_, std::string::npos) << messages;
    bool reachedUsed = false;
    for (const AVCodec* codec : ASTranscodingDestination::GetAVCodec(ASCodecIDH264)) {
        const std::string used = std::string("Using video encoder ") + codec->name + " - ";
        if (messages.compare(using_, used.size(), used) == 0) {
            reachedUsed = true;
            break;
        }
        const std::string failed = std::string("Can't find video encoder ") + codec->name + " - ";
        EXPECT_LT(messages.find(failed), using_) << messages;
    }
    EXPECT_TRUE(reachedUsed) << messages;
    EXPECT_NE(messages.find("Using audio encoder aac - "), std::string::npos) << messages;
}

TEST(ASTranscodingDestinationParameters, AutoSizeUsesTheDisplayWidthAndTheCodecRange)
{
    struct Case {
        int width, height, sarNum, sarDen;
        int expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        { 720, 576, 16, 15, 768, 576 }, // stretched to its display width
        { 160, 120, 0, 0, 320, 240 },   // raised to the smallest H.264 entry
        { 322, 242, 1, 1, 322, 242 },   // square pixels kept
    };
    for (const Case& c : cases) {
        SyntheticPlan plan = shortPlan();
        plan.width = c.width;
        plan.height = c.height;
        plan.sarNum = c.sarNum;
        plan.sarDen = c.sarDen;
        plan.videoLength = kSecond / 5;
        plan.audioLength = kSecond / 5;
        PresetPlan presetPlan;
        presetPlan.width = 0;
        presetPlan.height = 0;
        const std::string out = QuenraTestMedia::scratchPath("size.mkv");
        const RunResult run = convertSynthetic(plan, presetPlan, out);
        ASSERT_EQ(run.started, 0);
        const QJsonObject video = streamOfType(probe(out), "video");
        EXPECT_EQ(number(video, "width"), c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(number(video, "height"), c.expectedHeight) << c.width << "x" << c.height;
    }
}

// MPEG-2 follows the source rate when its encoder lists it; the group of
// pictures is 18 above 25 frames per second and 15 otherwise.
TEST(ASTranscodingDestinationParameters, Mpeg2FollowsTheSourceRateAndSizesItsGroups)
{
    struct Case {
        int rateNum, rateDen;
        const char* expectedRate;
        int expectedGop;
    };
    const Case cases[] = {
        { 30000, 1001, "30000/1001", 18 },
        { 25, 1, "25/1", 15 },
    };
    for (const Case& c : cases) {
        SyntheticPlan plan = shortPlan();
        plan.frameRateNum = c.rateNum;
        plan.frameRateDen = c.rateDen;
        plan.videoLength = 2 * kSecond;
        plan.audioLength = 2 * kSecond;
        // A still picture: no scene cut may start a group early.
        plan.lumaStep = 0;
        PresetPlan presetPlan = mpeg2Preset();
        presetPlan.frameNum = 0;
        presetPlan.frameDen = 0;
        const std::string out = QuenraTestMedia::scratchPath("mpeg2-rate.mkv");
        const RunResult run = convertSynthetic(plan, presetPlan, out);
        ASSERT_EQ(run.started, 0);
        const QJsonObject video = streamOfType(probe(out), "video");
        EXPECT_EQ(video.value("r_frame_rate").toString().toStdString(), c.expectedRate);
        const std::vector<int> distances = keyFrameDistances(out);
        ASSERT_FALSE(distances.empty());
        EXPECT_EQ(distances.front(), c.expectedGop) << c.expectedRate;
    }
}

// Level 0 follows the preset (x1.3, x2 for DV sources) or the size-based
// estimate clamped to the codec's list; the lower levels take 70 % and 45 %
// of that, clamped to the codec's range.
TEST(ASTranscodingDestinationParameters, VideoBitRateRulesAndQualityLevels)
{
    struct Case {
        int presetBitRate;
        int quality;
        const char* sourceFormat;
        double expected;
    };
    const Case cases[] = {
        { 1000000, 0, "matroska,webm", 1300000 },
        { 1000000, 0, "dv", 2600000 },
        { 1000000, 1, "matroska,webm", 910000 },
        { 1000000, 2, "matroska,webm", 585000 },
        { 0, 0, "matroska,webm", 348000 }, // 320x240 at 25 fps estimates 307200, raised to the list
        { 0, 2, "matroska,webm", 348000 }, // 45 % of that is below the codec's range
    };
    for (const Case& c : cases) {
        SyntheticPlan plan = shortPlan();
        plan.formatName = c.sourceFormat;
        PresetPlan presetPlan = mpeg2Preset();
        presetPlan.videoBitRate = c.presetBitRate;
        presetPlan.videoQuality = c.quality;
        const std::string out = QuenraTestMedia::scratchPath("mpeg2-rate.mkv");
        const RunResult run = convertSynthetic(plan, presetPlan, out);
        ASSERT_EQ(run.started, 0);
        // The header counts in units of 400 bit/s, rounded up.
        EXPECT_NEAR(mpeg2BitRate(streamOfType(probe(out), "video")), c.expected, 399)
            << "preset " << c.presetBitRate << " quality " << c.quality << " source " << c.sourceFormat;
    }
}

// No needless bit rate: 8 Mbit/s asked for the clip's own picture size
// come down to what the clip spends on it; a picture with four times the
// pixels keeps the preset's rate (raised by its third).
TEST(ASTranscodingDestinationParameters, VideoBitRateIsHeldToTheSources)
{
    const std::string clip = QuenraTestMedia::path(QuenraTestMedia::H264AacMp4);
    const long clipKiloBits = static_cast<long>(number(streamOfType(probe(clip), "video"), "bit_rate")) / 1000;
    ASSERT_GT(clipKiloBits, 0);
    struct Case {
        int width, height;
        long expected;
    };
    for (const Case& c : { Case{ 320, 240, clipKiloBits }, Case{ 640, 480, 10400 } }) {
        Ref<ASDemuxerSource> source(new ASDemuxerSource(clip.c_str()));
        ASSERT_EQ(source->openIOSource(true), 0);
        PresetPlan plan;
        plan.width = c.width;
        plan.height = c.height;
        plan.videoBitRate = 8000000;
        Ref<ASFormatDescription> preset = makePreset(plan);
        preset->setReencodeAlways(true);
        const std::string out = QuenraTestMedia::scratchPath("held-rate.mkv");
        const RunResult run = runConversion(source.get(), preset.get(), out);
        ASSERT_EQ(run.started, 0);
        EXPECT_EQ(x264KiloBits(out), c.expected) << c.width << "x" << c.height;
    }
}

// The automatic audio rate is the source's (128 kbit/s here) scaled by the
// quality level; AC-3 then picks its nearest standard rate.
TEST(ASTranscodingDestinationParameters, AudioBitRateFollowsTheQualityLevel)
{
    struct Case {
        int quality;
        double expected;
    };
    const Case cases[] = { { 0, 128000 }, { 1, 96000 }, { 2, 56000 } };
    for (const Case& c : cases) {
        PresetPlan presetPlan;
        presetPlan.audioCodec = ASCodecIDAC3;
        presetPlan.audioQuality = c.quality;
        const std::string out = QuenraTestMedia::scratchPath("ac3-rate.mkv");
        const RunResult run = convertSynthetic(shortPlan(), presetPlan, out);
        ASSERT_EQ(run.started, 0);
        EXPECT_EQ(number(streamOfType(probe(out), "audio"), "bit_rate"), c.expected) << "quality " << c.quality;
    }
}

// A source without audio still gets an (empty) audio stream, at the largest
// rate the codec offers.
TEST(ASTranscodingDestinationParameters, SilentSourceGetsAnEmptyAudioStreamAtTheLargestRate)
{
    SyntheticPlan plan = shortPlan();
    plan.audio = false;
    PresetPlan presetPlan;
    presetPlan.sampleRate = 0;
    presetPlan.channels = 0;
    const std::string out = QuenraTestMedia::scratchPath("silent.mkv");
    const RunResult run = convertSynthetic(plan, presetPlan, out);
    ASSERT_EQ(run.started, 0);
    EXPECT_EQ(run.result, ASTranscodingCompleteSuccess);
    const QJsonObject audio = streamOfType(probe(out), "audio");
    ASSERT_FALSE(audio.isEmpty());
    EXPECT_EQ(number(audio, "sample_rate"), 96000);
    EXPECT_EQ(number(audio, "nb_read_frames"), 0);
}

// For a source without sound the audio stream would stay empty; when no
// audio encoder opens at all (here: this FFmpeg has no AMR-WB encoder), that
// must not cost the picture: the video is written alone.
TEST(ASTranscodingDestinationParameters, SilentSourceKeepsItsPictureWhenNoAudioEncoderOpens)
{
    if (avcodec_find_encoder(AV_CODEC_ID_AMR_WB))
        GTEST_SKIP() << "this FFmpeg can encode AMR-WB";
    SyntheticPlan plan = shortPlan();
    plan.audio = false;
    PresetPlan presetPlan;
    presetPlan.audioCodec = ASCodecIDAMRWB;
    presetPlan.sampleRate = 0;
    presetPlan.channels = 0;
    const std::string out = QuenraTestMedia::scratchPath("silent-amr.mkv");
    const RunResult run = convertSynthetic(plan, presetPlan, out);
    ASSERT_EQ(run.started, 0);
    EXPECT_EQ(run.result, ASTranscodingCompleteSuccess);
    const QJsonObject probed = probe(out);
    EXPECT_GT(number(streamOfType(probed, "video"), "nb_read_frames"), 0);
    EXPECT_TRUE(streamOfType(probed, "audio").isEmpty());
}

// Settings an encoder or a container refuses must not refuse the file:
// - libvorbis takes only a band of bit rates that depends on the sample rate
//   and the channels (none at all above 48 kHz); it then encodes at a
//   quality of its own choosing;
// - the WMA encoders stop at 48 kHz without listing their rates;
// - Flash Video cannot store a phone's 8 kHz for MP3, and gets the nearest
//   rate above.
TEST(ASTranscodingDestinationParameters, SoundEncodesWhereEncoderOrContainerRefusesTheFirstSettings)
{
    struct Case {
        const char* label;
        ASFormatID format;
        const char* extension;
        bool video;
        ASCodecID codec;
        int sampleRate;
        int channels;
        int bitRate;
        const char* codecName;
        int expectedRate;
    };
    const Case cases[] = {
        { "vorbis 8 kHz mono", ASFormatIDOGG, "ogg", false, ASCodecIDVorbis, 8000, 1, 128000, "vorbis", 8000 },
        { "vorbis 22.05 kHz", ASFormatIDOGG, "ogg", false, ASCodecIDVorbis, 22050, 2, 192000, "vorbis", 22050 },
        { "vorbis 96 kHz", ASFormatIDOGG, "ogg", false, ASCodecIDVorbis, 96000, 2, 128000, "vorbis", 96000 },
        { "vorbis 48 kHz", ASFormatIDOGG, "ogg", false, ASCodecIDVorbis, 48000, 2, 128000, "vorbis", 48000 },
        { "wma 96 kHz", ASFormatIDWMA, "wma", false, ASCodecIDWMAV2, 96000, 2, 0, "wmav2", 48000 },
        { "flv 8 kHz", ASFormatIDFLV, "flv", true, ASCodecIDMP3, 8000, 1, 0, "mp3", 11025 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SyntheticPlan plan = shortPlan();
        plan.video = c.video;
        plan.sampleRate = c.sampleRate;
        plan.channels = c.channels;
        PresetPlan presetPlan;
        presetPlan.format = c.format;
        presetPlan.video = c.video;
        presetPlan.audioCodec = c.codec;
        presetPlan.sampleRate = 0;
        presetPlan.channels = 0;
        presetPlan.audioBitRate = c.bitRate;
        const std::string out = QuenraTestMedia::scratchPath(std::string("refused.") + c.extension);
        const RunResult run = convertSynthetic(plan, presetPlan, out);
        ASSERT_EQ(run.started, 0) << run.reason;
        EXPECT_EQ(run.result, ASTranscodingCompleteSuccess);
        const QJsonObject probed = probe(out);
        const QJsonObject audio = streamOfType(probed, "audio");
        EXPECT_EQ(audio.value("codec_name").toString(), c.codecName);
        EXPECT_EQ(number(audio, "sample_rate"), c.expectedRate);
        EXPECT_EQ(number(audio, "channels"), c.channels);
        // The source hands out whole frames of 1024 samples. Flash Video
        // keeps no length per stream, only the file's.
        const QJsonObject timed = audio.contains("duration") ? audio : probed.value("format").toObject();
        EXPECT_NEAR(number(timed, "duration"), 0.5, 1024.0 / c.sampleRate + 0.02);
    }
}

// DV carries a picture and its sound in one frame; a picture whose sound
// never comes made the muxer refuse the whole file. Silence fills the gap.
TEST(ASTranscodingDestinationParameters, DvSoundReachesTheEndOfThePicture)
{
    struct Case {
        const char* label;
        bool audio;
        int64_t audioLength;
    };
    const Case cases[] = { { "sound ending early", true, kSecond * 3 / 10 }, { "no sound", false, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SyntheticPlan plan = shortPlan();
        plan.audio = c.audio;
        plan.audioLength = c.audioLength;
        PresetPlan presetPlan;
        presetPlan.format = ASFormatIDDV;
        presetPlan.videoCodec = ASCodecIDDVVideo;
        presetPlan.width = 720;
        presetPlan.height = 576;
        presetPlan.audioCodec = ASCodecIDS16LE;
        const std::string out = QuenraTestMedia::scratchPath("sound.dv");
        const RunResult run = convertSynthetic(plan, presetPlan, out);
        ASSERT_EQ(run.started, 0) << run.reason;
        EXPECT_EQ(run.result, ASTranscodingCompleteSuccess) << run.reason;
        const QJsonObject probed = probe(out);
        EXPECT_EQ(number(streamOfType(probed, "video"), "nb_read_frames"), 12);
        const QJsonObject audio = streamOfType(probed, "audio");
        EXPECT_EQ(number(audio, "sample_rate"), 48000);
        EXPECT_NEAR(number(audio, "duration"), 0.48, 0.021);
    }
}

// AAC takes 1024 samples a frame; 1152-sample input is re-chunked, and what
// is left at the end goes out as a short last frame rather than being
// dropped. MP4 keeps the exact sample count as the track's length.
TEST(ASTranscodingDestinationAudio, RechunkedAudioKeepsEverySample)
{
    SyntheticPlan plan = shortPlan();
    plan.samplesPerFrame = 1152;
    plan.video = false;
    // 41 frames of 1152 samples: 47232 samples, not a multiple of 1024.
    plan.audioLength = 41 * 1152 * kSecond / 48000;
    PresetPlan presetPlan;
    presetPlan.format = ASFormatIDM4A;
    presetPlan.video = false;
    const std::string out = QuenraTestMedia::scratchPath("rechunk.m4a");
    const RunResult run = convertSynthetic(plan, presetPlan, out);
    ASSERT_EQ(run.started, 0);
    const QJsonObject audio = streamOfType(probe(out), "audio");
    EXPECT_EQ(number(audio, "duration_ts"), 41 * 1152) << "no sample of the input is lost";
}

TEST(ASTranscodingDestinationAudio, FrameDurationFollowsTheEncoderTimeBase)
{
    Ref<SyntheticSource> source(new SyntheticSource(shortPlan()));
    PresetPlan presetPlan;
    presetPlan.frameNum = 1;
    presetPlan.frameDen = 25;
    auto preset = makePreset(presetPlan);
    Ref<ASTranscodingDestination> destination(
        new ASTranscodingDestination(QuenraTestMedia::scratchPath("duration.mkv").c_str(), preset.get(), source.get()));
    EXPECT_EQ(destination->getFrameDuration(), 0) << "nothing is configured yet";
    ASSERT_TRUE(destination->checkParameter(nullptr));
    EXPECT_EQ(destination->getFrameDuration(), 40000);
    EXPECT_EQ(destination->addSubtitleFrame(nullptr), -1);
}

// The source's cover goes where the container can hold one - an attached
// picture, or a Matroska attachment - and nowhere else: a container without
// covers still converts.
TEST(ASTranscodingDestinationCover, TravelsWhereTheContainerTakesIt)
{
    struct Case {
        ASFormatID format;
        ASCodecID audio;
        const char* extension;
        bool cover;
        const char* filename;
    };
    const Case cases[] = {
        { ASFormatIDMP3, ASCodecIDMP3, "mp3", true, "" },
        { ASFormatIDFLAC, ASCodecIDFLAC, "flac", true, "" },
        { ASFormatIDMKA, ASCodecIDAAC, "mka", true, "cover.jpg" },
        { ASFormatIDOGG, ASCodecIDVorbis, "ogg", false, "" },
        { ASFormatIDWAV, ASCodecIDADPCMIMAWAV, "wav", false, "" },
    };
    const std::string input = QuenraTestMedia::path(QuenraTestMedia::Mp3WithCover);
    ASSERT_FALSE(input.empty());
    for (const Case& c : cases) {
        Ref<ASDemuxerSource> source(new ASDemuxerSource(input.c_str()));
        ASSERT_EQ(source->openIOSource(true), 0);
        PresetPlan presetPlan;
        presetPlan.format = c.format;
        presetPlan.video = false;
        presetPlan.audioCodec = c.audio;
        presetPlan.sampleRate = 44100;
        auto preset = makePreset(presetPlan);
        const std::string out = QuenraTestMedia::scratchPath(std::string("cover.") + c.extension);
        RunResult run;
        const std::string said = convertAndCapture(source.get(), preset.get(), out, &run);
        ASSERT_EQ(run.started, 0) << c.extension << ": " << said;
        EXPECT_EQ(run.result, ASTranscodingCompleteSuccess) << c.extension;
        const QJsonObject probed = probe(out);
        const QJsonObject picture = streamOfType(probed, "video");
        EXPECT_EQ(!picture.isEmpty(), c.cover) << c.extension;
        if (!c.cover)
            continue;
        EXPECT_EQ(picture.value("codec_name").toString(), "mjpeg") << c.extension;
        EXPECT_EQ(picture.value("disposition").toObject().value("attached_pic").toInt(), 1) << c.extension;
        EXPECT_EQ(picture.value("tags").toObject().value("filename").toString().toStdString(), c.filename)
            << c.extension;
    }
}
