/*
 * Checks how ASVideoFormat reads one row of the tool's format table against the table's header,
 * and what the resulting format reports. Captured tables in fixture files, read through
 * acceptedRows(), fix which rows are taken and every column value of selected rows. Rows made with
 * MadeRow and tableLine() change one column at a time to show what loadInfo() refuses. Further
 * tests cover size texts turned into bytes, the canMerge() and betterThan() rules the tidy list of
 * ASPlayListItem is built on, equality, copying, the description text, and inputs too large or too
 * garbled to be a row.
 */
#include "ASVideoFormat.h"

#include "FormatTableSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace downloader_test;

namespace {

// Which rows each captured table yields; storyboards, the rule line and the
// tool's chatter are refused. The tables come from yt-dlp 2023.03 run against
// pages served on 127.0.0.1 (a <video> page, DASH and HLS manifests made with
// ffmpeg, a SMIL document, a JSON-LD page with a duration), plus one table
// written in the tool's newer layout with FPS, HDR and CH columns.
struct TableCase {
    const char* fixture;
    QStringList codes;
};

// Shown in place of the whole struct when a case fails.
void PrintTo(const TableCase& c, std::ostream* os)
{
    *os << c.fixture;
}

class FormatTableTest : public testing::TestWithParam<TableCase> {};

TEST_P(FormatTableTest, AcceptsExactlyTheFormatRows)
{
    // Rows come back in table order with repeats kept, as the playlist table's two 0 rows show.
    const auto rows = acceptedRows(QString::fromLatin1(GetParam().fixture));
    QStringList codes;
    for (const auto& row : rows)
        codes << row->formatCode();
    EXPECT_EQ(codes, GetParam().codes);
}

INSTANTIATE_TEST_SUITE_P(
    CapturedTables, FormatTableTest,
    testing::Values(
        TableCase{"list-formats-html5.txt", {"0"}},
        TableCase{"list-formats-dash.txt", {"2", "1", "0"}},
        TableCase{"list-formats-hls.txt", {"group_aud-audio_2", "70", "235", "510"}},
        TableCase{"list-formats-hls-fps.txt", {"aud-English", "235", "510", "900"}},
        TableCase{"list-formats-smil.txt",
                  {"dash-2", "dash-1-0", "http-64", "dash-1-1", "http-128", "dash-0-0", "dash-0-1"}},
        TableCase{"list-formats-approx.txt",
                  {"dash-2", "dash-1-0", "http-64", "dash-1-1", "http-128", "dash-0-0", "dash-0-1"}},
        TableCase{"list-formats-playlist.txt", {"0", "2", "1", "0"}},
        TableCase{"list-formats-handmade.txt", {"139", "140", "251", "137", "337", "22", "22-alt"}}));

// Every value of selected rows, as a reader of the table sees it.
struct RowCase {
    const char* fixture;
    const char* code;
    const char* ext;
    const char* resolution;
    int width;
    int height;
    float fps;
    int channels;
    const char* hdr;
    const char* sizeText;
    quint64 bytes;
    const char* tbr;
    const char* proto;
    const char* vcodec;
    const char* vbr;
    const char* acodec;
    const char* abr;
    const char* asr;
    const char* moreInfo;
    bool audioOnly;
    bool videoOnly;
};

// Names a case by fixture and code in test output.
void PrintTo(const RowCase& c, std::ostream* os)
{
    *os << c.fixture << " " << c.code;
}

class FormatRowTest : public testing::TestWithParam<RowCase> {};

TEST_P(FormatRowTest, ReadsEveryColumn)
{
    const RowCase& c = GetParam();
    const auto rows = acceptedRows(QString::fromLatin1(c.fixture));
    const ASVideoFormat* format = nullptr;
    // The loop does not stop at the first match, so the last row with the code is the one checked.
    for (const auto& row : rows) {
        if (row->formatCode() == QLatin1String(c.code))
            format = row.get();
    }
    ASSERT_NE(format, nullptr) << c.code;
    EXPECT_EQ(format->extension(), c.ext);
    // A row that prints no resolution reads unknown and 0 × 0; audio only is kept as text and also
    // gives 0 × 0.
    EXPECT_EQ(format->resolution(), c.resolution);
    EXPECT_EQ(format->width(), c.width);
    EXPECT_EQ(format->height(), c.height);
    EXPECT_FLOAT_EQ(format->fps(), c.fps);
    // Only tables with FPS, CH or HDR columns give values other than 0 and empty there.
    EXPECT_EQ(format->channel(), c.channels);
    EXPECT_EQ(format->hdr(), c.hdr);
    // The size text is kept as printed, ~ included, while the bytes are parsed from it: ~800.00KiB
    // is 800 × 1024 = 819200, and 12.3KiB is 12.3 × 1024 = 12595.2, kept as 12595.
    EXPECT_EQ(format->formatSize(), c.sizeText);
    EXPECT_EQ(format->bytesFromFormatSize(), c.bytes);
    EXPECT_EQ(format->tbr(), c.tbr);
    EXPECT_EQ(format->proto(), c.proto);
    EXPECT_EQ(format->vcodec(), c.vcodec);
    EXPECT_EQ(format->vbr(), c.vbr);
    EXPECT_EQ(format->acodec(), c.acodec);
    EXPECT_EQ(format->abr(), c.abr);
    EXPECT_EQ(format->asr(), c.asr);
    EXPECT_EQ(format->moreInfo(), c.moreInfo);
    EXPECT_EQ(format->audioOnly(), c.audioOnly);
    EXPECT_EQ(format->videoOnly(), c.videoOnly);
    // None of the selected rows carries post-processing options; those come with merges.
    EXPECT_TRUE(format->postProcessingOpts().isNull());
}

INSTANTIATE_TEST_SUITE_P(
    CapturedRows, FormatRowTest,
    testing::Values(
        RowCase{"list-formats-html5.txt", "0", "mp4", "unknown", 0, 0, 0, 0, "", "", 0, "", "http", "unknown", "",
                "unknown", "", "", "", false, false},
        RowCase{"list-formats-dash.txt", "2", "m4a", "audio only", 0, 0, 0, 0, "", "", 0, "64k", "dash", "audio only",
                "", "mp4a.40.2", "64k", "44k", "DASH audio, m4a_dash", true, false},
        RowCase{"list-formats-dash.txt", "0", "mp4", "640x360", 640, 360, 0, 0, "", "", 0, "400k", "dash",
                "avc1.64001e", "400k", "video only", "", "", "DASH video, mp4_dash", false, true},
        RowCase{"list-formats-hls.txt", "group_aud-audio_2", "mp4", "audio only", 0, 0, 0, 0, "", "", 0, "", "m3u8",
                "audio only", "", "unknown", "", "", "audio_2", true, false},
        RowCase{"list-formats-hls.txt", "70", "mp4", "audio only", 0, 0, 0, 0, "", "", 0, "70k", "m3u8", "audio only",
                "", "mp4a.40.2", "70k", "", "", true, false},
        RowCase{"list-formats-hls-fps.txt", "aud-English", "mp4", "audio only", 0, 0, 0, 0, "", "", 0, "", "m3u8",
                "audio only", "", "unknown", "", "", "[en] English", true, false},
        RowCase{"list-formats-hls-fps.txt", "900", "mp4", "640x360", 640, 360, 50, 0, "", "", 0, "900k", "m3u8",
                "hvc1.2.4.L93", "900k", "video only", "", "", "", false, true},
        RowCase{"list-formats-smil.txt", "http-64", "mp3", "unknown", 0, 0, 0, 0, "", "16.33KiB", 16721, "64k", "http",
                "unknown", "64k", "unknown", "0k", "", "", false, false},
        RowCase{"list-formats-smil.txt", "dash-1-0", "webm", "audio only", 0, 0, 0, 0, "", "", 0, "48k", "dash",
                "audio only", "", "opus", "48k", "48k", "DASH audio, webm_dash", true, false},
        RowCase{"list-formats-smil.txt", "dash-0-0", "webm", "426x240", 426, 240, 0, 0, "", "", 0, "200k", "dash",
                "vp09.01.20.08", "200k", "video only", "", "", "DASH video, webm_dash", false, true},
        RowCase{"list-formats-approx.txt", "dash-2", "m4a", "audio only", 0, 0, 0, 0, "", "~800.00KiB", 819200, "64k",
                "dash", "audio only", "", "mp4a.40.2", "64k", "44k", "DASH audio, m4a_dash", true, false},
        RowCase{"list-formats-approx.txt", "dash-1-1", "mp4", "320x180", 320, 180, 0, 0, "", "1.83MiB", 1918894,
                "150k", "dash", "avc1.64000c", "150k", "video only", "", "", "DASH video, mp4_dash", false, true},
        RowCase{"list-formats-approx.txt", "http-128", "mp4", "320x240", 320, 240, 0, 0, "", "31.22KiB", 31969, "128k",
                "http", "unknown", "128k", "unknown", "0k", "", "", false, false},
        RowCase{"list-formats-handmade.txt", "139", "m4a", "audio only", 0, 0, 0, 2, "", "1.50MiB", 1572864, "49k",
                "https", "audio only", "", "mp4a.40.5", "49k", "22k", "low, m4a_dash", true, false},
        RowCase{"list-formats-handmade.txt", "140", "m4a", "audio only", 0, 0, 0, 2, "", "12.3KiB", 12595, "129k",
                "https", "audio only", "", "mp4a.40.2", "129k", "44k", "medium, m4a_dash", true, false},
        RowCase{"list-formats-handmade.txt", "251", "webm", "audio only", 0, 0, 0, 2, "", "523", 523, "135k", "https",
                "audio only", "", "opus", "135k", "48k", "medium, webm_dash", true, false},
        RowCase{"list-formats-handmade.txt", "137", "mp4", "1920x1080", 1920, 1080, 25, 0, "", "~40.12MiB", 42068868,
                "4400k", "https", "avc1.640028", "4400k", "video only", "", "", "1080p, mp4_dash", false, true},
        RowCase{"list-formats-handmade.txt", "337", "webm", "3840x2160", 3840, 2160, 60, 0, "HDR", "1.20GiB",
                1288490240, "9000k", "https", "vp09.02.51.10", "9000k", "video only", "", "", "2160p60 HDR, webm_dash",
                false, true},
        RowCase{"list-formats-handmade.txt", "22", "mp4", "1280x720", 1280, 720, 29.97f, 2, "", "9.80MiB", 10276045,
                "900k", "https", "avc1.64001F", "900k", "mp4a.40.2", "0k", "44k", "720p", false, false}));

TEST(ASVideoFormatTest, FreshFormatHoldsDefaults)
{
    const ASVideoFormat format;
    // Before any row is loaded the text fields read unknown and both audioOnly() and videoOnly()
    // are true.
    EXPECT_EQ(format.formatCode(), "unknown");
    EXPECT_EQ(format.extension(), "unknown");
    EXPECT_EQ(format.resolution(), "unknown");
    EXPECT_EQ(format.formatSize(), "unknown");
    EXPECT_EQ(format.bytesFromFormatSize(), 0u);
    EXPECT_TRUE(format.audioOnly());
    EXPECT_TRUE(format.videoOnly());
}

TEST(ASVideoFormatTest, RefusesMalformedRows)
{
    const QString header = tableHeader();
    const QString row = tableLine(MadeRow());
    // The default MadeRow must load, so each case below fails only for the one thing it changes.
    ASSERT_TRUE(ASVideoFormat().loadInfo(row, header));

    MadeRow noId;
    noId.id.clear();
    MadeRow noExt;
    noExt.ext.clear();
    MadeRow storyboard;
    storyboard.vcodec = QStringLiteral("images");
    // A file name is made of the extension: it must be one of a media file.
    MadeRow climbingExt;
    climbingExt.ext = QStringLiteral("/../../../../tmp/x");
    MadeRow dotsExt;
    dotsExt.ext = QStringLiteral("..");
    MadeRow wordExt;
    wordExt.ext = QStringLiteral("inva");
    // The id goes back to the tool after "-f".
    MadeRow optionId;
    optionId.id = QStringLiteral("--exec");
    // Besides single bad columns: a row and its header must each split at | into exactly three
    // segments, rule lines and chatter have none, and a row met before any header is refused.
    const struct {
        const char* what;
        QString row;
        QString header;
    } cases[] = {
        {"short row", QStringLiteral("1 mp4 |"), header},
        {"short header", row, QStringLiteral("ID|EXT")},
        {"two segments", QStringLiteral("1    mp4  640x360 | https"), header},
        {"four segments", row + QStringLiteral(" | extra"), header},
        {"header with four segments", row, header + QStringLiteral(" | EXTRA")},
        {"header with two segments", row, QStringLiteral("ID  EXT  RESOLUTION | PROTO")},
        {"empty id", tableLine(noId), header},
        {"empty extension", tableLine(noExt), header},
        {"storyboard", tableLine(storyboard), header},
        {"extension with folders", tableLine(climbingExt), header},
        {"extension of dots", tableLine(dotsExt), header},
        {"extension of no media file", tableLine(wordExt), header},
        {"id like an option", tableLine(optionId), header},
        {"garbage with separators", QStringLiteral("invalid garbage, not a format | of any | kind at all"), header},
        {"rule line", QString(80, QLatin1Char('-')), header},
        {"chatter", QStringLiteral("[generic] page: Downloading webpage"), header},
        {"no header yet", row, QString()},
    };
    for (const auto& c : cases) {
        // A fresh format for each case, so no earlier partial load carries into the next.
        ASVideoFormat format;
        EXPECT_FALSE(format.loadInfo(c.row, c.header)) << c.what;
    }
}

TEST(ASVideoFormatTest, ReadsSizeTexts)
{
    // A leading ~, a space before the unit and any letter case are accepted: 4.5mib is 4.5 ×
    // 1048576 = 4718592, and 523 with no unit is bytes. A bare unit, a bare ~, a negative number
    // or unknown gives 0.
    const struct {
        const char* text;
        quint64 bytes;
    } cases[] = {
        {"~ 1.50MiB", 1572864}, {"12.3KiB", 12595},    {"523", 523},         {"~800.00KiB", 819200},
        {"1.20GiB", 1288490240}, {"4.5mib", 4718592},   {"unknown", 0},       {"", 0},
        {"KiB", 0},              {"~", 0},              {"-3MiB", 0},         {"12.3 KiB", 12595},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ASVideoFormat::bytesFromSizeText(QString::fromLatin1(c.text)), c.bytes) << c.text;
}

TEST(ASVideoFormatTest, AudioOnlyResolutionLeavesNoSize)
{
    const auto format = madeFormat(audioOnlyRow(QStringLiteral("140"), QStringLiteral("m4a")));
    ASSERT_TRUE(format);
    EXPECT_EQ(format->resolution(), "audio only");
    EXPECT_EQ(format->width(), 0);
    EXPECT_EQ(format->height(), 0);

    MadeRow odd;
    // A resolution must be two numbers around one x; three parts give 0 × 0.
    odd.resolution = QStringLiteral("1x2x3");
    const auto three = madeFormat(odd);
    ASSERT_TRUE(three);
    EXPECT_EQ(three->width(), 0);
    EXPECT_EQ(three->height(), 0);
}

TEST(ASVideoFormatTest, CanMergeFollowsTheContainers)
{
    // The video must be video-only and the audio audio-only. mp4 takes m4a and mp3; webm takes
    // weba, webm, m4a and mp3; mkv takes mka, m4a and mp3; flv takes no audio here; extensions
    // compare without case.
    const struct {
        const char* videoExt;
        bool videoIsVideoOnly;
        const char* audioExt;
        bool audioIsAudioOnly;
        bool merges;
    } cases[] = {
        {"mp4", true, "m4a", true, true},   {"mp4", true, "mp3", true, true},   {"mp4", true, "webm", true, false},
        {"MP4", true, "M4A", true, true},   {"webm", true, "weba", true, true}, {"webm", true, "webm", true, true},
        {"webm", true, "m4a", true, true},  {"webm", true, "mp3", true, true},  {"webm", true, "mka", true, false},
        {"mkv", true, "mka", true, true},   {"mkv", true, "m4a", true, true},   {"mkv", true, "mp3", true, true},
        {"mkv", true, "webm", true, false}, {"flv", true, "m4a", true, false},  {"mp4", false, "m4a", true, false},
        {"mp4", true, "m4a", false, false},
    };
    for (const auto& c : cases) {
        MadeRow videoRow = videoOnlyRow(QStringLiteral("v"), QString::fromLatin1(c.videoExt), QStringLiteral("640x360"));
        // A video row with an audio codec is a whole format and takes no further audio.
        if (!c.videoIsVideoOnly)
            videoRow.acodec = QStringLiteral("mp4a.40.2");
        MadeRow audioRow = audioOnlyRow(QStringLiteral("a"), QString::fromLatin1(c.audioExt));
        // Likewise an audio row with a video codec is no longer audio-only.
        if (!c.audioIsAudioOnly)
            audioRow.vcodec = QStringLiteral("avc1");
        const auto video = madeFormat(videoRow);
        const auto audio = madeFormat(audioRow);
        ASSERT_TRUE(video && audio);
        EXPECT_EQ(video->canMerge(audio.get()), c.merges) << c.videoExt << " + " << c.audioExt;
        // The call is one-sided: asked the other way round, it returns false in every case.
        EXPECT_FALSE(audio->canMerge(video.get())) << c.audioExt << " is no video";
    }
}

TEST(ASVideoFormatTest, BetterThanOrdersVideoBeforeAudio)
{
    const auto wide = madeFormat(videoOnlyRow(QStringLiteral("w"), QStringLiteral("mp4"), QStringLiteral("1920x1080"), QStringLiteral("1KiB")));
    const auto tall = madeFormat(videoOnlyRow(QStringLiteral("t"), QStringLiteral("mp4"), QStringLiteral("1280x960")));
    const auto shortOne = madeFormat(videoOnlyRow(QStringLiteral("s"), QStringLiteral("mp4"), QStringLiteral("1280x720"), QStringLiteral("9MiB")));
    const auto smallBig = madeFormat(videoOnlyRow(QStringLiteral("b"), QStringLiteral("mp4"), QStringLiteral("1280x720"), QStringLiteral("10MiB")));
    const auto bigAudio = madeFormat(audioOnlyRow(QStringLiteral("a1"), QStringLiteral("m4a"), QStringLiteral("900MiB")));
    const auto smallAudio = madeFormat(audioOnlyRow(QStringLiteral("a2"), QStringLiteral("m4a"), QStringLiteral("1KiB")));
    ASSERT_TRUE(wide && tall && shortOne && smallBig && bigAudio && smallAudio);

    // Width decides first: 1920 wide beats 1280 wide though the other is taller and this one is
    // only 1KiB.
    EXPECT_TRUE(wide->betterThan(tall.get()));
    EXPECT_FALSE(tall->betterThan(wide.get()));
    // At equal width the taller one wins, 960 over 720.
    EXPECT_TRUE(tall->betterThan(shortOne.get()));
    // At equal resolution the larger size wins, 10MiB over 9MiB.
    EXPECT_TRUE(smallBig->betterThan(shortOne.get()));
    EXPECT_FALSE(shortOne->betterThan(smallBig.get()));
    // A video-only format beats an audio-only one even of 900MiB.
    EXPECT_TRUE(shortOne->betterThan(bigAudio.get()));
    EXPECT_FALSE(bigAudio->betterThan(shortOne.get()));
    // Audio-only formats compare by size.
    EXPECT_TRUE(bigAudio->betterThan(smallAudio.get()));
    EXPECT_FALSE(smallAudio->betterThan(bigAudio.get()));
    // The order is strict: a format is not better than itself.
    EXPECT_FALSE(wide->betterThan(wide.get()));
}

TEST(ASVideoFormatTest, EqualityIgnoresCodeAndProtocol)
{
    // The base row has a size, total bit rate and frame rate, so each case below differs from it
    // in one value.
    MadeRow base;
    base.fps = QStringLiteral("29.97");
    base.size = QStringLiteral("~ 9.80MiB");
    base.tbr = QStringLiteral("900k");
    const auto original = madeFormat(base);
    ASSERT_TRUE(original);

    MadeRow sameOffer = base;
    sameOffer.id = QStringLiteral("22-alt");
    sameOffer.proto = QStringLiteral("m3u8");
    MadeRow closeRate = base;
    closeRate.fps = QStringLiteral("29.975");
    MadeRow otherRate = base;
    otherRate.fps = QStringLiteral("30");
    MadeRow otherTbr = base;
    otherTbr.tbr = QStringLiteral("901k");
    MadeRow otherInfo = base;
    otherInfo.moreInfo = QStringLiteral("720p");
    MadeRow otherSize = base;
    otherSize.size = QStringLiteral("9.81MiB");

    // Format code and protocol are left out of ==, which is how a repeat such as 22-alt over m3u8
    // matches; frame rates within 0.01 count as equal, so 29.975 matches 29.97 and 30 does not.
    const struct {
        const char* what;
        MadeRow row;
        bool equal;
    } cases[] = {
        {"id and protocol", sameOffer, true}, {"frame rate within 0.01", closeRate, true},
        {"frame rate", otherRate, false},     {"total bit rate", otherTbr, false},
        {"more info", otherInfo, false},      {"size", otherSize, false},
    };
    for (const auto& c : cases) {
        const auto other = madeFormat(c.row);
        ASSERT_TRUE(other) << c.what;
        EXPECT_EQ(*original == *other, c.equal) << c.what;
    }
    EXPECT_TRUE(*original == *original);
}

TEST(ASVideoFormatTest, CopyKeepsEveryValue)
{
    const auto rows = acceptedRows(QStringLiteral("list-formats-handmade.txt"));
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
        // == skips code and protocol, so those two are compared on their own.
        const ASVideoFormat copy(*row);
        EXPECT_TRUE(copy == *row) << qPrintable(row->formatCode());
        EXPECT_EQ(copy.formatCode(), row->formatCode());
        EXPECT_EQ(copy.proto(), row->proto());
        // The copy has no QObject parent.
        EXPECT_EQ(copy.parent(), nullptr);
    }
}

