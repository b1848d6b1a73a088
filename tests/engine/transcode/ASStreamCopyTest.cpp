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
    // The presentation time in seconds as ffprobe prints it; it is 0 when the field is absent.
    double pts = 0;
    bool key = false;
    std::string hash;
};

// The packets of the file's first stream of that kind ("v" or "a"), in
// file order.
std::vector<Packet> packetsOf(const std::string& path, const char* kind)
{
    // The MD5 of each packet's payload is what the tests use to prove that a copied packet is byte
    // for byte the same. Only the first stream of the given kind is read.
    const QByteArray json = runTool("ffprobe", { "-v", "error", "-select_streams", QString(kind) + ":0", "-show_packets",
                                                 "-show_data_hash", "MD5", "-show_entries",
                                                 "packet=pts_time,flags,data_hash", "-of", "json",
                                                 QString::fromStdString(path) });
    std::vector<Packet> packets;
    for (const QJsonValue& value : QJsonDocument::fromJson(json).object().value("packets").toArray()) {
        const QJsonObject fields = value.toObject();
        Packet packet;
        packet.pts = fields.value("pts_time").toString().toDouble();
        // ffprobe writes the key-frame mark as a leading 'K' in the flags string.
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
    // Decodes the whole file to the null muxer. With "-v error" only real problems reach standard
    // error.
    process.start("ffmpeg", { "-v", "error", "-i", QString::fromStdString(path), "-f", "null", "-" });
    // The wait is at most 120000 ms. The output is trimmed, so a clean decode gives an empty
    // string.
    process.waitForFinished(120000);
    return QString::fromUtf8(process.readAllStandardError()).trimmed();
}

Ref<ASDemuxerSource> openFixture(QuenraTestMedia::Fixture fixture)
{
    Ref<ASDemuxerSource> source(new ASDemuxerSource(QuenraTestMedia::path(fixture).c_str()));
    // Uses EXPECT because the helper returns a value; a failed open shows up as a test failure,
    // and the test then runs on with that source.
    EXPECT_EQ(source->openIOSource(true), 0);
    return source;
}

// H.264 following the source's size and rate, AAC following its sample
// rate and channels: what the test clip already is.
PresetPlan followingPlan(ASFormatID format)
{
    PresetPlan plan;
    plan.format = format;
    // Zero in each field means "as the source", so the H.264/AAC clip already fits the plan and
    // both streams are eligible for copying.
    plan.width = 0;
    plan.height = 0;
    plan.frameNum = 0;
    plan.frameDen = 0;
    plan.sampleRate = 0;
    plan.channels = 0;
    return plan;
}

// A conversion that must start and succeed, and what its task copied.
struct CopyRun {
    std::string output;
    bool videoCopied = false;
    bool audioCopied = false;
    // Stays at -1 when the conversion does not start, because the early return below leaves every
    // field at its default.
    int64_t outputStart = -1;
    std::string note;
};

CopyRun convert(ASTranscodingSource* source, const PresetPlan& plan, const std::string& name, int64_t start = 0,
                int64_t end = 0, bool reencode = false)
{
    CopyRun copy;
    copy.output = QuenraTestMedia::scratchPath(name);
    Ref<ASFormatDescription> preset = makePreset(plan);
    // When true, the preset forbids copying even streams that match;
    // ReencodeAlwaysEncodesEveryStream depends on this.
    preset->setReencodeAlways(reencode);
    RecordingDelegate delegate;
    Ref<ASTranscodingTask> task(
        new ASTranscodingTask(source, new ASTranscodingDestination(copy.output.c_str(), preset.get(), source)));
    task->setDelegate(&delegate);
    if (start > 0)
        task->setConvertStartTime(start);
    if (end > 0)
        task->setConvertTime(end);
    // A refused start is recorded with ADD_FAILURE, and the default CopyRun is returned so the
    // caller's own checks fail too.
    if (task->startTranscoding() != 0) {
        ADD_FAILURE() << "the conversion did not start: " << task->failureReason();
        return copy;
    }
    EXPECT_TRUE(delegate.waitForCompletion());
    task->waitUntilExit();
    EXPECT_EQ(delegate.result, ASTranscodingCompleteSuccess);
    copy.videoCopied = task->copiesStream(ASMediaTypeVideo);
    copy.audioCopied = task->copiesStream(ASMediaTypeAudio);
    // Read after the worker has exited, so it is the start the task actually used; a cut moves it
    // back to a key frame.
    copy.outputStart = task->outputStartTime();
    copy.note = task->copyNote();
    return copy;
}

// The standard clip: 3 s of 320x240 H.264 at 25 fps with a key frame every
// second, and AAC at 48 kHz in stereo.
const std::string& clip()
{
    static const std::string path = QuenraTestMedia::path(QuenraTestMedia::H264AacMp4);
    return path;
}

CopyRun convertClip(const PresetPlan& plan, const std::string& name, int64_t start = 0, int64_t end = 0,
                    bool reencode = false)
{
    // Each conversion opens its own source, so no reading position is shared between tests.
    Ref<ASDemuxerSource> source = openFixture(QuenraTestMedia::H264AacMp4);
    return convert(source.get(), plan, name, start, end, reencode);
}

} // namespace

