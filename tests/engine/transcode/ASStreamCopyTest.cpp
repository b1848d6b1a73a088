// Streams that already are what the preset asks for go into the output as
// they are: their packets byte for byte, a cut from the key frame before it,
// merges only when every member stores the stream alike.

#include <gtest/gtest.h>

#include <QStringList>

#include "ASDemuxerSource.h"
#include "ASTranscodingMergeSource.h"
#include "TranscodeTestKit.h"

using namespace transcodetest;

namespace {

// One packet as ffprobe shows it.
struct Packet {
    double pts = 0;
    bool key = false;
    std::string hash;
};

// The packets of the file's first stream of that kind ("v" or "a"), in
// file order.
std::vector<Packet> packetsOf(const std::string& path, const char* kind)
{
    const QByteArray json = runTool("ffprobe", { "-v", "error", "-select_streams", QString(kind) + ":0", "-show_packets",
                                                 "-show_data_hash", "MD5", "-show_entries",
                                                 "packet=pts_time,flags,data_hash", "-of", "json",
                                                 QString::fromStdString(path) });
    std::vector<Packet> packets;
    for (const QJsonValue& value : QJsonDocument::fromJson(json).object().value("packets").toArray()) {
        const QJsonObject fields = value.toObject();
        Packet packet;
        packet.pts = fields.value("pts_time").toString().toDouble();
        packet.key = fields.value("flags").toString().startsWith('K');
        packet.hash = fields.value("data_hash").toString().toStdString();
        packets.push_back(packet);
    }
    return packets;
}

std::vector<std::string> hashesOf(const std::vector<Packet>& packets)
{
    std::vector<std::string> hashes;
    for (const Packet& packet : packets)
        hashes.push_back(packet.hash);
    return hashes;
}

// What ffmpeg complains about while decoding the whole file.
QString decodingErrors(const std::string& path)
{
    QProcess process;
    process.start("ffmpeg", { "-v", "error", "-i", QString::fromStdString(path), "-f", "null", "-" });
    process.waitForFinished(120000);
    return QString::fromUtf8(process.readAllStandardError()).trimmed();
}

Ref<ASDemuxerSource> openFixture(QuenraTestMedia::Fixture fixture)
{
    Ref<ASDemuxerSource> source(new ASDemuxerSource(QuenraTestMedia::path(fixture).c_str()));
    EXPECT_EQ(source->openIOSource(true), 0);
    return source;
}

// H.264 following the source's size and rate, AAC following its sample
// rate and channels: what the test clip already is.
PresetPlan followingPlan(ASFormatID format)
{
    PresetPlan plan;
    plan.format = format;
    plan.width = 0;
    plan.height = 0;
    plan.frameNum = 0;
    plan.frameDen = 0;
    plan.sampleRate = 0;
    plan.channels = 0;
    return plan;
}

// Runs a conversion and keeps the task, to ask it what it copied.
struct CopyRun {
    RunResult run;
    bool videoCopied = false;
    bool audioCopied = false;
    int64_t outputStart = -1;
    std::string note;
};

CopyRun convert(ASTranscodingSource* source, const ASFormatDescription* preset, const std::string& output,
                int64_t start = 0, int64_t end = 0)
{
    CopyRun copy;
    RecordingDelegate delegate;
    auto* destination = new ASTranscodingDestination(output.c_str(), preset, source);
    Ref<ASTranscodingTask> task(new ASTranscodingTask(source, destination));
    task->setDelegate(&delegate);
    if (start > 0)
        task->setConvertStartTime(start);
    if (end > 0)
        task->setConvertTime(end);
    copy.run.started = task->startTranscoding();
    if (copy.run.started != 0)
        return copy;
    EXPECT_TRUE(delegate.waitForCompletion());
    task->waitUntilExit();
    copy.run.result = delegate.result;
    copy.videoCopied = task->copiesStream(ASMediaTypeVideo);
    copy.audioCopied = task->copiesStream(ASMediaTypeAudio);
    copy.outputStart = task->outputStartTime();
    copy.note = task->copyNote();
    return copy;
}

} // namespace

TEST(ASStreamCopy, MatchingStreamsGoIntoTheNewContainerUnchanged)
{
    const std::string input = QuenraTestMedia::path(QuenraTestMedia::H264AacMp4);
    Ref<ASDemuxerSource> source = openFixture(QuenraTestMedia::H264AacMp4);
    Ref<ASFormatDescription> preset = makePreset(followingPlan(ASFormatIDMKV));
    const std::string output = QuenraTestMedia::scratchPath("copied.mkv");
    const CopyRun copy = convert(source.get(), preset.get(), output);
    ASSERT_EQ(copy.run.started, 0);
    EXPECT_EQ(copy.run.result, ASTranscodingCompleteSuccess);
    EXPECT_TRUE(copy.videoCopied);
    EXPECT_TRUE(copy.audioCopied);
    EXPECT_EQ(copy.note, "video and audio copied as they are");

    for (const char* kind : { "v", "a" }) {
        SCOPED_TRACE(kind);
        const std::vector<Packet> before = packetsOf(input, kind);
        const std::vector<Packet> after = packetsOf(output, kind);
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(hashesOf(after), hashesOf(before)) << "every packet as the source has it";
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i)
            ASSERT_NEAR(after[i].pts - after[0].pts, before[i].pts - before[0].pts, 0.002) << "packet " << i;
    }
    EXPECT_NEAR(packetsOf(output, "v").front().pts, 0.0, 0.05) << "the output starts at 0";
    EXPECT_TRUE(decodingErrors(output).isEmpty());
}