TEST(ASVideoFormatTest, DescriptionNamesTheCodecAndSize)
{
    MadeRow noRate;
    noRate.vcodec = QStringLiteral("vp09.00.40.08");
    noRate.resolution = QStringLiteral("1280x720");
    MadeRow audioNoRate = audioOnlyRow(QStringLiteral("a"), QStringLiteral("webm"));
    audioNoRate.acodec = QStringLiteral("opus");
    MadeRow dotCodec;
    // A codec that starts with a dot shows the part after it.
    dotCodec.vcodec = QStringLiteral(".hidden");
    dotCodec.tbr = QStringLiteral("5k");

    // The description is the extension, then the video codec (the audio codec for audio-only) up
    // to its first dot, then after a dash the total bit rate and resolution; empty parts are left
    // out, audio-only has no resolution, and with neither the dash goes too.
    const struct {
        const char* fixture;
        const char* code;
        const char* text;
    } captured[] = {
        {"list-formats-dash.txt", "0", "mp4(avc1) - 400k 640x360"},
        {"list-formats-dash.txt", "2", "m4a(mp4a) - 64k"},
        {"list-formats-html5.txt", "0", "mp4(unknown) - unknown"},
        {"list-formats-hls.txt", "group_aud-audio_2", "mp4(unknown)"},
    };
    for (const auto& c : captured) {
        for (const auto& row : acceptedRows(QString::fromLatin1(c.fixture))) {
            if (row->formatCode() == QLatin1String(c.code)) {
                EXPECT_EQ(row->description(), c.text) << c.fixture << " " << c.code;
            }
        }
    }
    EXPECT_EQ(madeFormat(noRate)->description(), "mp4(vp09) - 1280x720");
    EXPECT_EQ(madeFormat(audioNoRate)->description(), "webm(opus)");
    EXPECT_EQ(madeFormat(dotCodec)->description(), "mp4(hidden) - 5k 640x360");
}

