// Discs damaged the ways a hostile tester damages them: each loads or is
// refused cleanly, and a title is read no further than its own timeline
// says, whatever its packets' stamps claim.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "DvdTestSupport.h"
#include "QuenraTestDvd.h"
#include "QuenraTestRef.h"

#include "ASAudioFrame.h"
#include "ASDVDTitle.h"
#include "ASDemuxerSource.h"
#include "ASTimebase.h"
#include "ASVideoFrame.h"

namespace {

using quenratest::Ref;

double seconds(int64_t ticks) { return ticks / double(ASTimebase); }

struct Reading {
    int pictures = 0;
    int64_t lastPicture = -1;
    bool rising = true;
    int64_t soundEnd = 0;
};

// Every picture of the source, then (from the start again) its sound.
Reading readToTheEnd(ASDemuxerSource* source)
{
    Reading reading;
    EXPECT_TRUE(source->seekTo(0));
    while (Ref<ASVideoFrame> frame{source->nextVideo()}) {
        reading.rising = reading.rising && frame->getFramePts() > reading.lastPicture;
        reading.lastPicture = frame->getFramePts();
        if (++reading.pictures > 100000)
            break;
    }
    EXPECT_TRUE(source->seekTo(0));
    while (Ref<ASAudioFrame> frame{source->nextAudio()})
        reading.soundEnd = std::max(reading.soundEnd, frame->getFramePts() + frame->frameDuration());
    return reading;
}

struct DamageCase {
    const char* name;
    QuenraTestDvd::Disc disc;
    // Where the readable part of the 11 s title ends, in seconds.
    double readableFrom;
    double readableTo;
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class DamagedTitleTest : public testing::TestWithParam<DamageCase> {};

}  // namespace

// The disc loads with its 11 s title; pictures and sound come on one rising
// time line up to where the title can be read, and not a second further.
TEST_P(DamagedTitleTest, TitleIsReadWithinItsOwnTimeline)
{
    const DamageCase& c = GetParam();
    Ref<ASDVDContext> context{loadContext(QuenraTestDvd::path(c.disc))};
    ASSERT_TRUE(context);
    ASSERT_EQ(context->GetTitleDemuxingSourceCount(), 1);
    ASDemuxerSource* source = context->GetTitleDemuxingSource(0);
    EXPECT_NEAR(seconds(source->getFileDuration()), 11.0, 0.1);

    const Reading reading = readToTheEnd(source);
    EXPECT_TRUE(reading.rising);
    EXPECT_GE(seconds(reading.lastPicture), c.readableFrom - 0.1);
    EXPECT_LE(seconds(reading.lastPicture), c.readableTo);
    EXPECT_NEAR(reading.pictures, seconds(reading.lastPicture) * 30000 / 1001, 3.0);
    EXPECT_NEAR(seconds(reading.soundEnd), seconds(reading.lastPicture), 0.7);
    // More than its first seconds could be read: not a failure.
    EXPECT_EQ(source->readFailure(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Discs, DamagedTitleTest,
    testing::Values(DamageCase{"CutManagerIfo", QuenraTestDvd::CutManagerIfo, 10.9, 11.0},
                    DamageCase{"CutManagerIfoAndBackup", QuenraTestDvd::CutManagerIfoAndBackup, 10.9, 11.0},
                    DamageCase{"OversizedManagerTable", QuenraTestDvd::OversizedManagerTable, 10.9, 11.0},
                    DamageCase{"RandomStamps", QuenraTestDvd::RandomStamps, 10.9, 11.0},
                    DamageCase{"RandomAudioStamps", QuenraTestDvd::RandomAudioStamps, 10.9, 11.0},
                    DamageCase{"BrokenAnglePointers", QuenraTestDvd::BrokenAnglePointers, 10.9, 11.0},
                    DamageCase{"HalfIso", QuenraTestDvd::HalfIso, 5.5, 8.0},
                    DamageCase{"ZeroedVobTail", QuenraTestDvd::ZeroedVobTail, 5.5, 8.0}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// A FIFO where libdvdread would open a file would keep the load waiting for
// a writer: it is refused, with what it is, before anything is opened.
TEST(ASDVDDamageTest, FifosAreRefusedBeforeAnyOpen)
{
    QTemporaryDir scratch;
    const std::string fifo = scratch.filePath("disc.iso").toStdString();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {QuenraTestDvd::path(QuenraTestDvd::FifoVob), "VIDEO_TS/VTS_01_1.VOB is a FIFO, not a regular file"},
        {QuenraTestDvd::path(QuenraTestDvd::FifoIfo), "VIDEO_TS/VTS_01_0.IFO is a FIFO, not a regular file"},
        {fifo, "it is a FIFO, not a DVD folder, image or disc device"},
        {"/dev/null", "it is a character device, not a DVD folder, image or disc device"},
    };
    for (const Case& c : cases) {
        RecordingDelegate delegate;
        ASSERT_TRUE(delegate.load(c.path, 60)) << c.path;
        EXPECT_EQ(delegate.context, nullptr);
        EXPECT_EQ(delegate.message, "Failed to find any title in dvd " + c.path + ": " + c.reason);
        EXPECT_TRUE(delegate.progress.empty());
    }
}

// Title 1 of CutAfterFirstCell reads for its first cell (12 s) only. From
// the start that is a rip worth keeping; from 10 s on, nothing after the
// first seconds could be read, which the title says in words.
TEST(ASDVDDamageTest, TitleSaysWhenLittleMoreThanItsStartWasReadable)
{
    Ref<ASDVDContext> context{loadContext(QuenraTestDvd::path(QuenraTestDvd::CutAfterFirstCell))};
    ASSERT_TRUE(context);
    ASSERT_GE(context->GetTitleDemuxingSourceCount(), 1);
    ASDemuxerSource* source = context->GetTitleDemuxingSource(0);
    ASSERT_STREQ(context->GetTitleAtIndex(0)->sourceName(), "title 1 in set 1");
    EXPECT_NEAR(seconds(source->getFileDuration()), 35.0, 0.5);

    const Reading whole = readToTheEnd(source);
    EXPECT_NEAR(seconds(whole.lastPicture), 12.0, 0.2);
    EXPECT_EQ(source->readFailure(), "");

    ASSERT_TRUE(source->seekTo(10 * ASTimebase));
    int64_t last = 0;
    while (Ref<ASVideoFrame> frame{source->nextVideo()})
        last = frame->getFramePts();
    EXPECT_NEAR(seconds(last), 12.0, 0.2);
    EXPECT_EQ(source->readFailure(),
              "the disc could not be read beyond 12.0 s of this title (damaged or missing sectors)");

    // A new start forgets the damage met before it.
    ASSERT_TRUE(source->seekTo(0));
    EXPECT_EQ(source->readFailure(), "");
}