// MP4 keeps H.264 with length prefixes, a transport stream needs start
// codes: the muxer's bit-stream filter rewrites them on the way.
TEST(ASStreamCopy, H264FromMp4IntoATransportStreamStillDecodes)
{
    Ref<ASDemuxerSource> source = openFixture(QuenraTestMedia::H264AacMp4);
    PresetPlan plan = followingPlan(ASFormatIDTS);
    plan.audioCodec = ASCodecIDMP2;
    plan.sampleRate = 48000;
    plan.channels = 2;
    Ref<ASFormatDescription> preset = makePreset(plan);
    const std::string output = QuenraTestMedia::scratchPath("copied.ts");
    const CopyRun copy = convert(source.get(), preset.get(), output);
    ASSERT_EQ(copy.run.started, 0);
    EXPECT_EQ(copy.run.result, ASTranscodingCompleteSuccess);
    EXPECT_TRUE(copy.videoCopied);
    EXPECT_FALSE(copy.audioCopied) << "AAC is no MP2";
    EXPECT_EQ(copy.note, "video copied as it is");
    EXPECT_EQ(decodingErrors(output), QString());
    const QJsonObject probed = probe(output);
    EXPECT_EQ(number(streamOfType(probed, "video"), "nb_read_frames"), 75);
    EXPECT_EQ(streamOfType(probed, "audio").value("codec_name").toString(), "mp2");
}

// The clip has a key frame every second: a cut from 1.5 s starts at the
// one at 1.0 s, sound included, and ends before the picture at 2.5 s.
TEST(ASStreamCopy, CutStartsAtTheKeyFrameBeforeIt)
{
    const std::string input = QuenraTestMedia::path(QuenraTestMedia::H264AacMp4);
    Ref<ASDemuxerSource> source = openFixture(QuenraTestMedia::H264AacMp4);
    Ref<ASFormatDescription> preset = makePreset(followingPlan(ASFormatIDMKV));
    const std::string output = QuenraTestMedia::scratchPath("copied-cut.mkv");
    const CopyRun copy = convert(source.get(), preset.get(), output, 1500000, 2500000);
    ASSERT_EQ(copy.run.started, 0);
    EXPECT_EQ(copy.run.result, ASTranscodingCompleteSuccess);
    ASSERT_TRUE(copy.videoCopied);
    EXPECT_EQ(copy.outputStart, 1000000);
    EXPECT_EQ(copy.note, "video and audio copied as they are; the cut starts at the key frame at 1.00 s");

    const std::vector<Packet> before = packetsOf(input, "v");
    const std::vector<Packet> after = packetsOf(output, "v");
    std::vector<std::string> expected;
    for (const Packet& packet : before) {
        const double time = packet.pts - before.front().pts;
        if (time >= 1.0 - 1e-6 && time < 2.5 - 1e-6)
            expected.push_back(packet.hash);
    }
    ASSERT_EQ(expected.size(), 38u);
    EXPECT_EQ(hashesOf(after), expected) << "from the key frame at 1.0 s to the last picture before 2.5 s";
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(after.front().key);
    EXPECT_NEAR(after.front().pts, 0.0, 0.05);
    const std::vector<Packet> sound = packetsOf(output, "a");
    ASSERT_FALSE(sound.empty());
    EXPECT_NEAR(sound.front().pts, 0.0, 0.05) << "the sound starts with the picture";
    EXPECT_NEAR(sound.back().pts, 1.5, 0.05);
    EXPECT_TRUE(decodingErrors(output).isEmpty());
}

TEST(ASStreamCopy, ReencodeAlwaysEncodesEveryStream)
{
    const std::string input = QuenraTestMedia::path(QuenraTestMedia::H264AacMp4);
    Ref<ASDemuxerSource> source = openFixture(QuenraTestMedia::H264AacMp4);
    Ref<ASFormatDescription> preset = makePreset(followingPlan(ASFormatIDMKV));
    preset->setReencodeAlways(true);
    const std::string output = QuenraTestMedia::scratchPath("reencoded.mkv");
    const CopyRun copy = convert(source.get(), preset.get(), output);
    ASSERT_EQ(copy.run.started, 0);
    EXPECT_EQ(copy.run.result, ASTranscodingCompleteSuccess);
    EXPECT_FALSE(copy.videoCopied);
    EXPECT_FALSE(copy.audioCopied);
    EXPECT_TRUE(copy.note.empty());
    EXPECT_NE(hashesOf(packetsOf(output, "v")), hashesOf(packetsOf(input, "v")));
    EXPECT_EQ(packetsOf(output, "v").size(), 75u);
}

