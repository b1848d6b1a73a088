// What a conversion keeps of its source, read back with ffprobe: upright
// pictures of the right shape, the exact samples of lossless audio, the
// language and title of each kept track, and the cover picture.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <ostream>

#include "CliRunner.h"
#include "TranscodeTestKit.h"

using namespace clitest;
using namespace transcodetest;

namespace {

// The grey samples of the first picture of `path`, with its size.
struct Picture {
    int width = 0;
    int height = 0;
    QByteArray samples;
    // Samples are stored row by row at one byte each, so (x, y) is at y * width + x. In a 240-wide
    // picture, (10, 310) reads byte 310 * 240 + 10 = 74410. The cast to unsigned char keeps bright
    // samples at 128–255 rather than negative.
    int at(int x, int y) const { return static_cast<unsigned char>(samples.at(y * width + x)); }
};

// Width and height come from ffprobe's first video stream. Only one frame is decoded, as "gray"
// raw video written to standard output ("-"). Nothing here checks that the byte count equals width
// * height, so callers check it before using at().
Picture firstPicture(const QString& path)
{
    Picture picture;
    const QJsonObject video = streamOfType(probe(path.toStdString()), "video");
    picture.width = static_cast<int>(number(video, "width"));
    picture.height = static_cast<int>(number(video, "height"));
    picture.samples = runTool("ffmpeg", { "-v", "error", "-i", path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt",
                                          "gray", "-" });
    return picture;
}

// Scans ffprobe's side_data_list of the stream for an entry of type "Display Matrix". A stream
// with no such list gives an empty array, so the answer is false.
bool hasDisplayMatrix(const QJsonObject& stream)
{
    for (const QJsonValue& data : stream.value("side_data_list").toArray()) {
        if (data.toObject().value("side_data_type").toString() == "Display Matrix")
            return true;
    }
    return false;
}

// PCM of the file's first audio stream as 32-bit samples.
QByteArray samplesOf(const QString& path)
{
    // Source and output go through the same command to the same format. Equal byte arrays
    // therefore mean equal decoded samples, whatever the container or the stored bit depth.
    return runTool("ffmpeg", { "-v", "error", "-i", path, "-map", "0:a:0", "-f", "s32le", "-" });
}

// One rotated-phone case: the rotate tag written into the source, and the expected corner of the
// white marker after conversion.
struct RotationCase {
    const char* label;
    // The legacy "rotate" tag ffmpeg 5 turns into a display matrix when
    // copying; players then turn the picture by the opposite amount.
    const char* rotateTag;
    // Where the white corner of the 320x240 source lands in the upright
    // 240x320 picture.
    bool right;
    bool bottom;
    // Text the CLI's probe command must print for the tagged file.
    const char* probeText;
};

// GoogleTest prints a parameter through this operator, so failures name the case by its label.
std::ostream& operator<<(std::ostream& out, const RotationCase& c) { return out << c.label; }

// The marker starts in the top-left corner. Shown a quarter clockwise, top-left becomes top-right,
// giving right = true and bottom = false. Shown a quarter counter-clockwise, it becomes
// bottom-left, giving right = false and bottom = true.
const RotationCase kRotations[] = {
    { "shown a quarter clockwise", "270", true, false, "rotation 90" },
    { "shown a quarter counter-clockwise", "90", false, true, "rotation 270" },
};

// An empty fixture; it exists only so TEST_P can take a RotationCase as its parameter.
class RotatedSource : public ::testing::TestWithParam<RotationCase> {};

} // namespace

