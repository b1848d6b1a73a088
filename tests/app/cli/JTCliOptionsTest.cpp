// quenra-cli's options for people and scripts, as one table of command
// lines and what each must give: exit status, words on the standard output
// and error, and for some the file written.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

#include "CliRunner.h"
#include "TranscodeTestKit.h"

using namespace clitest;
using namespace transcodetest;

namespace {

// Paths standing in the command lines.
struct Places {
    // dir is this test's temporary folder and clip is a copy made inside it; twoAudio and cover
    // are read in place from the shared test media.
    QString dir;
    QString clip;
    QString twoAudio;
    QString cover;

    // Each argument is taken by value, so the table's own lists keep their placeholders. For
    // example, "{dir}/spelled" becomes the temporary folder's path followed by "/spelled".
    QStringList expand(const QStringList& arguments) const
    {
        QStringList expanded;
        for (QString argument : arguments)
            expanded << argument.replace("{dir}", dir).replace("{clip}", clip).replace("{two}", twoAudio)
                            .replace("{cover}", cover);
        return expanded;
    }
};

// One command line and what it must give. The out and err texts are substrings that must appear,
// outLacks are texts standard output must not hold, and check looks at written files afterwards.
struct OptionCase {
    const char* label;
    QStringList arguments;
    // As the rows show, 2 marks a command line refused before any work, and 1 marks a run that
    // went ahead but failed, such as no matching preset or an output that already exists.
    int exitCode;
    QStringList outContains;
    QStringList errContains;
    QStringList outLacks;
    // May be empty; the test only calls it when set.
    std::function<void(const Places&)> check;
};


// A preset named in full, where most rows use the numbered form such as "0/0".
const QString kMkv = "MKV Video";

// Checks the file from the "spellings people type" row. "-o {dir}/spelled" has no extension, so
// the file is spelled.mkv. The spellings 720p, 29.97, 44.1kHz and 5.1 must come out as 1280x720,
// 30000/1001, 44100 Hz and a 5.1 layout.
void checkSpelledChoices(const Places& places)
{
    const QJsonObject probed = probe((places.dir + "/spelled.mkv").toStdString());
    const QJsonObject video = streamOfType(probed, "video");
    const QJsonObject audio = streamOfType(probed, "audio");
    EXPECT_EQ(number(video, "width"), 1280);
    EXPECT_EQ(number(video, "height"), 720);
    EXPECT_EQ(video.value("r_frame_rate").toString(), "30000/1001");
    EXPECT_EQ(number(audio, "sample_rate"), 44100);
    EXPECT_EQ(audio.value("channel_layout").toString(), "5.1");
}

// filter matches any name holding "named". After the refusal row this still counting 1 means no
// second file was made beside the existing one.
void checkNamedOutput(const Places& places)
{
    EXPECT_TRUE(QFile::exists(places.dir + "/named.mp4"));
    EXPECT_EQ(QDir(places.dir).entryList(QDir::Files).filter("named").size(), 1);
}

// The "two" media's stream #2 is the mono French track, as the probe rows show, so choosing track
// 2 must give one channel tagged "fre".
void checkSecondAudioTrack(const Places& places)
{
    const QJsonObject audio = streamOfType(probe((places.dir + "/second.mkv").toStdString()), "audio");
    EXPECT_EQ(audio.value("tags").toObject().value("language").toString(), "fre");
    EXPECT_EQ(number(audio, "channels"), 1) << "the French track is the mono one";
}

// In order: later lines rely on files earlier ones wrote.
std::vector<OptionCase> optionCases()
{
    // "output never replaced" relies on named.mp4 written by "output named" just before it, and
    // runs the same check to show the file is still the only one.
    return {
        { "version", { "--version" }, 0, { "quenra-cli 0.1 (Qt 6", "FFmpeg" }, {}, {}, {} },
        { "help lists exit codes", { "help" }, 0, { "Exit status: 0 when everything", "130 when" }, {}, {}, {} },
        { "help for an unknown command", { "help", "bogus" }, 2, {}, { "unknown command \"bogus\"" }, {}, {} },
        { "unknown command", { "bogus" }, 2, {}, { "unknown command \"bogus\"" }, {}, {} },
        { "presets filtered by a word", { "presets", "iphone" }, 0, { "3/0/0   iPhone", "3/0/1   iPhone (older models)" },
          {}, { "MKV Video" }, {} },
        { "presets filtered by container and codec", { "presets", "mkv", "hevc" }, 0, { "4K Smart TV", "MKV Video" },
          {}, { "iPhone" }, {} },
        { "presets matching nothing", { "presets", "zzz" }, 1, {}, { "no preset matches \"zzz\"" }, {}, {} },
        { "close preset names suggested", { "convert", "--preset", "MP4 Vidoe", "{clip}" }, 2, {},
          { "there is no preset \"MP4 Vidoe\"; did you mean \"MP4 Video\"?" }, {}, {} },
        { "spellings people type", { "convert", "-q", "--preset", kMkv, "--resolution", "720p", "--fps", "29.97",
            "--sample-rate", "44.1kHz", "--channels", "5.1", "-o", "{dir}/spelled", "{clip}" },
          0, {}, {}, {}, checkSpelledChoices },
        { "other spellings", { "convert", "-q", "--preset", kMkv, "--resolution", "1280x720", "--fps", "25",
            "--sample-rate", "44100", "--channels", "stereo", "-o", "{dir}/spelled2", "{clip}" },
          0, {}, {}, {}, {} },
        { "ambiguous spelling", { "convert", "--preset", kMkv, "--resolution", "480p", "{clip}" }, 2, {},
          { "resolution \"480p\" fits several entries of this preset; choose one of: \"Auto\", \"320x240\"" }, {}, {} },
        { "spelling of a missing entry", { "convert", "--preset", kMkv, "--sample-rate", "12345", "{clip}" }, 2, {},
          { "sample rate \"12345\" is not offered by this preset; choose one of: \"Auto\", \"8 khz\"" }, {}, {} },
        { "output named", { "convert", "-q", "--preset", "0/0", "--output", "{dir}/named.mp4", "{clip}" }, 0, {}, {},
          {}, checkNamedOutput },
        { "output never replaced", { "convert", "--preset", "0/0", "-o", "{dir}/named.mp4", "{clip}" }, 1, {},
          { "named.mp4 already exists; an existing file is never replaced, choose another name" }, {},
          checkNamedOutput },
        { "output of another container", { "convert", "--preset", "0/0", "-o", "{dir}/named.mkv", "{clip}" }, 2, {},
          { "the preset writes .mp4 files; name the output" }, {}, {} },
        { "output of several conversions", { "convert", "--preset", "0/0", "-o", "{dir}/both.mp4", "{clip}", "{two}" },
          2, {}, { "-o/--output names the output of one conversion" }, {}, {} },
        { "output file and folder", { "convert", "--preset", "0/0", "-o", "{dir}/a.mp4", "--out", "{dir}", "{clip}" },
          2, {}, { "give either -o/--output FILE or --out DIR, not both" }, {}, {} },
        { "audio track chosen", { "convert", "-q", "--preset", kMkv, "--audio-track", "2", "-o", "{dir}/second",
            "{two}" },
          0, {}, {}, {}, checkSecondAudioTrack },
        { "audio track that is video", { "convert", "--preset", kMkv, "--audio-track", "0", "--out", "{dir}", "{two}" },
          1, { "--audio-track 0: stream #0 of two_audio_sub", "is not an audio stream; its audio streams are #1, #2" },
          {}, {}, {} },
        { "audio track not a number", { "convert", "--preset", kMkv, "--audio-track", "first", "{two}" }, 2, {},
          { "--audio-track needs a stream number" }, {}, {} },
        { "quiet conversion", { "convert", "--quiet", "--preset", "0/0", "--out", "{dir}/quiet", "{clip}" }, 0, {}, {},
          { "Summary", "%" }, {} },
        { "probe lists tracks", { "probe", "{two}", "{cover}" }, 0,
          { "#1  audio  aac  48000 Hz  2 channels  stereo  eng", "#2  audio  mp3  22050 Hz  1 channel  mono  fre",
            "video  mjpeg  64x64  cover" },
          {}, { "90000 fps" }, {} },
    };
}

// SetUp runs again for each TEST_F, so every test gets a new empty folder; only the clip is copied
// into it.
class JTCliOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here stops SetUp, and gtest then skips the test body.
        ASSERT_TRUE(m_dir.isValid());
        m_places.dir = m_dir.path();
        m_places.clip = m_dir.filePath("clip.mp4");
        ASSERT_TRUE(QFile::copy(QString::fromStdString(QuenraTestMedia::path(QuenraTestMedia::H264AacMp4)),
                                m_places.clip));
        m_places.twoAudio = QString::fromStdString(QuenraTestMedia::path(QuenraTestMedia::MkvTwoAudioSubtitle));
        m_places.cover = QString::fromStdString(QuenraTestMedia::path(QuenraTestMedia::Mp3WithCover));
    }

    QTemporaryDir m_dir;
    Places m_places;
};