// A smaller picture is encoded; the sound, which fits, is still copied.
TEST(ASStreamCopy, OnlyTheStreamThatFitsIsCopied)
{
    const std::string input = QuenraTestMedia::path(QuenraTestMedia::H264AacMp4);
    Ref<ASDemuxerSource> source = openFixture(QuenraTestMedia::H264AacMp4);
    PresetPlan plan = followingPlan(ASFormatIDMKV);
    plan.width = 160;
    plan.height = 120;
    Ref<ASFormatDescription> preset = makePreset(plan);
    const std::string output = QuenraTestMedia::scratchPath("half-copied.mkv");
    const CopyRun copy = convert(source.get(), preset.get(), output);
    ASSERT_EQ(copy.run.started, 0);
    EXPECT_EQ(copy.run.result, ASTranscodingCompleteSuccess);
    EXPECT_FALSE(copy.videoCopied);
    EXPECT_TRUE(copy.audioCopied);
    EXPECT_EQ(copy.note, "audio copied as it is");
    EXPECT_EQ(hashesOf(packetsOf(output, "a")), hashesOf(packetsOf(input, "a")));
    const QJsonObject video = streamOfType(probe(output), "video");
    EXPECT_EQ(number(video, "width"), 160);
    EXPECT_EQ(number(video, "nb_read_frames"), 75);
}

TEST(ASStreamCopy, MergeOfAlikeMembersIsCopied)
{
    const std::string input = QuenraTestMedia::path(QuenraTestMedia::H264AacMp4);
    Ref<ASDemuxerSource> first = openFixture(QuenraTestMedia::H264AacMp4);
    Ref<ASDemuxerSource> second = openFixture(QuenraTestMedia::H264AacMp4);
    Ref<ASTranscodingMergeSource> merge(new ASTranscodingMergeSource({ first.get(), second.get() }));
    Ref<ASFormatDescription> preset = makePreset(followingPlan(ASFormatIDMKV));
    const std::string output = QuenraTestMedia::scratchPath("merged-copy.mkv");
    const CopyRun copy = convert(merge.get(), preset.get(), output);
    ASSERT_EQ(copy.run.started, 0);
    EXPECT_EQ(copy.run.result, ASTranscodingCompleteSuccess);
    EXPECT_TRUE(copy.videoCopied);
    EXPECT_TRUE(copy.audioCopied);

    const std::vector<Packet> once = packetsOf(input, "v");
    std::vector<std::string> twice = hashesOf(once);
    const std::vector<std::string> again = hashesOf(once);
    twice.insert(twice.end(), again.begin(), again.end());
    const std::vector<Packet> merged = packetsOf(output, "v");
    EXPECT_EQ(hashesOf(merged), twice);
    ASSERT_EQ(merged.size(), 2 * once.size());
    const double duration = static_cast<double>(first->getFileDuration()) / kSecond;
    EXPECT_NEAR(merged[once.size()].pts - merged.front().pts, duration, 0.05)
        << "the second member starts after the first one's duration";
    EXPECT_TRUE(decodingErrors(output).isEmpty());
}

TEST(ASStreamCopy, MergeWithAMemberOfAnotherSizeIsEncoded)
{
    Ref<ASDemuxerSource> first = openFixture(QuenraTestMedia::H264AacMp4);
    Ref<ASDemuxerSource> second = openFixture(QuenraTestMedia::GreyMarkerMkv);
    Ref<ASTranscodingMergeSource> merge(new ASTranscodingMergeSource({ first.get(), second.get() }));
    EXPECT_FALSE(merge->canCopyStream(ASMediaTypeVideo));
    PresetPlan plan = followingPlan(ASFormatIDMKV);
    plan.width = 320;
    plan.height = 240;
    plan.frameNum = 1;
    plan.frameDen = 25;
    Ref<ASFormatDescription> preset = makePreset(plan);
    const std::string output = QuenraTestMedia::scratchPath("merged-encoded.mkv");
    const CopyRun copy = convert(merge.get(), preset.get(), output);
    ASSERT_EQ(copy.run.started, 0);
    EXPECT_EQ(copy.run.result, ASTranscodingCompleteSuccess);
    EXPECT_FALSE(copy.videoCopied);
    const QJsonObject video = streamOfType(probe(output), "video");
    EXPECT_NEAR(number(video, "nb_read_frames"), 175, 2) << "3 s and 4 s at 25 fps";
}
