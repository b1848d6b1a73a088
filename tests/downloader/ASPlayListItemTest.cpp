/*
 * Builds ASPlayListItem objects from format tables captured in fixture files and checks the tidy
 * list mergeAndFilterOriginalFmt() makes of them. That list holds video-only formats paired with
 * their best fitting audio, whole formats and the unpaired rest, in order of quality. Further
 * tests cover what merged entries hold, that rebuilding adds no second set of pairs, how the
 * selected index stays within the list, how the best audio for a video is chosen, and the plain
 * values an item stores.
 */
#include "ASPlayListItem.h"

#include "ASMergeFormat.h"
#include "FormatTableSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace downloader_test;

namespace {

std::unique_ptr<ASPlayListItem> itemFromFixture(const QString& fixture)
{
    // Each accepted row leaves its unique_ptr through release() and the item gets the raw pointer;
    // the tidy list is built only once all formats are in.
    auto item = std::make_unique<ASPlayListItem>();
    for (auto& row : acceptedRows(fixture))
        item->addFormat(row.release());
    item->mergeAndFilterOriginalFmt();
    return item;
}

QStringList tidyCodes(const ASPlayListItem& item)
{
    QStringList codes;
    for (const ASVideoFormat* format : item.tidyFormatList())
        codes << format->formatCode();
    return codes;
}

struct TidyCase {
    const char* fixture;
    QStringList codes;
};

// Names a case by its fixture in test output.
void PrintTo(const TidyCase& c, std::ostream* os)
{
    *os << c.fixture;
}

class TidyListTest : public testing::TestWithParam<TidyCase> {};

// Merged pairs and complete formats first, widest video first, audio-only
// entries last (largest first); a page of only split formats offers them
// unpaired when nothing fits together.
TEST_P(TidyListTest, PairsAndSortsTheChoices)
{
    const auto item = itemFromFixture(QString::fromLatin1(GetParam().fixture));
    EXPECT_EQ(tidyCodes(*item), GetParam().codes);
    // numberOfTidyFormats() must agree with the list tidyFormatList() returns.
    EXPECT_EQ(item->numberOfTidyFormats(), GetParam().codes.size());
}

INSTANTIATE_TEST_SUITE_P(
    CapturedTables, TidyListTest,
    testing::Values(
        TidyCase{"list-formats-html5.txt", {"0"}},
        TidyCase{"list-formats-dash.txt", {"0+2", "1+2", "2"}},
        // mp4 audio does not merge into mp4 video: the split formats stay.
        TidyCase{"list-formats-hls.txt", {"510", "235", "group_aud-audio_2", "70"}},
        TidyCase{"list-formats-hls-fps.txt", {"510", "900", "235", "aud-English"}},
        // Equal sizes (none printed): the later webm audio wins the webm video.
        TidyCase{"list-formats-smil.txt",
                 {"dash-0-1+dash-2", "dash-0-0+dash-1-0", "http-128", "dash-1-1+dash-2", "http-64", "dash-2",
                  "dash-1-0"}},
        // With sizes the larger m4a audio wins it.
        TidyCase{"list-formats-approx.txt",
                 {"dash-0-1+dash-2", "dash-0-0+dash-2", "http-128", "dash-1-1+dash-2", "http-64", "dash-2",
                  "dash-1-0"}},
        // "22-alt" repeats "22" over another protocol and is dropped.
        TidyCase{"list-formats-handmade.txt", {"337+139", "137+139", "22", "139", "140", "251"}}));

TEST(ASPlayListItemTest, MergedEntriesCarryTheirParts)
{
    const auto item = itemFromFixture(QStringLiteral("list-formats-handmade.txt"));
    // All seven table rows, 22-alt included, stay in the original list; only the tidy list drops
    // the repeat.
    ASSERT_EQ(item->numberOfOriFormats(), 7);
    const auto* top = qobject_cast<const ASMergeFormat*>(item->tidyFormatList().value(0));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->videoFormat()->formatCode(), "337");
    EXPECT_EQ(top->audioFormat()->formatCode(), "139");
    // 337 is webm video and 139 m4a audio, so the merge asks for the audio to be re-encoded to
    // Opus.
    EXPECT_EQ(top->postProcessingOpts(), "ffmpeg:-c:a libopus");
    // 1288490240 + 1572864 = 1290063104 bytes, and 1290063104 / 1073741824 ≈ 1.2015 shows as
    // 1.20GiB.
    EXPECT_EQ(top->bytesFromFormatSize(), 1288490240u + 1572864u);
    EXPECT_EQ(top->formatSize(), "1.20GiB");
    const auto* second = qobject_cast<const ASMergeFormat*>(item->tidyFormatList().value(1));
    ASSERT_NE(second, nullptr);
    // 137 with 139 is mp4 with m4a, which needs no options; 42068868 + 1572864 = 43641732 bytes is
    // about 41.62MiB.
    EXPECT_TRUE(second->postProcessingOpts().isNull());
    EXPECT_EQ(second->formatSize(), "41.62MiB");
}