TEST(ASStreamCopy, MatchingStreamsGoIntoTheNewContainerUnchanged)
{
    const CopyRun copy = convertClip(followingPlan(ASFormatIDMKV), "copied.mkv");
    EXPECT_TRUE(copy.videoCopied);
    EXPECT_TRUE(copy.audioCopied);
    EXPECT_EQ(copy.note, "video and audio copied as they are");
    for (const char* kind : { "v", "a" }) {
        SCOPED_TRACE(kind);
        const std::vector<Packet> before = packetsOf(clip(), kind);
        const std::vector<Packet> after = packetsOf(copy.output, kind);
        ASSERT_FALSE(before.empty());
        // Comparing the hash lists checks the count, the order and the content of every packet at
        // once.
        EXPECT_EQ(hashesOf(after), hashesOf(before)) << "every packet as the source has it";
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i)
            ASSERT_NEAR(after[i].pts - after[0].pts, before[i].pts - before[0].pts, 0.002) << "packet " << i;
    }
    EXPECT_NEAR(packetsOf(copy.output, "v").front().pts, 0.0, 0.05) << "the output starts at 0";
    EXPECT_TRUE(decodingErrors(copy.output).isEmpty());
}

// MP4 keeps H.264 with length prefixes, a transport stream needs start
// codes: the muxer's bit-stream filter rewrites them on the way.
TEST(ASStreamCopy, H264FromMp4IntoATransportStreamStillDecodes)
{
    PresetPlan plan = followingPlan(ASFormatIDTS);
    // MP2 cannot be copied from AAC, so the audio is encoded while the video is still copied. The
    // copy note then names only the video.
    plan.audioCodec = ASCodecIDMP2;
    plan.sampleRate = 48000;
    plan.channels = 2;
    const CopyRun copy = convertClip(plan, "copied.ts");
    EXPECT_TRUE(copy.videoCopied);
    EXPECT_FALSE(copy.audioCopied) << "AAC is no MP2";
    EXPECT_EQ(copy.note, "video copied as it is");
    EXPECT_EQ(decodingErrors(copy.output), QString());
    const QJsonObject probed = probe(copy.output);
    // 75 pictures is 3 s at 25 fps, so no copied packet was lost in the rewrite.
    EXPECT_EQ(number(streamOfType(probed, "video"), "nb_read_frames"), 75);
    EXPECT_EQ(streamOfType(probed, "audio").value("codec_name").toString(), "mp2");
}

// A cut from 1.5 s starts at the key frame at 1.0 s, sound included, and
// ends before the picture at 2.5 s.
TEST(ASStreamCopy, CutStartsAtTheKeyFrameBeforeIt)
{
    const CopyRun copy = convertClip(followingPlan(ASFormatIDMKV), "copied-cut.mkv", 1500000, 2500000);
    ASSERT_TRUE(copy.videoCopied);
    // 1,000,000 µs is the key frame at 1.0 s, the last one at or before the requested 1.5 s, since
    // key frames come once a second.
    EXPECT_EQ(copy.outputStart, 1000000);
    EXPECT_EQ(copy.note, "video and audio copied as they are; the cut starts at the key frame at 1.00 s");

    const std::vector<Packet> before = packetsOf(clip(), "v");
    const std::vector<Packet> after = packetsOf(copy.output, "v");
    std::vector<std::string> expected;
    for (const Packet& packet : before) {
        // The expected packets are the source's own, picked by their time from the first packet.
        // The 1e-6 margin keeps a packet at 1.0 s and drops one at 2.5 s despite rounding.
        const double time = packet.pts - before.front().pts;
        if (time >= 1.0 - 1e-6 && time < 2.5 - 1e-6)
            expected.push_back(packet.hash);
    }
    // At 25 fps the pictures from 1.00 s to 2.48 s are (2.48 − 1.00) / 0.04 + 1 = 38.
    ASSERT_EQ(expected.size(), 38u);
    EXPECT_EQ(hashesOf(after), expected) << "from the key frame at 1.0 s to the last picture before 2.5 s";
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(after.front().key);
    EXPECT_NEAR(after.front().pts, 0.0, 0.05);
    const std::vector<Packet> sound = packetsOf(copy.output, "a");
    ASSERT_FALSE(sound.empty());
    EXPECT_NEAR(sound.front().pts, 0.0, 0.05) << "the sound starts with the picture";
    // The output covers 1.0 s to 2.5 s of the source, so the last audio packet lands about 1.5 s
    // after the output's start.
    EXPECT_NEAR(sound.back().pts, 1.5, 0.05);
    EXPECT_TRUE(decodingErrors(copy.output).isEmpty());
}

