/*
 * Drives the DVD loader through a recording delegate on generated discs and checks what it
 * reports: progress messages and fractions, start and completion events, the context and its kept
 * titles, the error message, and diagnostics captured from stderr. It covers a good disc, inputs
 * that are not DVDs, a missing path, a disc whose titles are all too short, a scrambled disc and
 * damaged discs. It also checks the rule that names a disc without a volume name after its path.
 */
#include <gtest/gtest.h>

#include "DvdTestSupport.h"
#include "QuenraTestDvd.h"

#include "ASDVDContextPrivate.h"
#include "ASDVDTitle.h"
#include "ASDemuxerSource.h"
#include "ASTimebase.h"
#include "ASVideoFrame.h"

TEST(ASDVDLoaderTest, TwoTitleSetsReportFiveTitlesAndKeepTheLongOnes)
{
    const std::string path = QuenraTestDvd::path(QuenraTestDvd::TwoTitleSets);
    ASSERT_FALSE(path.empty());
    RecordingDelegate delegate;
    // Stderr is captured for the whole load, so the messages that reject the short title can be
    // searched afterwards.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(delegate.load(path));
    const std::string diagnostics = testing::internal::GetCapturedStderr();

    // One progress report comes per title, the rejected title included, so there are five; after
    // title n the fraction is n/5.
    ASSERT_EQ(delegate.progress.size(), 5u);
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(delegate.progress[n - 1].message, "Loading title " + std::to_string(n) + " of 5");
        EXPECT_FLOAT_EQ(delegate.progress[n - 1].fraction, n / 5.0f);
    }
    EXPECT_EQ(delegate.events.front(), "started");
    EXPECT_EQ(delegate.events.back(), "completed");
    ASSERT_NE(delegate.context, nullptr);
    EXPECT_EQ(delegate.message, "");
    EXPECT_EQ(delegate.context->GetDVDPath(), path);

    // The 9 s title is rejected; 35 s, 15 s, 11 s and 12 s stay.
    EXPECT_NE(diagnostics.find("titleset 1 title 2 too short(low than 10s).\n"), std::string::npos) << diagnostics;
    EXPECT_NE(diagnostics.find("titleset 1 title 2 is invalid.\n"), std::string::npos);
    // The kept titles stay in disc order: titles 1 and 3 of set 1, then titles 1 and 2 of set 2.
    ASSERT_EQ(delegate.context->GetTitleDemuxingSourceCount(), 4);
    const char* names[] = {"title 1 in set 1", "title 3 in set 1", "title 1 in set 2", "title 2 in set 2"};
    const double seconds[] = {35, 15, 11, 12};
    for (int i = 0; i < 4; ++i) {
        ASDVDTitle* title = delegate.context->GetTitleAtIndex(i);
        ASSERT_NE(title, nullptr);
        EXPECT_STREQ(title->sourceName(), names[i]);
        EXPECT_NEAR(title->getFileDuration() / double(ASTimebase), seconds[i], 0.6) << names[i];
        EXPECT_NE(title->GetTitleThumbnail(), nullptr);
        // The source's duration must equal its title's exactly; the cast is there because the
        // source reports it unsigned.
        EXPECT_EQ(delegate.context->GetTitleDemuxingSource(i)->getFileDuration(),
                  static_cast<uint64_t>(title->getFileDuration()));
    }
    // Indexes outside 0 to count-1 give null rather than a title or a source.
    EXPECT_EQ(delegate.context->GetTitleDemuxingSource(-1), nullptr);
    EXPECT_EQ(delegate.context->GetTitleDemuxingSource(4), nullptr);
    EXPECT_EQ(delegate.context->GetTitleAtIndex(4), nullptr);
}

namespace {

// One input that is not a DVD: the name shown in the test list and the disc to load.
struct NotADvdCase {
    const char* name;
    QuenraTestDvd::Disc disc;
};

// Keeps the case's name, not its bytes, in the test list.
void PrintTo(const NotADvdCase& c, std::ostream* out) { *out << c.name; }

class NotADvdTest : public testing::TestWithParam<NotADvdCase> {};

}  // namespace

// Nothing there is a DVD: start, then completion without a context and with
// the path in the message; no progress.
TEST_P(NotADvdTest, CompletesWithoutContext)
{
    const std::string path = QuenraTestDvd::path(GetParam().disc);
    ASSERT_FALSE(path.empty());
    RecordingDelegate delegate;
    ASSERT_TRUE(delegate.load(path, 60));
    // Exactly two events, with no progress between them.
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"started", "completed"}));
    EXPECT_EQ(delegate.context, nullptr);
    EXPECT_EQ(delegate.message, "Failed to find any title in dvd " + path);
}