TEST_P(RotatedSource, ConvertsToAnUprightPictureOfTheRightShape)
{
    const RotationCase& c = GetParam();
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.mp4");
    const QString rotated = dir.filePath("phone.mp4");
    // One second of black 320x240 frames with a filled 40x40 white square at the top-left. The
    // square is the marker the checks below look for.
    ASSERT_TRUE(ffmpeg({ "-f", "lavfi", "-i",
                         "color=black:s=320x240:r=25:d=1,drawbox=x=0:y=0:w=40:h=40:color=white:t=fill", "-c:v",
                         "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", plain }));
    // A stream copy leaves the pictures sideways and adds only the rotate tag. An upright output
    // therefore has to come from turning the pixels.
    ASSERT_TRUE(ffmpeg({ "-i", plain, "-c", "copy", "-metadata:s:v:0", QString("rotate=") + c.rotateTag, rotated }));

    // The probe command has to report the rotation that the tag implies, as given in probeText.
    const CliRun probed = cli({ "probe", rotated });
    EXPECT_TRUE(probed.out.contains(c.probeText)) << probed.out.toStdString();

    // Both conversions write into the same folder; their outputs differ only by extension, as
    // named in the loop below.
    for (const char* preset : { "MP4 Video", "MKV Video" }) {
        const CliRun run = cli({ "convert", "--preset", preset, "--out", dir.path(), rotated });
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    }
    for (const QString& output : { dir.filePath("phone.mp4.mp4"), dir.filePath("phone.mp4.mkv") }) {
        SCOPED_TRACE(output.toStdString());
        // With no display matrix left, players show the frames as stored, so the frames themselves
        // must be upright.
        EXPECT_FALSE(hasDisplayMatrix(streamOfType(probe(output.toStdString()), "video")))
            << "the pictures themselves are upright";
        const Picture picture = firstPicture(output);
        // The 320x240 source has to come out as 240x320, with width and height swapped.
        ASSERT_EQ(picture.width, 240);
        ASSERT_EQ(picture.height, 320);
        // One gray byte per pixel gives 240 * 320 = 76800 bytes. This assertion keeps at() within
        // the data.
        ASSERT_EQ(picture.samples.size(), 240 * 320);
        // The point sits 10 pixels in from the expected corner, well inside the 40x40 marker. For
        // the clockwise case it is (230, 10).
        const int x = c.right ? 240 - 10 : 10;
        const int y = c.bottom ? 320 - 10 : 10;
        EXPECT_GT(picture.at(x, y), 200) << "the marked corner";
        // The points mirrored across the picture must be dark. For (230, 10) these are (9, 10) and
        // (230, 309), so a mirrored or wrongly turned picture fails. The 200 and 50 thresholds
        // leave room for lossy coding.
        EXPECT_LT(picture.at(240 - 1 - x, y), 50);
        EXPECT_LT(picture.at(x, 320 - 1 - y), 50);
    }
}

// Runs the test once for each entry of kRotations.
INSTANTIATE_TEST_SUITE_P(Phones, RotatedSource, ::testing::ValuesIn(kRotations));

// "An exact copy of the sound": 24 bits at 96 kHz stay so, sample for
// sample, and a 16-bit source does not grow to 24.
TEST(LosslessPresets, KeepBitDepthAndRateAndEverySample)
{
    QTemporaryDir dir;
    const QString deep = dir.filePath("deep.flac");
    const QString cd = dir.filePath("cd.wav");
    // Stereo noise at 96 kHz, stored by FLAC as 24-bit samples in 32-bit words. Random samples
    // compress poorly, so any lossy step would change the decoded bytes.
    ASSERT_TRUE(ffmpeg({ "-f", "lavfi", "-i", "aevalsrc=random(0)*0.9-0.45|random(1)*0.9-0.45:s=96000:d=1.5", "-c:a",
                         "flac", "-sample_fmt", "s32", "-bits_per_raw_sample", "24", deep }));
    // A mono 16-bit WAV source, to check that the bit depth is not raised.
    ASSERT_TRUE(ffmpeg({ "-f", "lavfi", "-i", "aevalsrc=random(0)*0.9-0.45:s=44100:d=1", "-c:a", "pcm_s16le", cd }));

    struct Case {
        const char* preset;
        const char* extension;
    };
    // Two presets times two sources give four conversions into one folder. Output names differ by
    // source name and extension, e.g. deep.flac.m4a and cd.wav.flac.
    for (const Case& c : { Case{ "FLAC Audio", "flac" }, Case{ "Apple Lossless Audio", "m4a" } }) {
        for (const QString& source : { deep, cd }) {
            SCOPED_TRACE(std::string(c.preset) + " from " + source.toStdString());
            const CliRun run = cli({ "convert", "--preset", c.preset, "--out", dir.filePath("out"), source });
            ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
            // Each output is named after the whole source file name plus the preset's extension.
            const QString output = dir.filePath("out/" + QFileInfo(source).fileName() + "." + c.extension);
            const QJsonObject audio = streamOfType(probe(output.toStdString()), "audio");
            const bool isDeep = source == deep;
            // The 16-bit source has to stay at 16 bits and not grow to 24.
            EXPECT_EQ(number(audio, "bits_per_raw_sample"), isDeep ? 24 : 16);
            EXPECT_EQ(number(audio, "sample_rate"), isDeep ? 96000 : 44100);
            const QByteArray original = samplesOf(source);
            // If the source failed to decode, both sides could be empty and compare equal; this
            // assertion rules that out.
            ASSERT_FALSE(original.isEmpty());
            EXPECT_TRUE(samplesOf(output) == original) << "decodes to the very samples of the source";
        }
    }
}

