// Extra tracks on request: every audio track or a chosen few besides the
// current one, and text subtitle tracks in the container's text format,
// each with its language, on the output's timeline.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QStringList>

#include "ASDemuxerSource.h"
#include "TranscodeTestKit.h"

using namespace transcodetest;

namespace {

// The fixture's streams: 0 video, 1 AAC "eng" (48 kHz stereo), 2 MP3 "fre"
// (22.05 kHz mono), 3 SubRip with "First line" at 0.5-1.5 s and "Second
// line" at 2.0-3.0 s; 4 s long.
const std::string& twoAudioClip()
{
    static const std::string path = QuenraTestMedia::path(QuenraTestMedia::MkvTwoAudioSubtitle);
    return path;
}

// One output stream as ffprobe reports it; describe() turns it into the short form that the Case
// tables list.
struct Track {
    std::string type;
    std::string codec;
    std::string language;
};

// Runs ffprobe once over every stream and keeps them in the file's stream order, so the result can
// be compared against an ordered expectation. A stream without a language tag gets an empty
// language, because a missing key reads as an empty string.
std::vector<Track> tracksOf(const std::string& path)
{
    const QByteArray json = runTool("ffprobe", { "-v", "error", "-show_entries",
                                                 "stream=codec_type,codec_name:stream_tags=language", "-of", "json", QString::fromStdString(path) });
    std::vector<Track> tracks;
    for (const QJsonValue& value : QJsonDocument::fromJson(json).object().value("streams").toArray()) {
        const QJsonObject stream = value.toObject();
        Track track;
        track.type = stream.value("codec_type").toString().toStdString();
        track.codec = stream.value("codec_name").toString().toStdString();
        track.language = stream.value("tags").toObject().value("language").toString().toStdString();
        tracks.push_back(track);
    }
    return tracks;
}

// Seconds of decoded sound in audio stream `n` of the file.
double audioSeconds(const std::string& path, int n)
{
    // Asks for the duration of each decoded frame of the n-th audio stream, where "a:0" is the
    // first audio track. It sums those durations instead of reading the container's duration, so a
    // track that stops early shows up as short.
    const QByteArray json = runTool("ffprobe", { "-v", "error", "-select_streams", QString("a:%1").arg(n),
                                                 "-show_entries", "frame=pkt_duration_time", "-of", "json",
                                                 QString::fromStdString(path) });
    // ffprobe prints the durations as strings; a missing or unreadable one converts to 0 and adds
    // nothing.
    double seconds = 0;
    for (const QJsonValue& value : QJsonDocument::fromJson(json).object().value("frames").toArray())
        seconds += value.toObject().value("pkt_duration_time").toString().toDouble();
    return seconds;
}

// The subtitle events of the file as SubRip text.
QString subtitleText(const std::string& path)
{
    // Maps only the first subtitle stream and writes it as SubRip to standard output, so the cue
    // texts can be searched in whatever format the container stored them.
    return QString::fromUtf8(runTool("ffmpeg", { "-v", "error", "-i", QString::fromStdString(path), "-map", "0:s:0",
                                                 "-f", "srt", "-" }));
}

struct SubtitleEvent {
    double start = 0;
    double duration = 0;
};

// Events with text: MP4 fills the gaps between them with empty samples.
std::vector<SubtitleEvent> subtitleEvents(const std::string& path)
{
    // Reads the packet size along with the timing, so that cue packets can be told apart from the
    // empty filler samples.
    const QByteArray json = runTool("ffprobe", { "-v", "error", "-select_streams", "s:0", "-show_entries",
                                                 "packet=pts_time,duration_time,size", "-of", "json",
                                                 QString::fromStdString(path) });
    std::vector<SubtitleEvent> events;
    for (const QJsonValue& value : QJsonDocument::fromJson(json).object().value("packets").toArray()) {
        const QJsonObject packet = value.toObject();
        // Packets of two bytes or fewer carry no text and are skipped. As a result, an MP4 and an
        // MKV of the same cut both give one event per cue.
        if (packet.value("size").toString().toInt() <= 2)
            continue;
        events.push_back({ packet.value("pts_time").toString().toDouble(),
                           packet.value("duration_time").toString().toDouble() });
    }
    return events;
}

// OnlyFrench and NotAnAudioStream pass raw input stream numbers to keepChosenAudio: 2 is the MP3
// "fre" track and 3 is the SubRip track, which is not audio.
enum AudioChoice { First, All, OnlyFrench, NotAnAudioStream };

struct Case {
    const char* name;
    ASFormatID format;
    AudioChoice audio;
    bool keepSubtitles;
    // Streams of the output in order: "v", "a:eng", "a:fre", "s:<codec>".
    std::vector<std::string> expected;
    // Part of the task's warning; empty for none.
    const char* warning;
    // Video and the first audio track following the source's, so that
    // both are copied as they are.
    bool follow = false;
};

// "a:" is followed by the language, so a track without a tag becomes just "a:". "s:" is followed
// by the codec name, which shows whether the subtitles were rewritten into the container's text
// format.
std::string describe(const Track& track)
{
    if (track.type == "video")
        return "v";
    if (track.type == "audio")
        return "a:" + track.language;
    if (track.type == "subtitle")
        return "s:" + track.codec;
    return track.type;
}

// First keeps only the current audio track, All keeps every audio track, and the chosen forms keep
// the listed input streams. Subtitles are requested separately, so each audio choice can be
// combined with either subtitle setting.
void choose(ASTrackSelection* selection, AudioChoice audio, bool keepSubtitles)
{
    switch (audio) {
    case First: selection->keepFirstAudio(); break;
    case All: selection->keepAllAudio(); break;
    case OnlyFrench: selection->keepChosenAudio({ 2 }); break;
    case NotAnAudioStream: selection->keepChosenAudio({ 3 }); break;
    }
    if (keepSubtitles)
        selection->keepSubtitles();
}

struct KeptRun {
    std::string output;
    RunResult run;
    std::string warning;
    bool audioCopied = false;
};

// Builds the preset from the case, starts one conversion of the two-audio clip and waits for it.
// It returns what the task reports: the start code, the delegate's result, the failure reason, the
// warning and whether audio was copied. Start and end are in microseconds, and 0 leaves that bound
// unset.
KeptRun convertTwoAudio(const Case& c, const std::string& name, int64_t start = 0, int64_t end = 0)
{
    KeptRun kept;
    kept.output = QuenraTestMedia::scratchPath(name);
    Ref<ASDemuxerSource> source(new ASDemuxerSource(twoAudioClip().c_str()));
    // Uses EXPECT rather than ASSERT because an ASSERT cannot return a value from this helper; a
    // failed open is still reported and the conversion goes on.
    EXPECT_EQ(source->openIOSource(true), 0);
    PresetPlan plan;
    plan.format = c.format;
    if (c.follow) {
        // A zero size, frame rate, sample rate and channel count make the preset follow the
        // source. The video and the first audio track then already match, and the task can copy
        // them instead of encoding.
        plan.width = plan.height = plan.frameNum = plan.frameDen = plan.sampleRate = plan.channels = 0;
    }
    Ref<ASFormatDescription> preset = makePreset(plan);
    // The track choice is set on the preset before the destination is built from it.
    choose(&preset->trackSelection(), c.audio, c.keepSubtitles);
    RecordingDelegate delegate;
    Ref<ASTranscodingTask> task(new ASTranscodingTask(
        source.get(), new ASTranscodingDestination(kept.output.c_str(), preset.get(), source.get())));
    task->setDelegate(&delegate);
    if (start > 0)
        task->setConvertStartTime(start);
    if (end > 0)
        task->setConvertTime(end);
    kept.run.started = task->startTranscoding();
    // The delegate and the worker are waited for only when the start succeeded. A refused start
    // leaves the result at whatever the delegate held.
    if (kept.run.started == 0) {
        EXPECT_TRUE(delegate.waitForCompletion());
        task->waitUntilExit();
    }
    kept.run.result = delegate.result;
    kept.run.reason = task->failureReason();
    kept.warning = task->warning();
    kept.audioCopied = task->copiesStream(ASMediaTypeAudio);
    return kept;
}

// Each row converts the same clip once. The expected lists follow the source's order: video, eng,
// fre, then the subtitle. An MP4 output stores the SubRip cues as mov_text.
const Case kCases[] = {
    { "mkv-all-keep", ASFormatIDMKV, All, true, { "v", "a:eng", "a:fre", "s:subrip" }, "" },
    { "mp4-all-keep", ASFormatIDMP4, All, true, { "v", "a:eng", "a:fre", "s:mov_text" }, "" },
    { "mkv-chosen-none", ASFormatIDMKV, OnlyFrench, false, { "v", "a:eng", "a:fre" }, "" },
    { "mkv-first-keep", ASFormatIDMKV, First, true, { "v", "a:eng", "s:subrip" }, "" },
    { "mp4-first-none", ASFormatIDMP4, First, false, { "v", "a:eng" }, "" },
    // AVI keeps no language tags.
    { "avi-all-keep", ASFormatIDAVI, All, true, { "v", "a:", "a:" }, "the avi container takes no text subtitles" },
    { "mkv-chosen-subtitle-stream", ASFormatIDMKV, NotAnAudioStream, false, { "v", "a:eng" },
      "stream #3 is no audio track of the input" },
    { "mkv-all-copied", ASFormatIDMKV, All, true, { "v", "a:eng", "a:fre", "s:subrip" }, "", true },
};

} // namespace

