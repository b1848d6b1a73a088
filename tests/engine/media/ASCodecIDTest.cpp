/*
 * Tests the two mappings between the engine's integer codec identifiers and FFmpeg's AVCodecID.
 * The rows cover every identifier, the gaps between them and values the engine never issues.
 * Unknown values fall back to H.264 in one direction and to 101 in the other. A third test checks
 * that mapping there and back returns the start wherever both sides know the codec. The last test
 * checks the null-terminated lists of supported video, audio and subtitle extensions for their
 * lengths, first and last entries, dots and duplicates.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <set>
#include <string>

#include "ASCodecID.h"
#include "ASSupportedFormats.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace {

// One row: an engine identifier, possibly out of range, and the FFmpeg codec it must map to.
struct ToAVCase {
    int codecID;
    AVCodecID expected;
};

// Printing the FFmpeg codec name makes a failing row readable.
void PrintTo(const ToAVCase& c, std::ostream* os)
{
    *os << "engine codec " << c.codecID << " -> " << avcodec_get_name(c.expected);
}

// Every engine identifier, the gaps around them and values it never issues.
const ToAVCase kToAV[] = {
    { 0, AV_CODEC_ID_H264 },
    { 1, AV_CODEC_ID_AAC },
    { 2, AV_CODEC_ID_MP3 },
    { 3, AV_CODEC_ID_MP2 },
    { 4, AV_CODEC_ID_AC3 },
    { 5, AV_CODEC_ID_PCM_S16LE },
    { 6, AV_CODEC_ID_PCM_S16BE },
    { 7, AV_CODEC_ID_WMAV1 },
    { 8, AV_CODEC_ID_WMAV2 },
    { 9, AV_CODEC_ID_ADPCM_IMA_WAV },
    { 10, AV_CODEC_ID_ADPCM_IMA_QT },
    { 11, AV_CODEC_ID_ADPCM_MS },
    { 12, AV_CODEC_ID_AMR_NB },
    { 13, AV_CODEC_ID_AMR_WB },
    { 14, AV_CODEC_ID_AMR_WB },
    { 15, AV_CODEC_ID_VORBIS },
    { 16, AV_CODEC_ID_ALAC },
    { 17, AV_CODEC_ID_PCM_DVD },
    { 18, AV_CODEC_ID_OPUS },
    { 19, AV_CODEC_ID_H264 },
    { 20, AV_CODEC_ID_FLAC },
    { 21, AV_CODEC_ID_H264 },
    { 100, AV_CODEC_ID_H264 },
    { 101, AV_CODEC_ID_H264 },
    { 102, AV_CODEC_ID_HEVC },
    { 103, AV_CODEC_ID_VP8 },
    { 104, AV_CODEC_ID_H264 },
    { 105, AV_CODEC_ID_MPEG4 },
    { 106, AV_CODEC_ID_H264 },
    { 107, AV_CODEC_ID_MSMPEG4V2 },
    { 108, AV_CODEC_ID_MSMPEG4V3 },
    { 109, AV_CODEC_ID_WMV1 },
    { 110, AV_CODEC_ID_WMV2 },
    { 111, AV_CODEC_ID_H263 },
    { 112, AV_CODEC_ID_FLV1 },
    { 113, AV_CODEC_ID_MPEG2VIDEO },
    { 114, AV_CODEC_ID_MPEG1VIDEO },
    { 115, AV_CODEC_ID_VP9 },
    { 116, AV_CODEC_ID_DVVIDEO },
    { 117, AV_CODEC_ID_MJPEG },
    { 118, AV_CODEC_ID_SRT },
    { 119, AV_CODEC_ID_ASS },
    { 120, AV_CODEC_ID_H264 },
    { -1, AV_CODEC_ID_H264 },
};

class AVCodecIDFromCodecIDTest : public ::testing::TestWithParam<ToAVCase> {};

TEST_P(AVCodecIDFromCodecIDTest, MapsToFFmpegIdentifier)
{
    const ToAVCase& c = GetParam();
    // The functional cast passes any int, including -1 and gaps such as 21 and 100; both sides are
    // compared as int.
    EXPECT_EQ(avCodecIDFromCodecID(ASCodecID(c.codecID)), static_cast<int>(c.expected));
}

INSTANTIATE_TEST_SUITE_P(EveryValue, AVCodecIDFromCodecIDTest, ::testing::ValuesIn(kToAV),
    [](const ::testing::TestParamInfo<ToAVCase>& info) {
        const int id = info.param.codecID;
        // gtest names allow only letters, digits and underscores, so -1 becomes "minus1" instead
        // of "id-1".
        return id < 0 ? std::string("minus") + std::to_string(-id) : "id" + std::to_string(id);
    });

// One row for the reverse direction: an FFmpeg codec and the engine identifier it must map to.
struct FromAVCase {
    AVCodecID av;
    int expected;
};

void PrintTo(const FromAVCase& c, std::ostream* os)
{
    *os << avcodec_get_name(c.av) << " -> engine codec " << c.expected;
}

const FromAVCase kFromAV[] = {
    { AV_CODEC_ID_AAC, 1 },
    { AV_CODEC_ID_MP3, 2 },
    { AV_CODEC_ID_MP2, 3 },
    { AV_CODEC_ID_AC3, 4 },
    { AV_CODEC_ID_PCM_S16LE, 5 },
    { AV_CODEC_ID_PCM_S16BE, 6 },
    { AV_CODEC_ID_WMAV1, 7 },
    { AV_CODEC_ID_WMAV2, 8 },
    { AV_CODEC_ID_ADPCM_IMA_WAV, 9 },
    { AV_CODEC_ID_ADPCM_IMA_QT, 10 },
    { AV_CODEC_ID_ADPCM_MS, 11 },
    { AV_CODEC_ID_AMR_NB, 12 },
    { AV_CODEC_ID_AMR_WB, 13 },
    { AV_CODEC_ID_VORBIS, 15 },
    { AV_CODEC_ID_ALAC, 16 },
    { AV_CODEC_ID_PCM_DVD, 17 },
    { AV_CODEC_ID_OPUS, 18 },
    { AV_CODEC_ID_PCM_S24LE, 19 },
    { AV_CODEC_ID_FLAC, 20 },
    { AV_CODEC_ID_H264, 101 },
    { AV_CODEC_ID_HEVC, 102 },
    { AV_CODEC_ID_VP8, 103 },
    { AV_CODEC_ID_MPEG4, 105 },
    { AV_CODEC_ID_MSMPEG4V2, 107 },
    { AV_CODEC_ID_MSMPEG4V3, 108 },
    { AV_CODEC_ID_WMV1, 109 },
    { AV_CODEC_ID_WMV2, 110 },
    { AV_CODEC_ID_H263, 111 },
    { AV_CODEC_ID_FLV1, 112 },
    { AV_CODEC_ID_MPEG2VIDEO, 113 },
    { AV_CODEC_ID_MPEG1VIDEO, 114 },
    { AV_CODEC_ID_VP9, 115 },
    { AV_CODEC_ID_DVVIDEO, 116 },
    { AV_CODEC_ID_MJPEG, 117 },
    // Subtitles and codecs the engine has no identifier for fall back to H.264.
    { AV_CODEC_ID_SRT, 101 },
    { AV_CODEC_ID_ASS, 101 },
    { AV_CODEC_ID_THEORA, 101 },
    { AV_CODEC_ID_PCM_S24BE, 101 },
    { AV_CODEC_ID_NONE, 101 },
};

class CodecIDFromAVCodecIDTest : public ::testing::TestWithParam<FromAVCase> {};

TEST_P(CodecIDFromAVCodecIDTest, MapsToEngineIdentifier)
{
    const FromAVCase& c = GetParam();
    // Streaming the codec name puts it into the failure message.
    EXPECT_EQ(codecIDFromAVCodecID(c.av), c.expected) << avcodec_get_name(c.av);
}

INSTANTIATE_TEST_SUITE_P(EveryValue, CodecIDFromAVCodecIDTest, ::testing::ValuesIn(kFromAV),
    [](const ::testing::TestParamInfo<FromAVCase>& info) {
        // Each character of the FFmpeg name that is not a letter or digit becomes '_'; appending
        // the row index keeps the names unique even if two names sanitize alike.
        std::string name = avcodec_get_name(info.param.av);
        for (char& ch : name) {
            // The cast to unsigned char is needed because isalnum is undefined for negative char
            // values.
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        }
        return name + "_" + std::to_string(info.index);
    });

// Where an FFmpeg codec has an identifier of ours, the two mappings agree.
TEST(CodecIDMapping, RoundTripsWhereBothSidesHaveTheCodec)
{
    // Each remaining row must map back to the FFmpeg codec it started from.
    for (const FromAVCase& c : kFromAV) {
        // 101 is also the target of every fallback row (SRT, ASS, THEORA, PCM_S24BE, NONE), and
        // none of those can come back as itself; 19 maps back to H.264, so both values are
        // skipped. As a result, H.264 itself is not round-tripped here.
        if (c.expected == 101 || c.expected == 19)
            continue;
        EXPECT_EQ(avCodecIDFromCodecID(codecIDFromAVCodecID(c.av)), static_cast<int>(c.av))
            << avcodec_get_name(c.av);
    }
}

// Counts the entries before the terminating null; a list must end in a null pointer or this reads
// past it.
int countUntilNull(const char* const* list)
{
    int n = 0;
    while (list[n])
        ++n;
    return n;
}

// One extension list with its expected count and its first and last entries.
struct ExtensionListCase {
    const char* name;
    const char* const* list;
    int length;
    const char* first;
    const char* last;
};

TEST(SupportedFormats, ListsHaveTheirLengthsAndNoDuplicates)
{
    const ExtensionListCase cases[] = {
        { "video", gASSupportVideoFormat, 46, "wmv", "dpg" },
        { "audio", gASSupportAudioFormat, 17, "aac", "mpa" },
        { "subtitle", gASSupportSubtitleFormat, 2, "ass", "srt" },
    };
    for (const ExtensionListCase& c : cases) {
        SCOPED_TRACE(c.name);
        // If the count is off, the ASSERT ends the test before list[n - 1] is read, which for an n
        // of 0 would index -1.
        const int n = countUntilNull(c.list);
        ASSERT_EQ(n, c.length);
        EXPECT_STREQ(c.list[0], c.first);
        EXPECT_STREQ(c.list[n - 1], c.last);
        std::set<std::string> unique;
        for (int i = 0; i < n; ++i) {
            // Extensions are stored bare, as "wmv" and not ".wmv".
            EXPECT_EQ(std::strchr(c.list[i], '.'), nullptr) << c.list[i];
            unique.insert(c.list[i]);
        }
        // The set drops duplicates, so its size equals n only when every extension is distinct.
        EXPECT_EQ(static_cast<int>(unique.size()), n);
    }
}

} // namespace