TEST(ASVideoFormatTest, GarbageAndHugeRowsAreRefusedSafely)
{
    const QString header = tableHeader();
    // Four million characters in one cell, four million bars, and below a string with no
    // separators at all.
    QString huge(4 * 1024 * 1024, QLatin1Char('x'));
    QString hugeBars(4 * 1024 * 1024, QLatin1Char('|'));
    QString hugeCells = QString(1024 * 1024, QLatin1Char('a')) + QLatin1Char('|') + QString(1024 * 1024, QLatin1Char(' '))
        + QLatin1Char('|') + QString(1024 * 1024, QLatin1Char('~'));
    QString binary;
    // 4096 code points from 1 to 0xD7FF, below the surrogate range so the text stays valid UTF-16,
    // with | turned into # so no segments form.
    for (int i = 0; i < 4096; ++i) {
        const QChar c(char16_t((i * 7919) % 0xD7FF + 1));
        binary.append(c == QLatin1Char('|') ? QLatin1Char('#') : c);
    }
    for (const QString& row : {huge, hugeBars, binary, QString(12, QLatin1Char(' ')), QStringLiteral("||||||||")}) {
        ASVideoFormat format;
        EXPECT_FALSE(format.loadInfo(row, header));
        // Each input is also refused with the header in the row's place and the input as header.
        EXPECT_FALSE(format.loadInfo(header, row));
    }
    // Three segments of nonsense are read as far as they go; nothing breaks.
    ASVideoFormat format;
    format.loadInfo(hugeCells, header);
    format.loadInfo(header, hugeCells);
    // description() still returns a non-null string after loads whose results are not checked.
    EXPECT_FALSE(format.description().isNull());
}

} // namespace