// Each line is one JSON object.
std::vector<QJsonObject> jsonLines(const QString& text)
{
    // Empty pieces are skipped, so a final newline adds no object. A line that is not an object
    // records a failure but still adds an empty object, which keeps the count in step with the
    // lines.
    std::vector<QJsonObject> objects;
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        EXPECT_TRUE(document.isObject()) << line.toStdString();
        objects.push_back(document.object());
    }
    return objects;
}

} // namespace

TEST_F(JTCliOptions, CommandLinesGiveTheirOutcomes)
{
    // All rows run in one test and share one folder, in table order; SCOPED_TRACE puts the row's
    // label on every failure inside it.
    for (const OptionCase& c : optionCases()) {
        SCOPED_TRACE(c.label);
        const CliRun run = cli(m_places.expand(c.arguments));
        // Both streams are printed on a wrong exit status, since the reason may be in either.
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString() << run.err.toStdString();
        for (const QString& text : c.outContains)
            EXPECT_TRUE(run.out.contains(text)) << text.toStdString() << " in:\n" << run.out.toStdString();
        for (const QString& text : c.errContains)
            EXPECT_TRUE(run.err.contains(text)) << text.toStdString() << " in:\n" << run.err.toStdString();
        for (const QString& text : c.outLacks)
            EXPECT_FALSE(run.out.contains(text)) << text.toStdString() << " in:\n" << run.out.toStdString();
        if (c.check)
            c.check(m_places);
    }
}