TEST(ASStreamCopy, ReencodeAlwaysEncodesEveryStream)
{
    const CopyRun copy = convertClip(followingPlan(ASFormatIDMKV), "reencoded.mkv", 0, 0, true);
    EXPECT_FALSE(copy.videoCopied);
    EXPECT_FALSE(copy.audioCopied);
    // The note is empty when nothing was copied, in contrast with the notes that name the copied
    // streams.
    EXPECT_TRUE(copy.note.empty());
    const std::vector<Packet> encoded = packetsOf(copy.output, "v");
    // All 75 pictures are still there, but their hashes differ from the source's because they were
    // encoded again.
    EXPECT_EQ(encoded.size(), 75u);
    EXPECT_NE(hashesOf(encoded), hashesOf(packetsOf(clip(), "v")));
}

// A smaller picture is encoded; the sound, which fits, is still copied.
TEST(ASStreamCopy, OnlyTheStreamThatFitsIsCopied)
{
    PresetPlan plan = followingPlan(ASFormatIDMKV);
    // Halving the size in both directions is enough to rule out a video copy; the sample rate and
    // channels still follow the source.
    plan.width = 160;
    plan.height = 120;
    const CopyRun copy = convertClip(plan, "half-copied.mkv");
    EXPECT_FALSE(copy.videoCopied);
    EXPECT_TRUE(copy.audioCopied);
    EXPECT_EQ(copy.note, "audio copied as it is");
    // Every audio packet is identical to the source's, even though the video beside it was
    // encoded.
    EXPECT_EQ(hashesOf(packetsOf(copy.output, "a")), hashesOf(packetsOf(clip(), "a")));
    const QJsonObject video = streamOfType(probe(copy.output), "video");
    EXPECT_EQ(number(video, "width"), 160);
    EXPECT_EQ(number(video, "nb_read_frames"), 75);
}

TEST(ASStreamCopy, MergeOfAlikeMembersIsCopied)
{
    Ref<ASDemuxerSource> first = openFixture(QuenraTestMedia::H264AacMp4);
    Ref<ASDemuxerSource> second = openFixture(QuenraTestMedia::H264AacMp4);
    // Two members opened from the same fixture store their streams identically, so the merge may
    // copy both kinds.
    Ref<ASTranscodingMergeSource> merge(new ASTranscodingMergeSource({ first.get(), second.get() }));
    const CopyRun copy = convert(merge.get(), followingPlan(ASFormatIDMKV), "merged-copy.mkv");
    EXPECT_TRUE(copy.videoCopied);
    EXPECT_TRUE(copy.audioCopied);

    const std::vector<Packet> once = packetsOf(clip(), "v");
    std::vector<std::string> twice = hashesOf(once);
    const std::vector<std::string> again = hashesOf(once);
    // The expected list is the clip's packet hashes followed by the same hashes again, in merge
    // order.
    twice.insert(twice.end(), again.begin(), again.end());
    const std::vector<Packet> merged = packetsOf(copy.output, "v");
    EXPECT_EQ(hashesOf(merged), twice);
    ASSERT_EQ(merged.size(), 2 * once.size());
    // getFileDuration is divided by kSecond to give seconds. merged[once.size()] is the second
    // member's first packet, which must sit one full member duration after the output's start.
    const double duration = static_cast<double>(first->getFileDuration()) / kSecond;
    EXPECT_NEAR(merged[once.size()].pts - merged.front().pts, duration, 0.05)
        << "the second member starts after the first one's duration";
    EXPECT_TRUE(decodingErrors(copy.output).isEmpty());
}

TEST(ASStreamCopy, MergeWithAMemberOfAnotherSizeIsEncoded)
{
    Ref<ASDemuxerSource> first = openFixture(QuenraTestMedia::H264AacMp4);
    Ref<ASDemuxerSource> second = openFixture(QuenraTestMedia::GreyMarkerMkv);
    Ref<ASTranscodingMergeSource> merge(new ASTranscodingMergeSource({ first.get(), second.get() }));
    // The members have different picture sizes, so the merge itself already reports that its video
    // cannot be copied.
    EXPECT_FALSE(merge->canCopyStream(ASMediaTypeVideo));
    PresetPlan plan = followingPlan(ASFormatIDMKV);
    // A fixed size and a 1/25 frame rate give both members one output format to be encoded into.
    plan.width = 320;
    plan.height = 240;
    plan.frameNum = 1;
    plan.frameDen = 25;
    const CopyRun copy = convert(merge.get(), plan, "merged-encoded.mkv");
    EXPECT_FALSE(copy.videoCopied);
    const QJsonObject video = streamOfType(probe(copy.output), "video");
    EXPECT_NEAR(number(video, "nb_read_frames"), 175, 2) << "3 s and 4 s at 25 fps";
}
