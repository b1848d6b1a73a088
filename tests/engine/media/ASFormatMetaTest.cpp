/*
 * Checks the table that ASFormatMeta::formatMetaFromID builds for each container identifier. For
 * each one it checks the name, description and extension, and the ordered audio and video codec
 * lists. A parameterised suite runs three tests over kFormatCases: texts and codecs by index,
 * lookup by codec identifier kept to its own side, and null for indices outside the lists.
 * Separate tests check particular codec metas, the MP4 fallback for unknown values, and that a
 * format meta gives up its one reference to each codec meta when released.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ASCodecMeta.h"
#include "ASFormatMeta.h"
#include "ASSampleRateDescription.h"
#include "QuenraTestRef.h"

namespace {

using FormatPtr = quenratest::Ref<ASFormatMeta>;

// The int is cast straight to ASFormatID, so values with no container of their own, such as 50 or
// -1, can be requested.
FormatPtr formatFor(int formatID) { return FormatPtr(ASFormatMeta::formatMetaFromID(static_cast<ASFormatID>(formatID))); }

// One expected row: audio and video hold codec identifiers in the exact order the format meta
// lists them.
struct FormatCase {
    int formatID;
    const char* name;
    const char* description;
    const char* extension; // null: the container has none
    std::vector<int> audio;
    std::vector<int> video;
};

// Codec identifiers by value: aac 1, mp3 2, mp2 3, ac3 4, s16le 5, s16be 6,
// wmav1 7, wmav2 8, adpcm-ima-wav 9, adpcm-ima-qt 10, adpcm-ms 11, amr-nb 12,
// amr-wb 13, amr-wb-plus 14, vorbis 15, alac 16, pcm-dvd 17, opus 18, flac 20;
// h264 101, h265 102, vp8 103, mpeg4 105, xvid 106, msmpeg4v2 107,
// msmpeg4v3 108, wmv1 109, wmv2 110, h263 111, flv 112, mpeg2video 113,
// mpeg1video 114, vp9 115, dvvideo 116, mjpeg 117.
const std::vector<FormatCase> kFormatCases = {
    {0, "MP4", "mpeg4", "mp4", {1}, {101, 102, 105, 106}},
    {1, "MP3", "mp3", "mp3", {2}, {}},
    {2, "MOV", "mov", "mov", {1}, {105, 117, 101}},
    {3, "WEBM", "WEBM", "WEBM", {18, 15}, {103, 115}},
    {4, "MKV", "mkv", "mkv", {1, 3, 4, 2, 15}, {101, 102, 105, 117, 103, 115}},
    {5, "AVI", "AVI", "avi", {3, 2, 4, 5}, {105, 106, 107, 108, 117}},
    {6, "TS", "ts", "ts", {3, 4}, {101, 105, 113}},
    {7, "WMV", "WMV", "WMV", {7, 8}, {109, 110}},
    {8, "MPG", "mpg", "mpg", {3, 4, 17}, {114, 113}},
    {9, "3GP", "3gp", "3gp", {12, 13, 14}, {101, 111, 105}},
    {10, "DPG", "dpg", "dpg", {3}, {114}},
    {11, "FLV", "flv", "flv", {2}, {101, 112}},
    {12, "dvd", "dvd", "dvd", {3, 4}, {113}},
    {101, "AAC", "aac", "aac", {1}, {}},
    {102, "WMA", "wma", "wma", {7}, {}},
    {103, "OGG", "ogg", "ogg", {15, 16}, {}},
    {104, "AIFF", "aiff", "aiff", {5, 10}, {}},
    {105, "WAV", "wav", "wav", {9, 11}, {}},
    {106, "AC3", "ac3", "ac3", {4}, {}},
    {107, "DV", "dv", "dv", {5, 17, 6}, {116}},
    {108, "M4V", "m4v", "m4v", {1, 16}, {101}},
    {109, "M4A", "m4a", nullptr, {1, 16}, {}},
    {110, "FLAC", "flac", "flac", {20}, {}},
    {111, "AMR", "amr", "amr", {12, 13}, {}},
    {112, "MKA", "mka", "mka", {1, 3, 4, 9, 15, 2}, {}},
    {113, "AU", "au", "au", {6}, {}},
    // Values without a container of their own get the MP4 tables.
    {13, "MP4", "mpeg4", "mp4", {1}, {101, 102, 105, 106}},
    {50, "MP4", "mpeg4", "mp4", {1}, {101, 102, 105, 106}},
    {100, "MP4", "mpeg4", "mp4", {1}, {101, 102, 105, 106}},
    {114, "MP4", "mpeg4", "mp4", {1}, {101, 102, 105, 106}},
    {-1, "MP4", "mpeg4", "mp4", {1}, {101, 102, 105, 106}},
};

// Lets gtest print a failing case as "format 4 (MKV)" instead of raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << "format " << c.formatID << " (" << c.name << ")"; }

class FormatMetaFromID : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatMetaFromID, ReportsItsTextsAndCodecsInOrder)
{
    const FormatCase& c = GetParam();
    FormatPtr meta = formatFor(c.formatID);
    ASSERT_NE(meta, nullptr);

    // Even the fallback rows expect the requested identifier back, so format 50 reports 50 while
    // carrying MP4's texts and codecs.
    EXPECT_EQ(meta->formatID(), c.formatID);
    EXPECT_STREQ(meta->name(), c.name);
    EXPECT_STREQ(meta->description(), c.description);
    // Only the M4A row (109) has no extension, and its meta must then answer null rather than an
    // empty string.
    if (c.extension)
        EXPECT_STREQ(meta->extension(), c.extension);
    else
        EXPECT_EQ(meta->extension(), nullptr);

    // The size is asserted first so the loop below never asks for an index the meta does not have.
    ASSERT_EQ(meta->audioCodecSize(), static_cast<int>(c.audio.size()));
    for (size_t i = 0; i < c.audio.size(); ++i) {
        const ASCodecMeta* codec = meta->audioCodec(static_cast<int>(i));
        ASSERT_NE(codec, nullptr) << i;
        EXPECT_EQ(codec->getCodecID(), c.audio[i]) << "audio #" << i;
    }
    ASSERT_EQ(meta->videoCodecSize(), static_cast<int>(c.video.size()));
    for (size_t i = 0; i < c.video.size(); ++i) {
        const ASCodecMeta* codec = meta->videoCodec(static_cast<int>(i));
        ASSERT_NE(codec, nullptr) << i;
        EXPECT_EQ(codec->getCodecID(), c.video[i]) << "video #" << i;
    }
}

TEST_P(FormatMetaFromID, FindsEachListedCodecByIdentifierOnItsOwnSide)
{
    const FormatCase& c = GetParam();
    FormatPtr meta = formatFor(c.formatID);

    for (size_t i = 0; i < c.audio.size(); ++i) {
        // Casting to ASCodecID picks the lookup by identifier rather than by position.
        const auto id = static_cast<ASCodecID>(c.audio[i]);
        // Both lookups must give the same pointer, so lookup by identifier returns the listed
        // object, not a new one.
        EXPECT_EQ(meta->audioCodec(id), meta->audioCodec(static_cast<int>(i))) << c.audio[i];
        // An audio identifier must never resolve among the video codecs, and the reverse is
        // checked below.
        EXPECT_EQ(meta->videoCodec(id), nullptr) << c.audio[i];
    }
    for (size_t i = 0; i < c.video.size(); ++i) {
        const auto id = static_cast<ASCodecID>(c.video[i]);
        EXPECT_EQ(meta->videoCodec(id), meta->videoCodec(static_cast<int>(i))) << c.video[i];
        EXPECT_EQ(meta->audioCodec(id), nullptr) << c.video[i];
    }
}

// The index lookups do not check bounds for callers, so they must answer
// null outside the lists instead of reading past them.
TEST_P(FormatMetaFromID, IndicesOutsideTheListsGiveNull)
{
    FormatPtr meta = formatFor(GetParam().formatID);

    // The size is one past the last valid index, so this probes the first position outside the
    // list.
    EXPECT_EQ(meta->audioCodec(meta->audioCodecSize()), nullptr);
    EXPECT_EQ(meta->videoCodec(meta->videoCodecSize()), nullptr);
    EXPECT_EQ(meta->audioCodec(-1), nullptr);
    EXPECT_EQ(meta->videoCodec(-1), nullptr);
}

// Test names may not contain '-', so -1 becomes "minus1" and 50 becomes "id50"; every identifier
// in the table is distinct, so the names stay unique.
std::string formatCaseName(const ::testing::TestParamInfo<FormatCase>& info)
{
    const int id = info.param.formatID;
    return id < 0 ? "minus" + std::to_string(-id) : "id" + std::to_string(id);
}

INSTANTIATE_TEST_SUITE_P(AllFormatIDs, FormatMetaFromID, ::testing::ValuesIn(kFormatCases), formatCaseName);

TEST(FormatMetaCodecs, MKVFindsItsVorbisMeta)
{
    // MKV lists vorbis (15) but not opus (18) or xvid (106).
    FormatPtr mkv = formatFor(ASFormatIDMKV);
    const ASCodecMeta* vorbis = mkv->audioCodec(ASCodecIDVorbis);
    ASSERT_NE(vorbis, nullptr);
    EXPECT_STREQ(vorbis->getName(), "Vorbis");
    EXPECT_EQ(mkv->audioCodec(ASCodecIDOpus), nullptr);
    EXPECT_EQ(mkv->videoCodec(ASCodecIDXVID), nullptr);
}

TEST(FormatMetaCodecs, CodecsWithoutTablesOfTheirOwnKeepTheirIdentifier)
{
    // FLAC's only codec, 20, is found by its own identifier but carries aac's meta, named "aac".
    // AAC itself is not in FLAC's list, so looking it up gives null.
    FormatPtr flac = formatFor(ASFormatIDFLAC);
    const ASCodecMeta* codec = flac->audioCodec(ASCodecIDFLAC);
    ASSERT_NE(codec, nullptr);
    EXPECT_STREQ(codec->getName(), "aac");
    EXPECT_EQ(flac->audioCodec(ASCodecIDAAC), nullptr);

    FormatPtr threeGP = formatFor(ASFormatID3GP);
    // AMR-WB+ (14) reuses the AMR-WB tables: two sample rates, the second of them 16000.
    const ASCodecMeta* plus = threeGP->audioCodec(ASCodecIDAMRWBPlus);
    ASSERT_NE(plus, nullptr);
    EXPECT_STREQ(plus->getName(), "AMR-WB");
    ASSERT_EQ(plus->getMaxSamplerateNum(), 2);
    EXPECT_EQ(plus->getSamplerateWith(1)->size(), 16000);
}

TEST(FormatMetaCodecs, UnknownFormatsGetTheMP4CodecTables)
{
    // Format 50 falls back to MP4, whose h265 meta has 17 resolutions.
    FormatPtr unknown = formatFor(50);
    const ASCodecMeta* h265 = unknown->videoCodec(ASCodecIDH265);
    ASSERT_NE(h265, nullptr);
    EXPECT_STREQ(h265->getName(), "h265");
    EXPECT_EQ(h265->getMaxResolutionNum(), 17);
}

TEST(FormatMetaOwnership, ReleasesItsCodecMetasWhenDestroyed)
{
    // Raw pointer here, so the reference counts are seen directly.
    ASFormatMeta* avi = ASFormatMeta::formatMetaFromID(ASFormatIDAVI);
    ASCodecMeta* mjpeg = avi->videoCodec(ASCodecIDMJPEG);
    ASSERT_NE(mjpeg, nullptr);
    // A count of 1 means the format meta holds the only reference and videoCodec hands it out
    // without retaining.
    EXPECT_EQ(mjpeg->retainCount(), 1);

    mjpeg->retain();
    avi->release();
    // Back to 1 after the format's release, so the format dropped exactly its one reference and
    // the retained meta is still usable.
    EXPECT_EQ(mjpeg->retainCount(), 1);
    EXPECT_STREQ(mjpeg->getName(), "MJPEG");
    mjpeg->release();
}

} // namespace
