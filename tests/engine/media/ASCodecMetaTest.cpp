/*
 * Tests ASCodecMeta::ASCodecMetaFromID, which builds a codec-specific subclass for each engine
 * identifier and an AAC meta for the identifiers without a class of their own. A meta holds up to
 * five tables, of resolutions, frame rates, bit rates, sample rates and channel layouts; each
 * table starts with an "Auto" entry whose values are zero. It also holds bounds for bit rate,
 * width and height. Index lookups must answer null outside a table. Metas and entries are
 * reference counted: copies and assignment share entries, and the tests read the counts through
 * retainCount. A final test checks the lowercase text of each identifier.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "ASBitRateDescription.h"
#include "ASChannelDescription.h"
#include "ASCodecMeta.h"
#include "ASFrameRateDescription.h"
#include "ASResolutionDescription.h"
#include "ASSampleRateDescription.h"
#include "QuenraTestRef.h"

#include "ASCodecAC3Meta.h"
#include "ASCodecALACMeta.h"
#include "ASCodecOpusMeta.h"
#include "ASCodecPCMDVDMeta.h"
#include "ASCodecS16LEMeta.h"
#include "ASCodecAACMeta.h"
#include "ASCodecADPCMMSMeta.h"
#include "ASCodecAMRNBMeta.h"
#include "ASCodecAMRWBMeta.h"
#include "ASCodecDVVideoMeta.h"
#include "ASCodecFLVMeta.h"
#include "ASCodecH263Meta.h"
#include "ASCodecH264Meta.h"
#include "ASCodecH265Meta.h"
#include "ASCodecIMAQTMeta.h"
#include "ASCodecIMAWAVMeta.h"
#include "ASCodecMJPEGMeta.h"
#include "ASCodecMP2Meta.h"
#include "ASCodecMP3Meta.h"
#include "ASCodecMPEG1VideoMeta.h"
#include "ASCodecMPEG2VideoMeta.h"
#include "ASCodecMPEG4Meta.h"
#include "ASCodecMSMPEG4V2Meta.h"
#include "ASCodecMSMPEG4V3Meta.h"
#include "ASCodecS16BEMeta.h"
#include "ASCodecVP8Meta.h"
#include "ASCodecVP9Meta.h"
#include "ASCodecVorbisMeta.h"
#include "ASCodecWMA1Meta.h"
#include "ASCodecWMA2Meta.h"
#include "ASCodecWMV1Meta.h"
#include "ASCodecWMV2Meta.h"
#include "ASCodecXVIDMeta.h"

namespace {

using MetaPtr = quenratest::Ref<ASCodecMeta>;

// The int is cast so rows can pass values the enum has no name for, such as 500 and -1.
MetaPtr metaFor(int codecID) { return MetaPtr(ASCodecMeta::ASCodecMetaFromID(static_cast<ASCodecID>(codecID))); }

// typeid on a reference to a polymorphic object gives its dynamic type, and the comparison demands
// exactly T, so the H.265 meta does not pass as the H.264 class it derives from.
template <typename T>
bool exactly(const ASCodecMeta& meta)
{
    return typeid(meta) == typeid(T);
}

// Expected lower and upper limits of one of the meta's size ranges.
struct Range {
    int64_t lower;
    int64_t upper;
};

// One row per identifier: the class it must build, its name, the length of each table and three
// bounds. Audio rows have no resolution or frame-rate table, and video rows have no sample-rate or
// channel table.
struct CodecCase {
    int codecID;
    // Each row picks its own exactly<T> instantiation; className is used only in the failure
    // message.
    bool (*isExpectedClass)(const ASCodecMeta&);
    const char* className;
    const char* name;
    int resolutions, frameRates, bitRates, sampleRates, channels; // "Auto" included
    // Compared with the structs that getBitRateSize, getResolutionWidthSize and
    // getResolutionHeightSize point to.
    Range bitRate, width, height;
};

// Both limits zero, for a range the codec does not have, such as width and height for audio or the
// AC3 and AMR bit rates.
const Range kNone{0, 0};

// Counts: one "Auto" head plus the listed entries of each table.
const CodecCase kCodecCases[] = {
    {0, exactly<ASCodecAACMeta>, "ASCodecAACMeta", "aac", 0, 0, 17, 13, 9, {32000, 640000}, kNone, kNone},
    {1, exactly<ASCodecAACMeta>, "ASCodecAACMeta", "aac", 0, 0, 17, 13, 9, {32000, 640000}, kNone, kNone},
    {2, exactly<ASCodecMP3Meta>, "ASCodecMP3Meta", "mp3", 0, 0, 20, 10, 3, {32000, 640000}, kNone, kNone},
    {3, exactly<ASCodecMP2Meta>, "ASCodecMP2Meta", "MP2", 0, 0, 15, 7, 3, {32000, 320000}, kNone, kNone},
    {4, exactly<ASCodecAC3Meta>, "ASCodecAC3Meta", "AC3", 0, 0, 17, 4, 12, kNone, kNone, kNone},
    {5, exactly<ASCodecS16LEMeta>, "ASCodecS16LEMeta", "S16LE", 0, 0, 15, 11, 3, {32000, 320000}, kNone, kNone},
    {6, exactly<ASCodecS16BEMeta>, "ASCodecS16BEMeta", "s16be", 0, 0, 15, 11, 3, {32000, 320000}, kNone, kNone},
    {7, exactly<ASCodecWMA1Meta>, "ASCodecWMA1Meta", "WMA1", 0, 0, 15, 11, 3, {32000, 320000}, kNone, kNone},
    {8, exactly<ASCodecWMA2Meta>, "ASCodecWMA2Meta", "WMA2", 0, 0, 15, 11, 3, {32000, 320000}, kNone, kNone},
    {9, exactly<ASCodecIMAWAVMeta>, "ASCodecIMAWAVMeta", "ADPCM-IMQ-WAV", 0, 0, 15, 11, 3, {32000, 320000}, kNone, kNone},
    {10, exactly<ASCodecIMAQTMeta>, "ASCodecIMAQTMeta", "ADPCM-IMQ-QT", 0, 0, 15, 11, 3, {32000, 320000}, kNone, kNone},
    {11, exactly<ASCodecADPCMMSMeta>, "ASCodecADPCMMSMeta", "ADPCM-MS", 0, 0, 15, 11, 3, {32000, 320000}, kNone, kNone},
    {12, exactly<ASCodecAMRNBMeta>, "ASCodecAMRNBMeta", "AMR-NB", 0, 0, 15, 2, 2, kNone, kNone, kNone},
    {13, exactly<ASCodecAMRWBMeta>, "ASCodecAMRWBMeta", "AMR-WB", 0, 0, 15, 2, 2, kNone, kNone, kNone},
    {14, exactly<ASCodecAMRWBMeta>, "ASCodecAMRWBMeta", "AMR-WB", 0, 0, 15, 2, 2, kNone, kNone, kNone},
    {15, exactly<ASCodecVorbisMeta>, "ASCodecVorbisMeta", "Vorbis", 0, 0, 15, 11, 3, {32000, 320000}, kNone, kNone},
    {16, exactly<ASCodecALACMeta>, "ASCodecALACMeta", "ALAC", 0, 0, 15, 11, 3, {32000, 320000}, kNone, kNone},
    {17, exactly<ASCodecPCMDVDMeta>, "ASCodecPCMDVDMeta", "PCM-DVD", 0, 0, 5, 3, 5, {192000, 320000}, kNone, kNone},
    {18, exactly<ASCodecOpusMeta>, "ASCodecOpusMeta", "Opus", 0, 0, 7, 2, 3, {128000, 320000}, kNone, kNone},
    {19, exactly<ASCodecAACMeta>, "ASCodecAACMeta", "aac", 0, 0, 17, 13, 9, {32000, 640000}, kNone, kNone},
    {20, exactly<ASCodecAACMeta>, "ASCodecAACMeta", "aac", 0, 0, 17, 13, 9, {32000, 640000}, kNone, kNone},
    {101, exactly<ASCodecH264Meta>, "ASCodecH264Meta", "h264", 17, 9, 16, 0, 0, {640000, 640000000}, {120, 8192}, {120, 5120}},
    {102, exactly<ASCodecH265Meta>, "ASCodecH265Meta", "h265", 17, 9, 16, 0, 0, {640000, 640000000}, {120, 8192}, {120, 5120}},
    {103, exactly<ASCodecVP8Meta>, "ASCodecVP8Meta", "VP8", 12, 11, 16, 0, 0, {200000, 500000000}, {120, 2048}, {120, 2048}},
    {104, exactly<ASCodecAMRNBMeta>, "ASCodecAMRNBMeta", "AMR-NB", 0, 0, 15, 2, 2, kNone, kNone, kNone},
    {105, exactly<ASCodecMPEG4Meta>, "ASCodecMPEG4Meta", "MPEG4", 11, 11, 12, 0, 0, {640000, 12000000}, {120, 2048}, {120, 2048}},
    {106, exactly<ASCodecXVIDMeta>, "ASCodecXVIDMeta", "XVID", 11, 11, 12, 0, 0, {640000, 12000000}, {120, 2048}, {120, 2048}},
    {107, exactly<ASCodecMSMPEG4V2Meta>, "ASCodecMSMPEG4V2Meta", "MSMPEG4V2", 11, 11, 12, 0, 0, {640000, 12000000}, {120, 2048}, {120, 2048}},
    {108, exactly<ASCodecMSMPEG4V3Meta>, "ASCodecMSMPEG4V3Meta", "MSMPEG4V3", 11, 11, 12, 0, 0, {640000, 12000000}, {120, 2048}, {120, 2048}},
    {109, exactly<ASCodecWMV1Meta>, "ASCodecWMV1Meta", "WMV1", 11, 11, 12, 0, 0, {640000, 12000000}, {120, 2048}, {120, 2048}},
    {110, exactly<ASCodecWMV2Meta>, "ASCodecWMV2Meta", "WMV2", 11, 11, 12, 0, 0, {640000, 12000000}, {120, 2048}, {120, 2048}},
    {111, exactly<ASCodecH263Meta>, "ASCodecH263Meta", "H263", 11, 11, 12, 0, 0, {640000, 12000000}, {120, 2048}, {120, 2048}},
    {112, exactly<ASCodecFLVMeta>, "ASCodecFLVMeta", "FLV", 11, 11, 12, 0, 0, {640000, 12000000}, {120, 2048}, {120, 2048}},
    {113, exactly<ASCodecMPEG2VideoMeta>, "ASCodecMPEG2VideoMeta", "MPEG2Video", 11, 6, 14, 0, 0, {348000, 80000000}, {120, 2048}, {120, 2048}},
    {114, exactly<ASCodecMPEG1VideoMeta>, "ASCodecMPEG1VideoMeta", "MPEG1Video", 11, 6, 14, 0, 0, {348000, 80000000}, {120, 2048}, {120, 2048}},
    {115, exactly<ASCodecVP9Meta>, "ASCodecVP9Meta", "VP9", 12, 11, 16, 0, 0, {200000, 500000000}, {120, 2048}, {120, 2048}},
    {116, exactly<ASCodecDVVideoMeta>, "ASCodecDVVideoMeta", "DVVideo", 6, 5, 7, 0, 0, {2500000, 15000000}, kNone, kNone},
    {117, exactly<ASCodecMJPEGMeta>, "ASCodecMJPEGMeta", "MJPEG", 10, 3, 4, 0, 0, {500000, 1500000}, kNone, kNone},
    {118, exactly<ASCodecAACMeta>, "ASCodecAACMeta", "aac", 0, 0, 17, 13, 9, {32000, 640000}, kNone, kNone},
    {119, exactly<ASCodecAACMeta>, "ASCodecAACMeta", "aac", 0, 0, 17, 13, 9, {32000, 640000}, kNone, kNone},
    {500, exactly<ASCodecAACMeta>, "ASCodecAACMeta", "aac", 0, 0, 17, 13, 9, {32000, 640000}, kNone, kNone},
    {-1, exactly<ASCodecAACMeta>, "ASCodecAACMeta", "aac", 0, 0, 17, 13, 9, {32000, 640000}, kNone, kNone},
};

// Prints the identifier and name so a failing row is readable.
void PrintTo(const CodecCase& c, std::ostream* os) { *os << "codec " << c.codecID << " (" << c.name << ")"; }

class CodecMetaFromID : public ::testing::TestWithParam<CodecCase> {};

TEST_P(CodecMetaFromID, BuildsTheCodecsClassAndTables)
{
    const CodecCase& c = GetParam();
    MetaPtr meta = metaFor(c.codecID);
    // The factory answers for every row, unknown identifiers included.
    ASSERT_NE(meta, nullptr);

    // On a mismatch, the message shows the expected class beside the implementation-defined name
    // of the dynamic type.
    EXPECT_TRUE(c.isExpectedClass(*meta)) << "expected " << c.className << ", got " << typeid(*meta).name();
    // The meta keeps the identifier it was built from, so row 500 is an AAC meta that reports 500,
    // and row 104 an AMR-NB meta that reports 104.
    EXPECT_EQ(meta->getCodecID(), c.codecID);
    EXPECT_STREQ(meta->getName(), c.name);

    // The counts include the Auto head, so AAC's 13 sample rates are Auto plus 12 real rates, and
    // a 0 means the table is absent.
    EXPECT_EQ(meta->getMaxResolutionNum(), c.resolutions);
    EXPECT_EQ(meta->getMaxFrameRateNum(), c.frameRates);
    EXPECT_EQ(meta->getMaxBitrateNum(), c.bitRates);
    EXPECT_EQ(meta->getMaxSamplerateNum(), c.sampleRates);
    EXPECT_EQ(meta->getMaxChannelNum(), c.channels);

    // Audio rows expect width and height ranges of 0 to 0, so these getters must return a struct
    // even for codecs without pictures.
    EXPECT_EQ(meta->getBitRateSize()->lower, c.bitRate.lower);
    EXPECT_EQ(meta->getBitRateSize()->upper, c.bitRate.upper);
    EXPECT_EQ(meta->getResolutionWidthSize()->lower, c.width.lower);
    EXPECT_EQ(meta->getResolutionWidthSize()->upper, c.width.upper);
    EXPECT_EQ(meta->getResolutionHeightSize()->lower, c.height.lower);
    EXPECT_EQ(meta->getResolutionHeightSize()->upper, c.height.upper);
}

TEST_P(CodecMetaFromID, EveryListStartsWithTheAutomaticEntry)
{
    MetaPtr meta = metaFor(GetParam().codecID);

    // Shared by all five tables; the table name goes into each failure message.
    auto expectAuto = [](const ASNumberList* entry, const char* list) {
        ASSERT_NE(entry, nullptr) << list;
        EXPECT_STREQ(entry->description(), "Auto") << list;
        EXPECT_TRUE(entry->isAuto()) << list;
    };
    // Each table is read only if present, since with a count of 0 even index 0 lies outside it.
    if (meta->getMaxResolutionNum() > 0) {
        expectAuto(meta->getResolutionWith(0), "resolution");
        // The Auto resolution is 0 by 0, and the Auto frame rate, bit rate, sample rate and
        // channel layout below are likewise 0.
        EXPECT_EQ(meta->getResolutionWith(0)->width(), 0);
        EXPECT_EQ(meta->getResolutionWith(0)->height(), 0);
    }
    if (meta->getMaxFrameRateNum() > 0) {
        expectAuto(meta->getFrameRateWith(0), "frame rate");
        EXPECT_EQ(meta->getFrameRateWith(0)->num(), 0);
        EXPECT_EQ(meta->getFrameRateWith(0)->den(), 0);
    }
    if (meta->getMaxBitrateNum() > 0) {
        expectAuto(meta->getBitrateWith(0), "bit rate");
        EXPECT_EQ(meta->getBitrateWith(0)->size(), 0);
    }
    if (meta->getMaxSamplerateNum() > 0) {
        expectAuto(meta->getSamplerateWith(0), "sample rate");
        EXPECT_EQ(meta->getSamplerateWith(0)->size(), 0);
    }
    if (meta->getMaxChannelNum() > 0) {
        expectAuto(meta->getChannelWith(0), "channel");
        EXPECT_EQ(meta->getChannelWith(0)->layout(), 0);
    }
}

// The lookups do not check bounds for callers, so they must answer null
// outside the lists instead of reading past them.
TEST_P(CodecMetaFromID, IndicesOutsideTheListsGiveNull)
{
    MetaPtr meta = metaFor(GetParam().codecID);

    // A table's count is one past its last valid index, for example 17 for the H.264 resolutions,
    // and -1 lies before the first.
    EXPECT_EQ(meta->getResolutionWith(meta->getMaxResolutionNum()), nullptr);
    EXPECT_EQ(meta->getFrameRateWith(meta->getMaxFrameRateNum()), nullptr);
    EXPECT_EQ(meta->getBitrateWith(meta->getMaxBitrateNum()), nullptr);
    EXPECT_EQ(meta->getSamplerateWith(meta->getMaxSamplerateNum()), nullptr);
    EXPECT_EQ(meta->getChannelWith(meta->getMaxChannelNum()), nullptr);
    EXPECT_EQ(meta->getResolutionWith(-1), nullptr);
    EXPECT_EQ(meta->getBitrateWith(-1), nullptr);
    EXPECT_EQ(meta->getChannelWith(-1), nullptr);
}

// Negative identifiers become "minus" plus their magnitude, since gtest names cannot hold '-'.
std::string codecCaseName(const ::testing::TestParamInfo<CodecCase>& info)
{
    const int id = info.param.codecID;
    return id < 0 ? "minus" + std::to_string(-id) : "id" + std::to_string(id);
}

// Each row of kCodecCases runs all three TEST_P bodies above.
INSTANTIATE_TEST_SUITE_P(AllCodecIDs, CodecMetaFromID, ::testing::ValuesIn(kCodecCases), codecCaseName);

// Audio bit-rate texts are the rate in thousands followed by " kbps".
TEST(CodecMetaTables, AudioBitRateTextsNameTheRateInKbps)
{
    // 104 is included because it builds the AMR-NB meta.
    const int audioCodecs[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 104};
    for (int codecID : audioCodecs) {
        MetaPtr meta = metaFor(codecID);
        // Requires at least one entry past Auto, so the loop below has something to check.
        ASSERT_GT(meta->getMaxBitrateNum(), 1) << codecID;
        // Starts at 1 to skip Auto, whose size is 0 and whose text is "Auto".
        for (int i = 1; i < meta->getMaxBitrateNum(); ++i) {
            const ASBitRateDescription* entry = meta->getBitrateWith(i);
            EXPECT_EQ(entry->size() % 1000, 0) << codecID << " #" << i;
            // For example, 128000 must read "128 kbps"; a rate not divisible by 1000 has already
            // failed the line above.
            EXPECT_EQ(std::string(entry->description()), std::to_string(entry->size() / 1000) + " kbps")
                << codecID << " #" << i;
        }
    }
}

// Selects which lookup an EntryCase goes through.
enum class List { Resolution, FrameRate, BitRate, SampleRate, Channel };

// value0 holds the width, frame-rate numerator, bit rate, sample rate or layout; for single-valued
// tables value1 stays 0.
struct EntryCase {
    int codecID;
    List list;
    int index;
    int64_t value0;
    int64_t value1; // second value of resolutions and frame rates
    const char* text;
};

// num over den is the frame length in seconds: 1/15 reads "15 FPS", and 1001/24000 gives 24000 /
// 1001 = 23.976, shown as "23.97 FPS". 640000 reads "640 kbps" but 1200000 reads "1.2 mbps", and
// 11025 reads "11.025 khz". Channel rows pair a layout value with the text that codec's table
// gives it.
const EntryCase kEntryCases[] = {
    {101, List::Resolution, 1, 320, 240, "320x240"},
    {101, List::Resolution, 7, 1280, 720, "1280x720(16:9 720p)"},
    {101, List::Resolution, 16, 8192, 4320, "8192x4320(8K)"},
    {102, List::Resolution, 12, 4096, 2160, "4096x2160(DIC 4K)"},
    {103, List::Resolution, 11, 3840, 2160, "3840x2160(UHD)"},
    {115, List::Resolution, 11, 3840, 2160, "3840x2160(UHD)"},
    {105, List::Resolution, 10, 1920, 1440, "1920x1440"},
    {106, List::Resolution, 5, 854, 480, "854x480(16:9 480p)"},
    {114, List::Resolution, 10, 1920, 1440, "1920x1440"},
    {117, List::Resolution, 9, 1920, 1080, "1920x1080(FHD)"},
    {116, List::Resolution, 1, 720, 480, "720x480"},
    {116, List::Resolution, 4, 1440, 1080, "1440x1080"},
    {116, List::Resolution, 5, 1280, 1080, "1280x1080"},

    {101, List::FrameRate, 1, 1, 15, "15 FPS"},
    {101, List::FrameRate, 3, 1001, 24000, "23.97 FPS"},
    {102, List::FrameRate, 8, 1, 60, "60 FPS"},
    {105, List::FrameRate, 1, 1, 10, "10 FPS"},
    {112, List::FrameRate, 2, 1, 12, "12 FPS"},
    {109, List::FrameRate, 8, 1001, 30000, "29.97 FPS"},
    {103, List::FrameRate, 5, 1000, 23970, "23.97 FPS"},
    {115, List::FrameRate, 8, 1000, 29970, "29.97 FPS"},
    {115, List::FrameRate, 10, 1, 60, "60 FPS"},
    {113, List::FrameRate, 1, 1001, 24000, "23.97 FPS"},
    {114, List::FrameRate, 5, 1, 30, "30 FPS"},
    {117, List::FrameRate, 2, 1, 20, "20 FPS"},
    {116, List::FrameRate, 3, 1, 50, "50 FPS"},
    {116, List::FrameRate, 4, 1001, 60000, "59.94 FPS"},

    {101, List::BitRate, 1, 640000, 0, "640 kbps"},
    {101, List::BitRate, 2, 1200000, 0, "1.2 mbps"},
    {102, List::BitRate, 15, 500000000, 0, "500 mbps"},
    {103, List::BitRate, 13, 100000000, 0, "100 mbps"},
    {105, List::BitRate, 9, 6000000, 0, "6 mbps"},
    {108, List::BitRate, 11, 12000000, 0, "12 mbps"},
    {113, List::BitRate, 1, 348000, 0, "348 kbps"},
    {114, List::BitRate, 2, 800000, 0, "800 kbps"},
    {113, List::BitRate, 13, 20000000, 0, "20 mbps"},
    {117, List::BitRate, 3, 1500000, 0, "1.5 mbps"},
    {116, List::BitRate, 1, 2500000, 0, "2.5 mbps"},
    {116, List::BitRate, 6, 15000000, 0, "15 mbps"},
    {1, List::BitRate, 1, 56000, 0, "56 kbps"},
    {1, List::BitRate, 16, 640000, 0, "640 kbps"},
    {4, List::BitRate, 6, 128000, 0, "128 kbps"},
    {2, List::BitRate, 1, 32000, 0, "32 kbps"},
    {2, List::BitRate, 19, 640000, 0, "640 kbps"},
    {3, List::BitRate, 14, 320000, 0, "320 kbps"},
    {12, List::BitRate, 2, 40000, 0, "40 kbps"},
    {17, List::BitRate, 1, 192000, 0, "192 kbps"},
    {18, List::BitRate, 1, 128000, 0, "128 kbps"},

    {1, List::SampleRate, 1, 8000, 0, "8 khz"},
    {1, List::SampleRate, 2, 11025, 0, "11.025 khz"},
    {1, List::SampleRate, 5, 22050, 0, "22.05 khz"},
    {1, List::SampleRate, 8, 44100, 0, "44.1 khz"},
    {1, List::SampleRate, 10, 64000, 0, "64 khz"},
    {1, List::SampleRate, 11, 88200, 0, "88.2 khz"},
    {1, List::SampleRate, 12, 96000, 0, "96 khz"},
    {2, List::SampleRate, 9, 48000, 0, "48 khz"},
    {3, List::SampleRate, 1, 16000, 0, "16 khz"},
    {4, List::SampleRate, 1, 32000, 0, "32 khz"},
    {5, List::SampleRate, 10, 96000, 0, "96 khz"},
    {16, List::SampleRate, 3, 12000, 0, "12 khz"},
    {12, List::SampleRate, 1, 8000, 0, "8 khz"},
    {104, List::SampleRate, 1, 8000, 0, "8 khz"},
    {14, List::SampleRate, 1, 16000, 0, "16 khz"},
    {17, List::SampleRate, 2, 96000, 0, "96 khz"},
    {18, List::SampleRate, 1, 48000, 0, "48 khz"},

    {1, List::Channel, 1, 4, 0, "MONO"},
    {1, List::Channel, 3, 7, 0, "SURROUND"},
    {1, List::Channel, 5, 55, 0, "5Point0_BACK"},
    {1, List::Channel, 7, 255, 0, "7Point1_WIDE_BACK"},
    {1, List::Channel, 8, 1599, 0, "7Point1"},
    {4, List::Channel, 3, 259, 0, "2_1"},
    {4, List::Channel, 5, 1539, 0, "2_2"},
    {4, List::Channel, 6, 51, 0, "QUAD"},
    {4, List::Channel, 9, 55, 0, "5Point0_back"},
    {4, List::Channel, 11, 63, 0, "5Point1_back"},
    {17, List::Channel, 3, 1551, 0, "5POINT1"},
    {17, List::Channel, 4, 1599, 0, "7Point1"},
    {2, List::Channel, 2, 3, 0, "STEREO"},
    {15, List::Channel, 2, 3, 0, "STEREO"},
    {18, List::Channel, 1, 4, 0, "MONO"},
    {13, List::Channel, 1, 4, 0, "MONO"},
};

// List has no printer of its own, so it is printed as its underlying number.
void PrintTo(const EntryCase& c, std::ostream* os)
{
    *os << "codec " << c.codecID << " list " << static_cast<int>(c.list) << " #" << c.index << " \"" << c.text << "\"";
}

class CodecMetaEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(CodecMetaEntry, HoldsTheListedValueAndText)
{
    const EntryCase& c = GetParam();
    MetaPtr meta = metaFor(c.codecID);

    // entry stays null when the lookup answers null, and the ASSERT below then ends the case
    // before any text is read.
    const ASNumberList* entry = nullptr;
    // value0 starts at -1, which no row expects; value1 starts at 0, which every single-valued row
    // expects.
    int64_t value0 = -1;
    int64_t value1 = 0;
    // Each branch reads the values its entry type has; only resolutions and frame rates fill
    // value1.
    switch (c.list) {
    case List::Resolution:
        if (auto* r = meta->getResolutionWith(c.index)) {
            entry = r;
            value0 = r->width();
            value1 = r->height();
        }
        break;
    case List::FrameRate:
        if (auto* f = meta->getFrameRateWith(c.index)) {
            entry = f;
            value0 = f->num();
            value1 = f->den();
        }
        break;
    case List::BitRate:
        if (auto* b = meta->getBitrateWith(c.index)) {
            entry = b;
            value0 = b->size();
        }
        break;
    case List::SampleRate:
        if (auto* s = meta->getSamplerateWith(c.index)) {
            entry = s;
            value0 = s->size();
        }
        break;
    case List::Channel:
        if (auto* ch = meta->getChannelWith(c.index)) {
            entry = ch;
            value0 = ch->layout();
        }
        break;
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->description(), c.text);
    EXPECT_EQ(value0, c.value0);
    EXPECT_EQ(value1, c.value1);
}

// Without a name generator the cases are numbered, so PrintTo identifies a failure.
INSTANTIATE_TEST_SUITE_P(SpotChecks, CodecMetaEntry, ::testing::ValuesIn(kEntryCases));

// The resolution list every video codec offers a prefix of.
const struct {
    int64_t width;
    int64_t height;
    const char* text;
} kExpectedResolutions[] = {
    {320, 240, "320x240"},
    {360, 270, "360x270"},
    {480, 360, "480x360"},
    {640, 480, "640x480(4:3 480p)"},
    {854, 480, "854x480(16:9 480p)"},
    {1024, 768, "1024x768"},
    {1280, 720, "1280x720(16:9 720p)"},
    {1280, 1024, "1280x1024"},
    {1920, 1080, "1920x1080(FHD)"},
    {1920, 1440, "1920x1440"},
    {3840, 2160, "3840x2160(UHD)"},
    {4096, 2160, "4096x2160(DIC 4K)"},
    {5120, 2160, "5120x2160(5K)"},
    {5120, 2880, "5120x2880(Mac 5K)"},
    {7680, 4320, "7680x4320(8K)"},
    {8192, 4320, "8192x4320(8K)"},
};

// Entry i of a codec's resolution table must equal kExpectedResolutions[i - 1], so a codec may
// stop early but never skip or reorder a size; this relies on every listed codec having at most 17
// entries, Auto included.
TEST(CodecMetaTables, VideoCodecsOfferAPrefixOfTheCommonResolutions)
{
    // DV video, 116, is left out because its table holds its own sizes, such as 720x480 and
    // 1440x1080.
    const int videoCodecs[] = {101, 102, 103, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 117};
    for (int codecID : videoCodecs) {
        MetaPtr meta = metaFor(codecID);
        for (int i = 1; i < meta->getMaxResolutionNum(); ++i) {
            const ASResolutionDescription* entry = meta->getResolutionWith(i);
            const auto& expected = kExpectedResolutions[i - 1];
            EXPECT_EQ(entry->width(), expected.width) << codecID << " #" << i;
            EXPECT_EQ(entry->height(), expected.height) << codecID << " #" << i;
            EXPECT_STREQ(entry->description(), expected.text) << codecID << " #" << i;
        }
    }
}

TEST(CodecMetaTables, AACOffersEverySampleRateInOrder)
{
    const int64_t expected[] = {0, 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000};
    // Index 0 is Auto, with size 0, which matches the leading 0 in expected.
    MetaPtr meta = metaFor(ASCodecIDAAC);
    // The ASSERT keeps the loop from indexing past a shorter table.
    ASSERT_EQ(meta->getMaxSamplerateNum(), 13);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(meta->getSamplerateWith(i)->size(), expected[i]) << i;
}

TEST(CodecMetaTables, AC3OffersElevenChannelLayoutsInOrder)
{
    // Auto's layout 0 comes first, followed by the eleven layouts in table order.
    const int64_t expected[] = {0, 4, 3, 259, 7, 1539, 51, 263, 1543, 55, 1551, 63};
    MetaPtr meta = metaFor(ASCodecIDAC3);
    ASSERT_EQ(meta->getMaxChannelNum(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(meta->getChannelWith(i)->layout(), expected[i]) << i;
}

TEST(CodecMetaTables, MP3OffersBitRatesFrom32To640Kbps)
{
    const int64_t expected[] = {0,      32000,  40000,  48000,  56000,  64000,  80000,  96000,  112000, 128000,
                                160000, 192000, 224000, 256000, 320000, 384000, 448000, 512000, 576000, 640000};
    MetaPtr meta = metaFor(ASCodecIDMP3);
    // 20 entries: Auto plus 19 rates.
    ASSERT_EQ(meta->getMaxBitrateNum(), 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(meta->getBitrateWith(i)->size(), expected[i]) << i;
}

TEST(CodecMetaClasses, DerivedCodecsShareTheirBasesTables)
{
    MetaPtr h265 = metaFor(ASCodecIDH265);
    MetaPtr xvid = metaFor(ASCodecIDXVID);
    MetaPtr vorbis = metaFor(ASCodecIDVorbis);
    MetaPtr mpeg1 = metaFor(ASCodecIDMPEG1Video);
    MetaPtr vp9 = metaFor(ASCodecIDVP9);

    // dynamic_cast succeeds for the named class or any class derived from it, so a non-null result
    // means the meta inherits from that class.
    EXPECT_NE(dynamic_cast<ASCodecH264Meta*>(h265.get()), nullptr);
    EXPECT_NE(dynamic_cast<ASCodecMPEG4Meta*>(xvid.get()), nullptr);
    EXPECT_NE(dynamic_cast<ASCodecS16LEMeta*>(vorbis.get()), nullptr);
    EXPECT_NE(dynamic_cast<ASCodecMPEG2VideoMeta*>(mpeg1.get()), nullptr);
    EXPECT_NE(dynamic_cast<ASCodecVP8Meta*>(vp9.get()), nullptr);
    // XVID, from the MPEG-4 family, is not an H.264 meta.
    EXPECT_EQ(dynamic_cast<ASCodecH264Meta*>(xvid.get()), nullptr);
}

TEST(CodecMetaClasses, ConstructorsDefaultToTheirOwnCodec)
{
    // A default-constructed meta reports its own codec's identifier; the AMR-NB meta also takes an
    // identifier, which it then reports.
    EXPECT_EQ(ASCodecH265Meta().getCodecID(), ASCodecIDH265);
    EXPECT_EQ(ASCodecAMRNBMeta().getCodecID(), ASCodecIDAMRNB);
    EXPECT_EQ(ASCodecAMRNBMeta(ASCodecIDNB).getCodecID(), ASCodecIDNB);
    EXPECT_EQ(ASCodecWMA2Meta().getCodecID(), ASCodecIDWMAV2);
}

TEST(CodecMetaOwnership, CopiesHoldTheirOwnReferenceOnSharedEntries)
{
    // Built raw rather than through MetaPtr, so the test controls each release.
    ASCodecMeta* original = ASCodecMeta::ASCodecMetaFromID(ASCodecIDH264);
    const ASResolutionDescription* entry = original->getResolutionWith(7);
    // A freshly built meta holds the only reference to each entry.
    ASSERT_EQ(entry->retainCount(), 1);

    // The copy constructor shares the entry pointer rather than cloning it and takes one more
    // reference, raising the count from 1 to 2; the copy itself starts at 1.
    ASCodecMeta* copy = new ASCodecH264Meta(*static_cast<ASCodecH264Meta*>(original));
    EXPECT_EQ(copy->getResolutionWith(7), entry);
    EXPECT_EQ(entry->retainCount(), 2);
    EXPECT_EQ(copy->retainCount(), 1);

    // Releasing the original drops the shared entry back to 1; the copy can still read the entry
    // and keeps its own bit-rate bounds.
    original->release();
    EXPECT_EQ(entry->retainCount(), 1);
    EXPECT_STREQ(copy->getResolutionWith(7)->description(), "1280x720(16:9 720p)");
    EXPECT_EQ(copy->getBitRateSize()->upper, 640000000);
    copy->release();
}

TEST(CodecMetaOwnership, AssignmentSwapsTablesAndReferences)
{
    MetaPtr aac = metaFor(ASCodecIDAAC);
    MetaPtr mjpeg = metaFor(ASCodecIDMJPEG);
    const ASBitRateDescription* oldAacEntry = aac->getBitrateWith(1);
    oldAacEntry->retain(); // keep it observable after the meta lets go
    const ASBitRateDescription* mjpegEntry = mjpeg->getBitrateWith(1);

    *aac = *mjpeg;
    // Assignment takes the source's identifier, name, table counts and bounds: MJPEG's 10
    // resolutions and empty sample-rate table replace AAC's tables.
    EXPECT_EQ(aac->getCodecID(), ASCodecIDMJPEG);
    EXPECT_STREQ(aac->getName(), "MJPEG");
    EXPECT_EQ(aac->getMaxResolutionNum(), 10);
    EXPECT_EQ(aac->getMaxSamplerateNum(), 0);
    EXPECT_EQ(aac->getBitRateSize()->lower, 500000);
    // Entries are shared, not cloned: the MJPEG entry rises to 2, and the old AAC entry falls to
    // 1, leaving only the extra reference taken above.
    EXPECT_EQ(aac->getBitrateWith(1), mjpegEntry);
    EXPECT_EQ(mjpegEntry->retainCount(), 2);
    EXPECT_EQ(oldAacEntry->retainCount(), 1);
    // Gives back the test's own reference.
    oldAacEntry->release();

    // Self-assignment through a reference must leave the counts as they were and the table
    // readable.
    ASCodecMeta& self = *aac;
    *aac = self;
    EXPECT_EQ(mjpegEntry->retainCount(), 2);
    EXPECT_STREQ(aac->getBitrateWith(1)->description(), "640 kbps");
}

struct TextCase {
    int codecID;
    const char* text;
};

// Identifiers with a name of their own get their lowercase text; 0, 21, 100, 118, 119, 500 and -5
// all share one fallback text.
const TextCase kTextCases[] = {
    {1, "aac"},          {2, "mp3"},          {3, "mp2"},          {4, "ac3"},
    {5, "s16le"},        {6, "s16be"},        {7, "wmav1"},        {8, "wmav2"},
    {9, "adpcm-ima-wav"}, {10, "adpcm-ima-qt"}, {11, "adpcm-ms"},   {12, "amr-nb"},
    {13, "amr-wb"},      {14, "amr-wb-plus"}, {15, "vorbis"},      {16, "alac"},
    {17, "pcm-dvd"},     {18, "opus"},        {19, "pcm"},         {20, "flac"},
    {101, "h264"},       {102, "h265"},       {103, "vp8"},        {104, "nb"},
    {105, "mpeg4"},      {106, "xvid"},       {107, "msmpeg4v2"},  {108, "msmpeg4v3"},
    {109, "wmv1"},       {110, "wmv2"},       {111, "h263"},       {112, "flv"},
    {113, "mpeg2video"}, {114, "mpeg1video"}, {115, "vp9"},        {116, "dvvideo"},
    {117, "mjpeg"},      {118, "acc"},        {119, "acc"},        {0, "acc"},
    {21, "acc"},         {100, "acc"},        {500, "acc"},        {-5, "acc"},
};

TEST(CodecIdToString, GivesTheTextOfEveryIdentifier)
{
    // Streaming the identifier shows which row failed.
    for (const TextCase& c : kTextCases)
        EXPECT_STREQ(ASCodecMeta::codecIdToString(static_cast<ASCodecID>(c.codecID)), c.text) << c.codecID;
}

} // namespace
