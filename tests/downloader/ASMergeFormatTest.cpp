/*
 * Checks ASMergeFormat, the pairing of one video-only and one audio-only ASVideoFormat built from
 * made table rows. Each answer comes from one part (resolution, codecs, description) or from both
 * joined (code, size, more info), and sizeText() turns byte counts into the size text the table
 * shows. The last test gives the ffmpeg options a merge asks for when the audio cannot go into the
 * video's container as it is.
 */
#include "ASMergeFormat.h"

#include "FormatTableSupport.h"

#include <gtest/gtest.h>

using namespace downloader_test;

namespace {

TEST(ASMergeFormatTest, AnswersFromItsParts)
{
    MadeRow videoRow = videoOnlyRow(QStringLiteral("137"), QStringLiteral("mp4"), QStringLiteral("1920x1080"), QStringLiteral("1000"));
    videoRow.fps = QStringLiteral("25");
    videoRow.tbr = QStringLiteral("4400k");
    videoRow.moreInfo = QStringLiteral("1080p");
    MadeRow audioRow = audioOnlyRow(QStringLiteral("140"), QStringLiteral("m4a"), QStringLiteral("500"));
    audioRow.tbr = QStringLiteral("129k");
    audioRow.proto = QStringLiteral("m3u8");
    audioRow.moreInfo = QStringLiteral(", medium");
    const auto video = madeFormat(videoRow);
    const auto audio = madeFormat(audioRow);
    ASSERT_TRUE(video && audio);

    // The constructor takes the audio first and the video second, yet the code reads video+audio:
    // 137+140.
    const ASMergeFormat merged(audio.get(), video.get());
    EXPECT_EQ(merged.formatCode(), "137+140");
    EXPECT_EQ(merged.extension(), "mp4");
    EXPECT_EQ(merged.resolution(), "1920x1080");
    EXPECT_EQ(merged.width(), 1920);
    EXPECT_EQ(merged.height(), 1080);
    EXPECT_FLOAT_EQ(merged.fps(), 25.0f);
    EXPECT_EQ(merged.tbr(), "4400k");
    // The audio's m3u8 does not show; the protocol comes from the video side.
    EXPECT_EQ(merged.proto(), "https");
    EXPECT_EQ(merged.vcodec(), "avc1.64001e");
    EXPECT_EQ(merged.acodec(), "mp4a.40.2");
    // More info is the video's text followed by the audio's, which brings its own comma.
    EXPECT_EQ(merged.moreInfo(), "1080p, medium");
    // Sizes add up: 1000 + 500 = 1500 bytes, shown as 1500 / 1024 ≈ 1.46KiB.
    EXPECT_EQ(merged.bytesFromFormatSize(), 1500u);
    EXPECT_EQ(merged.formatSize(), "1.46KiB");
    EXPECT_FALSE(merged.audioOnly());
    EXPECT_FALSE(merged.videoOnly());
    // The description is the video's: extension, codec cut at its first dot, then total bit rate
    // and resolution.
    EXPECT_EQ(merged.description(), "mp4(avc1) - 4400k 1920x1080");

    // A copy points at the same two parts, not at copies of them.
    const ASMergeFormat copy(merged);
    EXPECT_EQ(copy.audioFormat(), audio.get());
    EXPECT_EQ(copy.videoFormat(), video.get());
    EXPECT_EQ(copy.formatCode(), "137+140");
}

TEST(ASMergeFormatTest, SizeTextPicksTheUnit)
{
    const struct {
        quint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0Bytes"},
        {1023, "1023Bytes"},
        {1024, "1.00KiB"},
        {1500, "1.46KiB"},
        {1048575, "1024.00KiB"},
        {1048576, "1.00MiB"},
        {1073741823, "1024.00MiB"},
        {1073741824, "1.00GiB"},
        {1290063104, "1.20GiB"},
    };
    // The unit is picked from the byte count before rounding, so 1048575 bytes stays in KiB and
    // prints as 1024.00KiB; 1290063104 / 1073741824 ≈ 1.2015 gives 1.20GiB.
    for (const auto& c : cases)
        EXPECT_EQ(ASMergeFormat::sizeText(c.bytes), c.text) << c.bytes;
}

TEST(ASMergeFormatTest, PostProcessingReencodesAudioTheContainerCannotHold)
{
    const struct {
        const char* videoExt;
        const char* audioExt;
        const char* options;
    } cases[] = {
        {"mp4", "mp3", "ffmpeg:-c:a aac -strict -2"},
        {"mp4", "m4a", nullptr},
        {"webm", "m4a", "ffmpeg:-c:a libopus"},
        {"webm", "mp3", "ffmpeg:-c:a libopus"},
        {"webm", "webm", nullptr},
        {"webm", "weba", nullptr},
        {"mkv", "mp3", nullptr},
    };
    // mp4 keeps m4a but re-encodes mp3 to AAC; webm keeps webm and weba and re-encodes m4a and mp3
    // to Opus; mkv needs nothing for mp3. A null string means no post-processing.
    for (const auto& c : cases) {
        const auto video = madeFormat(videoOnlyRow(QStringLiteral("v"), QString::fromLatin1(c.videoExt), QStringLiteral("640x360")));
        const auto audio = madeFormat(audioOnlyRow(QStringLiteral("a"), QString::fromLatin1(c.audioExt)));
        ASSERT_TRUE(video && audio);
        const ASMergeFormat merged(audio.get(), video.get());
        if (c.options)
            EXPECT_EQ(merged.postProcessingOpts(), c.options) << c.videoExt << "+" << c.audioExt;
        else
            EXPECT_TRUE(merged.postProcessingOpts().isNull()) << c.videoExt << "+" << c.audioExt;
    }
}

} // namespace