TEST(ASKeptTracks, OutputsHoldTheTracksAskedForInTheSourcesOrder)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The file extension comes from the case's container, so the output name also tells the
        // muxer which format to write.
        const KeptRun kept = convertTwoAudio(c, std::string(c.name) + "." + (c.format == ASFormatIDMP4 ? "mp4"
                                                                              : c.format == ASFormatIDAVI ? "avi"
                                                                                                          : "mkv"));
        ASSERT_EQ(kept.run.started, 0) << kept.run.reason;
        EXPECT_EQ(kept.run.result, ASTranscodingCompleteSuccess) << kept.run.reason;
        std::vector<std::string> streams;
        for (const Track& track : tracksOf(kept.output))
            streams.push_back(describe(track));
        EXPECT_EQ(streams, c.expected);
        // A non-empty warning in the case only has to appear somewhere in the task's warning. An
        // empty one requires the task to give no warning at all.
        if (c.warning[0])
            EXPECT_NE(kept.warning.find(c.warning), std::string::npos) << kept.warning;
        else
            EXPECT_EQ(kept.warning, "");
        if (c.follow)
            EXPECT_TRUE(kept.audioCopied);
        // Every audio track holds the whole clip, the extra ones too.
        const int audioTracks = static_cast<int>(std::count(streams.begin(), streams.end(), "a:eng")
                                                 + std::count(streams.begin(), streams.end(), "a:fre"));
        // n is the index among the output's audio tracks, so the extra French track is checked as
        // a:1.
        for (int n = 0; n < audioTracks; ++n)
            EXPECT_NEAR(audioSeconds(kept.output, n), 4.0, 0.1) << "audio track " << n;
    }
}