// The last argument names each instance after its case, so a failure shows as, for example,
// BadInputs/NotADvdTest.CompletesWithoutContext/RandomIso.
INSTANTIATE_TEST_SUITE_P(BadInputs, NotADvdTest,
                         testing::Values(NotADvdCase{"RandomIso", QuenraTestDvd::RandomIso},
                                         NotADvdCase{"EmptyVideoTs", QuenraTestDvd::EmptyVideoTs},
                                         NotADvdCase{"RandomIfo", QuenraTestDvd::RandomIfo},
                                         NotADvdCase{"OversizedTitleSetTable",
                                                     QuenraTestDvd::OversizedTitleSetTable}),
                         [](const testing::TestParamInfo<NotADvdCase>& info) { return std::string(info.param.name); });

// A disc without a volume name is named after its folder or image, which
// then names its titles' outputs.
TEST(ASDVDLoaderTest, DiscWithoutAVolumeNameIsNamedAfterItsFolderOrImage)
{
    // Each path with the name it must give. A trailing slash and a VIDEO_TS folder in either case
    // are stripped, and .iso in either case is dropped. Other extensions are kept, and a root or
    // empty path gives unknown.
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/discs/Holiday", "Holiday"},
        {"/discs/Holiday/", "Holiday"},
        {"/discs/Holiday/VIDEO_TS", "Holiday"},
        {"/discs/Holiday/video_ts/", "Holiday"},
        {"/discs/Holiday.iso", "Holiday"},
        {"Holiday.ISO", "Holiday"},
        {"/discs/Holiday.img", "Holiday.img"},
        {"/", "unknown"},
        {"", "unknown"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ASDVDContextPrivate::VolumeNameFromPath(c.path), c.name) << c.path;
}

TEST(ASDVDLoaderTest, MissingPathIsNoDvd)
{
    RecordingDelegate delegate;
    ASSERT_TRUE(delegate.load("/nonexistent/quenra/disc"));
    EXPECT_EQ(delegate.context, nullptr);
    EXPECT_EQ(delegate.message, "Failed to find any title in dvd /nonexistent/quenra/disc");
    // No progress is reported, since no title was ever found.
    EXPECT_TRUE(delegate.progress.empty());
}

TEST(ASDVDLoaderTest, AllTitlesTooShortGiveAnEmptyContext)
{
    RecordingDelegate delegate;
    ASSERT_TRUE(delegate.load(QuenraTestDvd::path(QuenraTestDvd::AllShort)));
    ASSERT_NE(delegate.context, nullptr);
    EXPECT_EQ(delegate.context->GetTitleDemuxingSourceCount(), 0);
    EXPECT_EQ(delegate.message, "");
    // The disc's two titles are each reported in progress before both are rejected, yet the load
    // succeeds with an empty context and no message.
    EXPECT_EQ(delegate.progress.size(), 2u);
}

TEST(ASDVDLoaderTest, ScrambledPacksAreReportedNotDecoded)
{
    RecordingDelegate delegate;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(delegate.load(QuenraTestDvd::path(QuenraTestDvd::Encrypted)));
    const std::string diagnostics = testing::internal::GetCapturedStderr();
    ASSERT_NE(delegate.context, nullptr);
    EXPECT_EQ(delegate.context->GetTitleDemuxingSourceCount(), 0);
    // The same message reaches the delegate and stderr; the context exists but keeps no title.
    EXPECT_EQ(delegate.message, "this DVD is encrypted and cannot be read without libdvdcss");
    EXPECT_NE(diagnostics.find("this DVD is encrypted and cannot be read without libdvdcss"), std::string::npos);
}

// Damaged discs end cleanly: the load completes, and whatever titles it
// keeps can be read to their end.
TEST(ASDVDLoaderTest, DamagedDiscsLoadAndReadToTheirEnd)
{
    // Each damaged disc must finish loading. A disc that yields no context is skipped; otherwise
    // every kept title is read to its end.
    for (QuenraTestDvd::Disc disc : {QuenraTestDvd::TruncatedIso, QuenraTestDvd::EmptyVob}) {
        const std::string path = QuenraTestDvd::path(disc);
        ASSERT_FALSE(path.empty());
        RecordingDelegate delegate;
        ASSERT_TRUE(delegate.load(path, 60)) << path;
        if (!delegate.context)
            continue;
        for (int i = 0; i < delegate.context->GetTitleDemuxingSourceCount(); ++i) {
            ASDemuxerSource* source = delegate.context->GetTitleDemuxingSource(i);
            int pictures = 0;
            // Each frame nextVideo returns is released by hand. The cap of 100000 fails the test
            // instead of looping forever if reading never ends.
            while (ASVideoFrame* frame = source->nextVideo()) {
                frame->release();
                ASSERT_LT(++pictures, 100000);
            }
        }
    }
    // The empty VOB disc is loaded once more to pin down its result: a context with no titles.
    RecordingDelegate empty;
    ASSERT_TRUE(empty.load(QuenraTestDvd::path(QuenraTestDvd::EmptyVob)));
    ASSERT_NE(empty.context, nullptr);
    EXPECT_EQ(empty.context->GetTitleDemuxingSourceCount(), 0);
}