TEST(ASPlayListItemTest, RebuildingTheTidyListKeepsOneSetOfPairs)
{
    const auto item = itemFromFixture(QStringLiteral("list-formats-dash.txt"));
    // A second build must replace the pairs of the first, not add to them.
    item->mergeAndFilterOriginalFmt();
    EXPECT_EQ(tidyCodes(*item), QStringList({"0+2", "1+2", "2"}));
}

TEST(ASPlayListItemTest, SelectionStaysWithinTheTidyList)
{
    ASPlayListItem empty;
    // With no formats the index stays -1, and setting 0 is refused because it lies outside the
    // empty list.
    EXPECT_EQ(empty.indexOfFormatSelected(), -1);
    EXPECT_EQ(empty.videoFormatSelected(), nullptr);
    empty.setIndexOfFormatSelected(0);
    EXPECT_EQ(empty.indexOfFormatSelected(), -1);

    const auto item = itemFromFixture(QStringLiteral("list-formats-dash.txt"));
    EXPECT_EQ(item->videoFormatSelected(), nullptr) << "nothing chosen yet";
    // Asking for the index while nothing is selected selects entry 0, as the next line shows.
    EXPECT_EQ(item->indexOfFormatSelected(), 0) << "asking picks the best";
    EXPECT_EQ(item->videoFormatSelected()->formatCode(), "0+2");

    item->setIndexOfFormatSelected(2);
    EXPECT_EQ(item->videoFormatSelected()->formatCode(), "2");
    // 3 is one past the last of the three entries, so it is refused and 2 stays.
    item->setIndexOfFormatSelected(3);
    EXPECT_EQ(item->indexOfFormatSelected(), 2) << "the list size is ignored";
    item->setIndexOfFormatSelected(-7);
    EXPECT_EQ(item->indexOfFormatSelected(), 2) << "other negatives are ignored";
    // -1 clears the selection; the next index query picks entry 0 again.
    item->setIndexOfFormatSelected(-1);
    EXPECT_EQ(item->videoFormatSelected(), nullptr);
    EXPECT_EQ(item->indexOfFormatSelected(), 0);
}

TEST(ASPlayListItemTest, BestAudioPrefersTheLaterOfEquals)
{
    const auto video = madeFormat(videoOnlyRow(QStringLiteral("v"), QStringLiteral("webm"), QStringLiteral("640x360")));
    const auto small = madeFormat(audioOnlyRow(QStringLiteral("a1"), QStringLiteral("m4a"), QStringLiteral("1KiB")));
    const auto big = madeFormat(audioOnlyRow(QStringLiteral("a2"), QStringLiteral("webm"), QStringLiteral("2KiB")));
    const auto bigToo = madeFormat(audioOnlyRow(QStringLiteral("a3"), QStringLiteral("weba"), QStringLiteral("2KiB")));
    const auto unfit = madeFormat(audioOnlyRow(QStringLiteral("a4"), QStringLiteral("mka"), QStringLiteral("9KiB")));
    ASSERT_TRUE(video && small && big && bigToo && unfit);

    // mka cannot go with webm video, so its 9KiB does not count; of the rest the larger a2 wins.
    EXPECT_EQ(ASPlayListItem::findBestAudioForVideo({small.get(), big.get(), unfit.get()}, video.get()), big.get());
    // a2 and a3 are both 2KiB; the one later in the list wins.
    EXPECT_EQ(ASPlayListItem::findBestAudioForVideo({big.get(), bigToo.get(), small.get()}, video.get()), bigToo.get());
    EXPECT_EQ(ASPlayListItem::findBestAudioForVideo({unfit.get()}, video.get()), nullptr);
    // An empty list gives no audio.
    EXPECT_EQ(ASPlayListItem::findBestAudioForVideo({}, video.get()), nullptr);

    EXPECT_TRUE(ASPlayListItem::formatExistInArray(big.get(), {small.get(), big.get()}));
    EXPECT_FALSE(ASPlayListItem::formatExistInArray(big.get(), {small.get(), unfit.get()}));
}

TEST(ASPlayListItemTest, KeepsWhatTheQueriesLearn)
{
    ASPlayListItem item;
    // A new item reports duration 0 and an empty file name and download path.
    EXPECT_EQ(item.duration(), 0);
    EXPECT_TRUE(item.filename().isEmpty());
    EXPECT_TRUE(item.GetDownloadPathFile().isEmpty());
    item.setFilename(QStringLiteral("My Clip"));
    item.setDuration(185);
    item.setFormatDuration(QStringLiteral("3:05"));
    item.setThumbnailCacheFile(QStringLiteral("/tmp/thumb.jpg"));
    item.SetDownloadPathFile(QStringLiteral("/tmp/My Clip.mp4"));
    EXPECT_EQ(item.filename(), "My Clip");
    EXPECT_EQ(item.duration(), 185);
    EXPECT_EQ(item.formatDuration(), "3:05");
    EXPECT_EQ(item.thumbnailCacheFile(), "/tmp/thumb.jpg");
    EXPECT_EQ(item.GetDownloadPathFile(), "/tmp/My Clip.mp4");
}

} // namespace