// A cut from 1.5 s to 3.5 s: the first cue (0.5-1.5 s) lies before it, the
// second (2.0-3.0 s) comes 0.5 s into the output, for its whole second.
TEST(ASKeptTracks, SubtitlesAndExtraAudioFollowTheCut)
{
    const Case kinds[] = {
        { "mkv", ASFormatIDMKV, All, true, {}, "" },
        { "mp4", ASFormatIDMP4, All, true, {}, "" },
    };
    for (const Case& c : kinds) {
        SCOPED_TRACE(c.name);
        // The cut runs from 1,500,000 µs to 3,500,000 µs. Both containers get every audio track
        // and the subtitles, so the cue timing can be checked in SubRip and in mov_text.
        const KeptRun kept = convertTwoAudio(c, std::string("cut.") + c.name, 1500000, 3500000);
        ASSERT_EQ(kept.run.started, 0) << kept.run.reason;
        ASSERT_EQ(kept.run.result, ASTranscodingCompleteSuccess) << kept.run.reason;
        const QString text = subtitleText(kept.output);
        EXPECT_TRUE(text.contains("Second line")) << text.toStdString();
        EXPECT_FALSE(text.contains("First line")) << text.toStdString();
        // Exactly one event must be left. Its start of about 0.5 s is the cue's 2.0 s minus the
        // 1.5 s cut start, and its 1.0 s length is unchanged.
        const std::vector<SubtitleEvent> events = subtitleEvents(kept.output);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_NEAR(events[0].start, 0.5, 0.05);
        EXPECT_NEAR(events[0].duration, 1.0, 0.05);
        // a:1 is the French track, an extra one; it has to be cut to the same 2 s as the picture.
        EXPECT_NEAR(audioSeconds(kept.output, 1), 2.0, 0.1);
    }
}