// The PCM presets keep their fixed formats.
TEST(LosslessPresets, FixedPcmFormatsStayFixed)
{
    QTemporaryDir dir;
    const QString deep = dir.filePath("deep.flac");
    // A 24-bit, 96 kHz source, so the check below shows that both presets reduce it to 16 bits.
    ASSERT_TRUE(ffmpeg({ "-f", "lavfi", "-i", "sine=sample_rate=96000:d=1", "-c:a", "flac", "-sample_fmt", "s32",
                         "-bits_per_raw_sample", "24", deep }));
    // Each preset gets its own folder named after it, so the folder holds exactly one file
    // whatever extension the preset uses.
    for (const char* preset : { "AIFF Audio", "AU Audio" }) {
        SCOPED_TRACE(preset);
        const QString out = dir.filePath(preset);
        const CliRun run = cli({ "convert", "--preset", preset, "--out", out, deep });
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        const QStringList files = QDir(out).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1);
        const QJsonObject audio = streamOfType(probe(QDir(out).filePath(files.first()).toStdString()), "audio");
        // startsWith accepts either byte order of 16-bit PCM.
        EXPECT_TRUE(audio.value("codec_name").toString().startsWith("pcm_s16"))
            << audio.value("codec_name").toString().toStdString();
    }
}

TEST(StreamTags, LanguageAndTitleOfKeptTracksSurvive)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("tagged.mkv");
    // One video and two audio tracks, each with a language and a title. The second audio track is
    // the French "Commentary" one.
    ASSERT_TRUE(ffmpeg({ "-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=1", "-f", "lavfi", "-i", "sine=d=1", "-f",
                         "lavfi", "-i", "sine=f=880:d=1", "-map", "0:v", "-map", "1:a", "-map", "2:a", "-c:v",
                         "libx264", "-preset", "ultrafast", "-c:a", "aac", "-metadata:s:v:0", "language=ger",
                         "-metadata:s:v:0", "title=Picture", "-metadata:s:a:0", "language=eng", "-metadata:s:a:0",
                         "title=Main", "-metadata:s:a:1", "language=fre", "-metadata:s:a:1", "title=Commentary",
                         source }));
    struct Case {
        const char* preset;
        const char* extension;
        // MP4 keeps a track's name as its handler name.
        const char* titleKey;
    };
    // The title is read from a different tag per container. MP4 uses the handler_name key, as
    // noted in the struct.
    for (const Case& c : { Case{ "MKV Video", "mkv", "title" }, Case{ "MP4 Video", "mp4", "handler_name" } }) {
        SCOPED_TRACE(c.preset);
        // "--audio-track 2" picks the second audio stream. The first audio stream of the output
        // must therefore carry the French tags.
        const CliRun run = cli({ "convert", "--preset", c.preset, "--audio-track", "2", "--out", dir.path(), source });
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        const QJsonObject probed = probe(dir.filePath(QString("tagged.mkv.") + c.extension).toStdString());
        const QJsonObject video = streamOfType(probed, "video").value("tags").toObject();
        const QJsonObject audio = streamOfType(probed, "audio").value("tags").toObject();
        EXPECT_EQ(video.value("language").toString(), "ger");
        EXPECT_EQ(video.value(c.titleKey).toString(), "Picture");
        EXPECT_EQ(audio.value("language").toString(), "fre") << "the chosen second track";
        EXPECT_EQ(audio.value(c.titleKey).toString(), "Commentary");
    }
}

// Every container that can hold a cover keeps the source's.
TEST(CoverPictures, KeptInEveryContainerThatHoldsOne)
{
    QTemporaryDir dir;
    // The fixture source is an MP3 that carries a cover picture.
    const QString source = QString::fromStdString(QuenraTestMedia::path(QuenraTestMedia::Mp3WithCover));
    ASSERT_FALSE(source.isEmpty());
    for (const char* preset : { "M4A Audio", "Apple Lossless Audio", "MP3 Audio", "FLAC Audio", "MKA Audio" }) {
        SCOPED_TRACE(preset);
        const QString out = dir.filePath(preset);
        const CliRun run = cli({ "convert", "--preset", preset, "--out", out, source });
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        const QStringList files = QDir(out).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1);
        bool cover = false;
        // A cover counts in either form: a stream with the attached_pic disposition, or a stream
        // of type "attachment". One match is enough.
        for (const QJsonValue& stream : probe(QDir(out).filePath(files.first()).toStdString()).value("streams").toArray()) {
            const QJsonObject object = stream.toObject();
            cover = cover || object.value("disposition").toObject().value("attached_pic").toInt() == 1
                || object.value("codec_type").toString() == "attachment";
        }
        EXPECT_TRUE(cover) << files.first().toStdString();
    }
}
