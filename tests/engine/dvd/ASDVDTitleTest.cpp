/*
 * Checks DVD title metadata and the helpers behind it: language codes, how shared playback between
 * program chains marks duplicate titles, which sector a thumbnail is read from, and how cells with
 * their own clocks are laid on one time line. ChainInMemory builds program chains in memory, so
 * the duplicate helper runs without a disc. The remaining tests load the two-title-set and NTSC
 * discs and read track languages, channels, gains, stream numbering, chapters, sizes, frame rates
 * and thumbnails.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DvdTestSupport.h"
#include "QuenraTestDvd.h"
#include "QuenraTestRef.h"

#include "ASDVDCellTimeline.h"
#include "ASDVDLanguage.h"
#include "ASDVDTitle.h"
#include "ASDemuxerSource.h"
#include "ASTimebase.h"
#include "ASVideoFrame.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

using quenratest::Ref;

// Builds a dvd_time_t from whole seconds in BCD, tens in the high nibble: 75 s gives minute 0x01
// and second 0x15, with hours zero.
dvd_time_t seconds(int s)
{
    auto bcd = [](int v) { return static_cast<uint8_t>(((v / 10) << 4) | (v % 10)); };
    return dvd_time_t{0, bcd(s / 60), bcd(s % 60), 0x40};  // 25 fps, no frames
}

// A program chain of cells given as {first sector, last sector, seconds}.
struct ChainInMemory {
    // cells holds the playback entries that pgc points at. A copied or moved object still points
    // into the old vector, which is why the duplicate test points cell_playback back before use.
    std::vector<cell_playback_t> cells;
    pgc_t pgc;

    explicit ChainInMemory(const std::vector<std::vector<int>>& cellList)
    {
        memset(&pgc, 0, sizeof(pgc));
        int total = 0;
        for (const std::vector<int>& c : cellList) {
            cell_playback_t cell;
            memset(&cell, 0, sizeof(cell));
            cell.first_sector = static_cast<uint32_t>(c[0]);
            cell.last_sector = static_cast<uint32_t>(c[1]);
            // Each cell's last VOBU is taken to start at its last sector.
            cell.last_vobu_start_sector = cell.last_sector;
            cell.playback_time = seconds(c[2]);
            cells.push_back(cell);
            total += c[2];
        }
        pgc.nr_of_cells = static_cast<uint8_t>(cells.size());
        pgc.cell_playback = cells.data();
        // The chain's time is the sum of its cells' seconds, so cells of 9 s and 1 s give 10 s.
        pgc.playback_time = seconds(total);
    }
};

}  // namespace

TEST(ASDVDLanguageTest, CodesAndNames)
{
    EXPECT_STREQ(ASDVDLanguage::NameForCode(ASDVDLanguage::CodeFromText("en")), "English");
    EXPECT_STREQ(ASDVDLanguage::NameForCode(ASDVDLanguage::CodeFromText("kl")), "Greenlandic");
    EXPECT_STREQ(ASDVDLanguage::NameForCode(ASDVDLanguage::CodeFromText("om")), "(Afan) Oromo");
    EXPECT_STREQ(ASDVDLanguage::NameForCode(ASDVDLanguage::CodeFromText("zu")), "Zulu");
    // A code that is not listed gives null.
    EXPECT_EQ(ASDVDLanguage::NameForCode(ASDVDLanguage::CodeFromText("qq")), nullptr);
    // A code packs the two letters, the first in the high byte.
    EXPECT_EQ(ASDVDLanguage::CodeFromText("en"), 0x656e);
    EXPECT_EQ(ASDVDLanguage::Count(), 136);
    // One entry past the last real one holds code 0 and the name unknown.
    EXPECT_EQ(ASDVDLanguage::Table()[ASDVDLanguage::Count()].code, 0);
    EXPECT_STREQ(ASDVDLanguage::Table()[ASDVDLanguage::Count()].name, "unknown");
}

// Duplicate titles: chains sharing 90 % of their time pass the 0.85 mark,
// 80 % do not, and a chain is never a duplicate of itself by number.
TEST(ASDVDTitleTest, SharedPlaybackRatiosDecideDuplicates)
{
    struct Case {
        const char* name;
        ChainInMemory p;
        ChainInMemory q;
        int qNumber;
        double expected;
    };
    // ninety shares 9 of 10 s on the same sectors, giving 0.9 both ways, and eighty shares 8 of
    // 10, giving 0.8. same chain gives q the same number as p and so gives 0. same first sector
    // only shows that a cell counts only if its sectors match in full.
    Case cases[] = {
        {"ninety", ChainInMemory({{100, 999, 9}, {1000, 1099, 1}}), ChainInMemory({{100, 999, 9}, {2000, 2099, 1}}), 2,
         0.9},
        {"eighty", ChainInMemory({{100, 799, 8}, {1000, 1199, 2}}), ChainInMemory({{100, 799, 8}, {2000, 2199, 2}}), 2,
         0.8},
        {"same chain", ChainInMemory({{100, 999, 10}}), ChainInMemory({{100, 999, 10}}), 1, 0.0},
        {"same first sector only", ChainInMemory({{100, 999, 10}}), ChainInMemory({{100, 998, 10}}), 2, 0.0},
    };
    for (Case& c : cases) {
        // Building the cases moved each vector, so every pgc is pointed back at its own cells
        // before the call.
        c.p.pgc.cell_playback = c.p.cells.data();
        c.q.pgc.cell_playback = c.q.cells.data();
        double ratioP = -1, ratioQ = -1;
        ASDVDTitle::SharedPlaybackRatios(1, &c.p.pgc, c.qNumber, &c.q.pgc, &ratioP, &ratioQ);
        EXPECT_NEAR(ratioP, c.expected, 1e-9) << c.name;
        EXPECT_NEAR(ratioQ, c.expected, 1e-9) << c.name;
        // Both ratios must reach 0.85 for the chains to count as duplicates.
        EXPECT_EQ(ratioP >= 0.85 && ratioQ >= 0.85, c.expected >= 0.85) << c.name;
    }
}

TEST(ASDVDTitleTest, ThumbnailSectorByCellLength)
{
    struct Case {
        int64_t seconds;
        uint32_t expected;
    };
    // Cell from sector 1000 to 3000.
    const Case cases[] = {{15, 2000}, {19, 2000}, {20, 1000}, {39, 1000}, {40, 1000 + 2000 / 40 * 20},
                          {100, 1000 + 2000 / 100 * 20}};
    for (const Case& c : cases)
        EXPECT_EQ(ASDVDTitle::ThumbnailSector(1000, 3000, c.seconds * ASTimebase), c.expected) << c.seconds << " s";
}

TEST(ASDVDCellTimelineTest, CellsWithTheirOwnClocksFollowEachOther)
{
    ASDVDCellTimeline timeline;
    ASDVDCellTimeline::Entry a;
    // Times here are on the 90 kHz clock, so 90000 ticks are one second.
    a.start = 48000;
    a.end = 48000 + 90000 * 12;
    timeline.Append(a);
    ASDVDCellTimeline::Entry b;  // continues a's clock
    b.start = a.end;
    b.end = b.start + 90000 * 6;
    timeline.Append(b);
    ASDVDCellTimeline::Entry c;  // starts again, near the 33-bit wrap
    c.start = (int64_t(1) << 33) - 45000;
    c.end = 45000;
    timeline.Append(c);

    // The first entry counts as a break; b does not, since it starts where a ends; c does, since
    // its clock starts again.
    EXPECT_TRUE(timeline.At(0).discontinuity);
    EXPECT_FALSE(timeline.At(1).discontinuity);
    EXPECT_TRUE(timeline.At(2).discontinuity);
    // 12 s plus 6 s plus 1 s: c runs 45000 ticks up to the wrap and 45000 past it.
    EXPECT_EQ(timeline.Duration(), 90000 * 19);
    EXPECT_EQ(timeline.ToTimeline(0, 48000), 0);
    EXPECT_EQ(timeline.ToTimeline(1, b.start), 90000 * 12);
    // c's clock value 0 is half a second into c, past the wrap, so it maps to 18 s plus 45000
    // ticks.
    EXPECT_EQ(timeline.ToTimeline(2, 0), 90000 * 18 + 45000);
    // 17 s falls in b, which covers 12 s to 18 s; just past 18 s is c, and times past the end stay
    // in the last entry.
    EXPECT_EQ(timeline.EntryAt(90000 * 17), 1);
    EXPECT_EQ(timeline.EntryAt(90000 * 18 + 1), 2);
    EXPECT_EQ(timeline.EntryAt(90000 * 50), 2);
    // ToCellClock undoes ToTimeline for the same entry.
    EXPECT_EQ(timeline.ToCellClock(2, 90000 * 18 + 45000), 0);
}

class DVDTitleInfoTest : public testing::Test {
protected:
    void SetUp() override
    {
        context.reset(loadContext(QuenraTestDvd::path(QuenraTestDvd::TwoTitleSets)));
        ASSERT_TRUE(context);
        ASSERT_EQ(context->GetTitleDemuxingSourceCount(), 4);
    }
    Ref<ASDVDContext> context;
};

TEST_F(DVDTitleInfoTest, AudioAndSubPictureTracksAsTheTitleListShowsThem)
{
    ASDVDTitle* title = context->GetTitleAtIndex(0);
    // Title 1 has one video, three audio and two sub-picture tracks, six streams in all.
    ASSERT_EQ(title->getNumberOfAudioStream(), 3u);
    ASSERT_EQ(title->getNumberOfSubpicStream(), 2u);
    EXPECT_EQ(title->getNumberOfVideoStream(), 1u);
    EXPECT_EQ(title->getNumberOfStream(), 6u);

    const char* languages[] = {"English", "German", "Unknown"};
    const int channels[] = {2, 6, 2};
    const int gains[] = {1, 15, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(title->GetAudioStreamLanguageAtIndex(i), languages[i]) << i;
        EXPECT_EQ(title->GetAudioStreamChannelAtIndex(i), channels[i]) << i;
        EXPECT_EQ(title->GetAudioStreamCodecName(i), "ac3") << i;
        // GetAudioGainValue takes the all-stream number; stream 0 is the video stream and gives 0.
        EXPECT_EQ(title->GetAudioGainValue(title->convertAudioStreamIndexToAll(i)), gains[i]) << i;
    }
    // Index 3 is past the last audio track, so it gives unknown in lower case and one channel.
    EXPECT_EQ(title->GetAudioStreamLanguageAtIndex(3), "unknown");
    EXPECT_EQ(title->GetAudioStreamCodecName(3), "unknown");
    EXPECT_EQ(title->GetAudioStreamChannelAtIndex(3), 1);
    EXPECT_EQ(title->GetAudioGainValue(0), 0);
    EXPECT_EQ(title->GetSubtitleLanguageAtIndex(0), "English");
    EXPECT_EQ(title->GetSubtitleLanguageAtIndex(1), "German");
    EXPECT_EQ(title->GetSubtitleLanguageAtIndex(2), "unknown");
    // getStreamLanguage takes the all-stream number and gives the two-letter code. Stream 1 is the
    // first audio track, stream 4 is the first sub-picture track, and the video stream has no
    // language.
    EXPECT_STREQ(title->getStreamLanguage(1), "en");
    EXPECT_STREQ(title->getStreamLanguage(4), "en");
    EXPECT_EQ(title->getStreamLanguage(0), nullptr);

    // Index 2 is the first kept title of the second title set.
    ASDVDTitle* second = context->GetTitleAtIndex(2);
    ASSERT_EQ(second->getNumberOfAudioStream(), 1u);
    EXPECT_EQ(second->GetAudioStreamCodecName(0), "mp2");
    EXPECT_EQ(second->GetAudioStreamLanguageAtIndex(0), "French");
    EXPECT_EQ(second->getNumberOfSubpicStream(), 0u);
}

TEST_F(DVDTitleInfoTest, StreamNumberingChaptersSizeAndRate)
{
    ASDVDTitle* title = context->GetTitleAtIndex(0);
    // All-stream numbering puts video at 0, audio at 1 to 3 and sub-pictures at 4 and 5. So audio
    // track 1 is stream 2 and sub-picture track 0 is stream 4, and the conversions run the same
    // way back.
    EXPECT_EQ(title->convertAudioStreamIndexToAll(1), 2u);
    EXPECT_EQ(title->convertSubStreamIndexToAll(0), 4u);
    EXPECT_EQ(title->convertAllIndexToAudioStream(3), 2u);
    EXPECT_EQ(title->convertAllIndexToSubStream(5), 1u);
    // An out-of-range conversion prints to stderr and returns the index unchanged: 4 is not an
    // audio stream, 1 is not a sub-picture stream, and 6 is past the last stream.
    testing::internal::CaptureStderr();
    EXPECT_EQ(title->convertAllIndexToAudioStream(4), 4u);
    EXPECT_EQ(title->convertAllIndexToSubStream(1), 1u);
    EXPECT_EQ(title->getTimeBase(6), nullptr);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("error index 4 of audio stream.\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("error index 1 of sub stream.\n"), std::string::npos);
    EXPECT_NE(errors.find("Error stream index 6 for title title 1 in set 1\n"), std::string::npos);
    ASSERT_NE(title->getTimeBase(0), nullptr);
    EXPECT_EQ(title->getTimeBase(0)->den, 90000);

    EXPECT_EQ(title->GetChapterCount(), 4);
    EXPECT_EQ(context->GetTitleAtIndex(1)->GetChapterCount(), 1);
    EXPECT_GT(title->GetTitleSize(), 1000000);
    // The size is counted in whole 2048-byte sectors.
    EXPECT_EQ(title->GetTitleSize() % 2048, 0);
    EXPECT_EQ(title->getVideoFrameRateNum(), 25);
    EXPECT_EQ(title->getVideoFrameRateDen(), 1);
    EXPECT_STREQ(title->inputFormatName(), "vob");
    EXPECT_EQ(std::string(title->sourceUrl()), context->GetDVDPath());
    EXPECT_EQ(title->GetTTUIndex(), 0);
    // The TTU index counts from zero within the title set, so title 3 of set 1 has index 2.
    EXPECT_EQ(context->GetTitleAtIndex(1)->GetTTUIndex(), 2);
    // Titles of one set share one title set object; the title from set 2 has another.
    EXPECT_EQ(title->GetDVDTitleSet(), context->GetTitleAtIndex(1)->GetDVDTitleSet());
    EXPECT_NE(title->GetDVDTitleSet(), context->GetTitleAtIndex(2)->GetDVDTitleSet());
}

TEST(ASDVDTitleNtscTest, NtscFrameRate)
{
    Ref<ASDVDContext> context(loadContext(QuenraTestDvd::path(QuenraTestDvd::Ntsc)));
    ASSERT_TRUE(context);
    ASSERT_EQ(context->GetTitleDemuxingSourceCount(), 1);
    ASDVDTitle* title = context->GetTitleAtIndex(0);
    // 30000/1001, about 29.97 pictures a second, is the NTSC rate.
    EXPECT_EQ(title->getVideoFrameRateNum(), 30000);
    EXPECT_EQ(title->getVideoFrameRateDen(), 1001);
    EXPECT_NEAR(context->GetTitleDemuxingSource(0)->getVideoFrameRate(), 29.97, 0.01);
}

// The 15 s title has one cell: its thumbnail comes from the VOBU holding the
// cell's middle sector, about 7.5 s in.
TEST_F(DVDTitleInfoTest, ThumbnailOfAOneCellTitleAtItsMiddle)
{
    ASDVDTitle* title = context->GetTitleAtIndex(1);
    ASSERT_STREQ(title->sourceName(), "title 3 in set 1");
    ASSERT_NE(title->GetTitleThumbnail(), nullptr);
    const double at = title->GetTitleThumbnail()->getFramePts() / double(ASTimebase);
    EXPECT_NEAR(at, 7.5, 0.75);

    // SeekToGetBestThumbnail leaves the reading sector where the thumbnail is read.
    ASSERT_TRUE(title->SeekToGetBestThumbnail());
    const uint32_t sector = title->GetReadingSector();
    const uint32_t size = static_cast<uint32_t>(title->GetTitleSize() / 2048);
    // One cell: its sectors are the title's.
    ASDemuxerSource* source = context->GetTitleDemuxingSource(1);
    ASSERT_TRUE(source->seekTo(0));
    // seekTo(0) moves the reading sector to the title's first sector.
    const uint32_t first = title->GetReadingSector();
    // The middle of size sectors counted from first: with 1001 sectors it is first + 500.
    const uint32_t middle = first + (size - 1) / 2;
    EXPECT_LE(sector, middle);
    EXPECT_GT(sector + 200, middle);  // within a VOBU of a few hundred sectors
}