// --quiet holds for every encoder, also for one that writes to the
// standard error by itself.
TEST_F(JTCliOptions, QuietConversionWritesNothingWhicheverTheEncoder)
{
    // Each codec writes into its own subfolder named after it, so the count of one file there
    // belongs to that run alone.
    for (const char* codec : { "h264", "h265" }) {
        SCOPED_TRACE(codec);
        const CliRun run = cli({ "convert", "--quiet", "--preset", "0/0", "--video-codec", codec, "--out",
                                 m_dir.filePath(codec), m_places.clip });
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out.toStdString(), "");
        EXPECT_EQ(run.err.toStdString(), "");
        EXPECT_EQ(QDir(m_dir.filePath(codec)).entryList(QDir::Files).size(), 1);
    }
}

TEST_F(JTCliOptions, JsonLinesParseForScripts)
{
    // The clip is job 1 and converts; the missing file is job 2 and fails, which makes the exit
    // status 1.
    const CliRun converted = cli({ "convert", "--json", "--preset", "0/0", "--out", m_places.dir, m_places.clip,
                                   m_dir.filePath("missing.mp4") });
    EXPECT_EQ(converted.exitCode, 1);
    const std::vector<QJsonObject> events = jsonLines(converted.out);
    ASSERT_GE(events.size(), 3u) << converted.out.toStdString();
    for (const QJsonObject& event : events) {
        // Every event carries all seven keys, even ones that do not apply to its state, such as
        // "reason" on a finished job.
        for (const char* key : { "job", "state", "percent", "speed", "eta", "output", "reason" })
            EXPECT_TRUE(event.contains(key)) << key;
    }
    QJsonObject done;
    QJsonObject failed;
    // Starting at -1 lets the first running event pass with any percent of 0 or more; after that,
    // job 1's percent may never go down.
    double lastPercent = -1;
    for (const QJsonObject& event : events) {
        if (event.value("job").toInt() == 1 && event.value("state").toString() == "running") {
            EXPECT_GE(event.value("percent").toDouble(), lastPercent);
            lastPercent = event.value("percent").toDouble();
        }
        // If several events share a state, the last one wins.
        if (event.value("state").toString() == "done")
            done = event;
        if (event.value("state").toString() == "failed")
            failed = event;
    }
    EXPECT_EQ(done.value("job").toInt(), 1);
    EXPECT_EQ(done.value("percent").toDouble(), 100.0);
    EXPECT_TRUE(QFile::exists(done.value("output").toString())) << done.value("output").toString().toStdString();
    EXPECT_TRUE(done.value("reason").isNull());
    EXPECT_EQ(failed.value("job").toInt(), 2);
    EXPECT_TRUE(failed.value("reason").toString().contains("missing.mp4")) << converted.out.toStdString();

    // Probe prints one object per input, and an input it cannot read still gets its own object,
    // holding "error".
    const CliRun probed = cli({ "probe", "--json", m_places.twoAudio, m_dir.filePath("missing.mp4") });
    EXPECT_EQ(probed.exitCode, 1);
    const std::vector<QJsonObject> files = jsonLines(probed.out);
    ASSERT_EQ(files.size(), 2u);
    const QJsonArray streams = files[0].value("streams").toArray();
    // Stream 0 is the video, which is not a cover; stream 2 is the second audio track, the mono
    // French one.
    ASSERT_EQ(streams.size(), 4);
    EXPECT_EQ(streams[2].toObject().value("language").toString(), "fre");
    EXPECT_EQ(streams[2].toObject().value("channel_layout").toString(), "mono");
    EXPECT_EQ(streams[0].toObject().value("cover").toBool(), false);
    // A missing file is reported in the system's words.
    EXPECT_TRUE(files[1].value("error").toString().contains("No such file")) << probed.out.toStdString();

    // The same word that matches two presets in the table's "presets iphone" row must give two
    // JSON objects here, in the same order.
    const CliRun presets = cli({ "presets", "--json", "iphone" });
    EXPECT_EQ(presets.exitCode, 0);
    const std::vector<QJsonObject> listed = jsonLines(presets.out);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].value("preset").toString(), "3/0/0");
    EXPECT_EQ(listed[0].value("container").toString(), "mp4");
    EXPECT_EQ(listed[0].value("video_codecs").toArray().first().toString(), "h264");
}