// A picture subtitle cannot become text: the output says so and goes on
// without it.
TEST(ASKeptTracks, PictureSubtitlesAreNotKeptAsText)
{
    const std::string output = QuenraTestMedia::scratchPath("dvdsub-kept.mkv");
    Ref<ASDemuxerSource> source(new ASDemuxerSource(QuenraTestMedia::path(QuenraTestMedia::MkvDvdSubtitle).c_str()));
    ASSERT_EQ(source->openIOSource(true), 0);
    PresetPlan plan;
    // The preset has no audio, so the output can hold only video and whatever subtitle the task
    // keeps.
    plan.audio = false;
    Ref<ASFormatDescription> preset = makePreset(plan);
    preset->trackSelection().keepSubtitles();
    RecordingDelegate delegate;
    Ref<ASTranscodingTask> task(
        new ASTranscodingTask(source.get(), new ASTranscodingDestination(output.c_str(), preset.get(), source.get())));
    task->setDelegate(&delegate);
    ASSERT_EQ(task->startTranscoding(), 0) << task->failureReason();
    ASSERT_TRUE(delegate.waitForCompletion());
    task->waitUntilExit();
    EXPECT_EQ(delegate.result, ASTranscodingCompleteSuccess);
    // The warning names the input stream number and codec of the subtitle track that was dropped.
    EXPECT_NE(task->warning().find("subtitle #1 (dvd_subtitle) is a picture track"), std::string::npos)
        << task->warning();
    std::vector<std::string> streams;
    for (const Track& track : tracksOf(output))
        streams.push_back(describe(track));
    // The run still succeeds; the picture subtitle is left out instead of failing the conversion.
    EXPECT_EQ(streams, std::vector<std::string>{ "v" });
}

// A picture track is burnt into the picture; a text track is refused with
// the way to it.
TEST(ASKeptTracks, BurningInTakesAPictureTrack)
{
    {
        const std::string output = QuenraTestMedia::scratchPath("dvdsub-burnt.mkv");
        Ref<ASDemuxerSource> source(
            new ASDemuxerSource(QuenraTestMedia::path(QuenraTestMedia::MkvDvdSubtitle).c_str()));
        ASSERT_EQ(source->openIOSource(true), 0);
        PresetPlan plan;
        plan.audio = false;
        // A fixed 320x240 size means the video is encoded rather than copied, which it must be for
        // the subtitle to be drawn into it.
        plan.width = 320;
        plan.height = 240;
        Ref<ASFormatDescription> preset = makePreset(plan);
        // Stream 1 of this fixture is the DVD picture subtitle named in the previous test's
        // warning.
        preset->trackSelection().burnSubtitle(1);
        const RunResult run = runConversion(source.get(), preset.get(), output);
        ASSERT_EQ(run.started, 0) << run.reason;
        EXPECT_EQ(run.result, ASTranscodingCompleteSuccess) << run.reason;
        const std::vector<double> lumas = pictureLumas(output);
        // At least 50 pictures are needed so that picture 10 and picture 30 both exist.
        ASSERT_GE(lumas.size(), 50u);
        // The block is shown for the first second only.
        EXPECT_GT(lumas[10], lumas[30] + 5);
    }
    {
        const std::string output = QuenraTestMedia::scratchPath("text-burnt.mkv");
        Ref<ASDemuxerSource> source(new ASDemuxerSource(twoAudioClip().c_str()));
        ASSERT_EQ(source->openIOSource(true), 0);
        Ref<ASFormatDescription> preset = makePreset(PresetPlan());
        // Stream 3 of the two-audio clip is the SubRip text track. The task refuses to start,
        // returning kNoEncoder and a reason that points to the right option.
        preset->trackSelection().burnSubtitle(3);
        const RunResult run = runConversion(source.get(), preset.get(), output);
        EXPECT_EQ(run.started, ASTranscodingTask::kNoEncoder);
        EXPECT_NE(run.reason.find("subtitle #3 is a text track"), std::string::npos) << run.reason;
    }
}

// A job with extra tracks is given up like any other: the output goes.
TEST(ASKeptTracks, AbandonedJobWithExtraTracksLeavesNoFile)
{
    // Asking for every audio track and the subtitles means the task has its extra outputs set up
    // when it is abandoned.
    const std::string output = QuenraTestMedia::scratchPath("abandoned-tracks.mkv");
    Ref<ASDemuxerSource> source(new ASDemuxerSource(twoAudioClip().c_str()));
    ASSERT_EQ(source->openIOSource(true), 0);
    Ref<ASFormatDescription> preset = makePreset(PresetPlan());
    preset->trackSelection().keepAllAudio();
    preset->trackSelection().keepSubtitles();
    RecordingDelegate delegate;
    Ref<ASTranscodingTask> task(
        new ASTranscodingTask(source.get(), new ASTranscodingDestination(output.c_str(), preset.get(), source.get())));
    task->setDelegate(&delegate);
    // Paused from the start, so that the give-up finds it running.
    task->pauseTranscoding();
    ASSERT_EQ(task->startTranscoding(), 0) << task->failureReason();
    // Abandoning happens right after the start, while the task is still paused. The delegate must
    // then report a cancel, not a success.
    task->abandonTranscoding();
    ASSERT_TRUE(delegate.waitForCompletion());
    task->waitUntilExit();
    EXPECT_EQ(delegate.result, ASTranscodingCompleteCanceled);
    // The partly written file must be removed when the job is abandoned.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(output)));
}
