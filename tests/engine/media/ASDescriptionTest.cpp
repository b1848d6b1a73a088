/*
 * A GoogleTest suite for the video and audio description classes, pinning their behaviour through
 * the public API. Option lists are built by fillLists, checked for adding, de-duplication, moving,
 * removal and copying, and summarised as letter strings by videoLists and audioLists. Other tests
 * cover how getters fall back from stored values to the selected option, the display width,
 * equality, and channel layouts derived through FFmpeg. Further tests cover construction from
 * FFmpeg frames and codec contexts. Storage tests write a description through StorageTestFile and
 * then read the same file back, so each read callback sees only what its write callback stored.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "ASAudioDescription.h"
#include "ASStorage.h"
#include "ASVideoDescription.h"
#include "QuenraTestRef.h"
#include "StorageTestFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

namespace {

using quenratest::Ref;
using quenratest::StorageTestFile;

// Folder handed to every StorageTestFile below; each storage test writes and reads its own file
// there.
constexpr char kStorageFolder[] = "test-tmp/media";

// Deleter for unique_ptr; av_frame_free takes a pointer to the pointer, so it is given the address
// of the parameter copy.
struct AVFrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
// Deleter for unique_ptr; avcodec_free_context likewise needs the address of a pointer.
struct AVCodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};

// Options whose values are all zero play the Auto role: the AutoOptionsGiveZero test expects a
// selected Auto option to make the getters return 0.
const ASResolutionDescription kAutoSize(0, 0, "Auto");
const ASResolutionDescription k720p(1280, 720, "1280x720(16:9 720p)");
const ASFrameRateDescription kAutoRate(0, 0, "Auto");
const ASFrameRateDescription kNtsc(1001, 30000, "29.97 FPS");
const ASBitRateDescription kAutoBitRate(0, "Auto");
const ASBitRateDescription k128k(128000, "128 kbps");
const ASSampleRateDescription kAutoSampleRate(0, "Auto");
const ASSampleRateDescription k44k(44100, "44.1 khz");
const ASChannelDescription kStereo(AV_CH_LAYOUT_STEREO, "STEREO");

// Asks FFmpeg for its default layout for a channel count and returns the bit mask, so expectations
// follow the linked FFmpeg rather than a fixed number.
int64_t ffmpegDefaultMask(int channels)
{
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    // A default layout that is not in native order has no mask, so 0 is returned; the six-channel
    // test asserts this did not happen.
    const int64_t mask = layout.order == AV_CHANNEL_ORDER_NATIVE ? int64_t(layout.u.mask) : 0;
    av_channel_layout_uninit(&layout);
    return mask;
}

// Returns FFmpeg's printable name for a mask, used to check channelName against the library's own
// wording.
std::string ffmpegLayoutName(int64_t mask)
{
    AVChannelLayout layout;
    av_channel_layout_from_mask(&layout, uint64_t(mask));
    // Zero-filled so the result is an empty string if describe writes nothing; 128 bytes is the
    // limit passed to describe.
    char name[128] = {};
    av_channel_layout_describe(&layout, name, sizeof(name));
    av_channel_layout_uninit(&layout);
    return name;
}

// First letters of the option texts of every list, for table comparisons.
template <class Get>
std::string letters(int count, Get get)
{
    // Each option adds one character, so "ABC" means three options in that order and a removal or
    // move shows as a shorter or reordered string.
    std::string out;
    for (int i = 0; i < count; ++i)
        out += get(i)->description()[0];
    return out;
}

// Summary of the three video lists as "R:… F:… B:…": resolutions, frame rates, bit rates.
std::string videoLists(const ASVideoDescription& d)
{
    return "R:" + letters(d.getResolutionMaxNum(), [&](int i) { return d.getResolutionWith(i); })
        + " F:" + letters(d.getFramerateListMaxNum(), [&](int i) { return d.getFramerateListWith(i); })
        + " B:" + letters(d.getBitrateListMaxNum(), [&](int i) { return d.getBitrateListWith(i); });
}

// Summary of the three audio lists as "S:… C:… B:…": sample rates, channel layouts, bit rates.
std::string audioLists(const ASAudioDescription& d)
{
    return "S:" + letters(d.getSamplerateListMaxNum(), [&](int i) { return d.getSamplerateListWith(i); })
        + " C:" + letters(d.getChannelLayoutListMaxNum(), [&](int i) { return d.getChannelLayoutListWith(i); })
        + " B:" + letters(d.getBitrateListMaxNum(), [&](int i) { return d.getBitrateListWith(i); });
}

// A video and an audio description whose every list holds A, B, C.
void fillLists(ASVideoDescription& video, ASAudioDescription& audio)
{
    // Every value differs per index, so none of the adds is a duplicate: sizes 100x100, 200x100
    // and 300x100; rates 1/25, 1/50 and 1/75; bit rates 1000 to 3000; sample rates 8000 to 24000;
    // layouts 1, 2 and 4.
    const char* names[] = { "A", "B", "C" };
    for (int i = 0; i < 3; ++i) {
        // Resolutions are passed by value while the other lists take a pointer to a local; the
        // AddingCopiesTheEntry test expects the list to keep its own copy, so the locals may go
        // out of scope.
        video.addResolution(ASResolutionDescription(100 * (i + 1), 100, names[i]));
        const ASFrameRateDescription rate(1, 25 * (i + 1), names[i]);
        video.addFramerateList(&rate);
        const ASBitRateDescription bitRate(1000 * (i + 1), names[i]);
        video.addBitrateList(&bitRate);
        audio.addBitrateList(&bitRate);
        const ASSampleRateDescription sampleRate(8000 * (i + 1), names[i]);
        audio.addSamplerateList(&sampleRate);
        // Masks 1 << 0, 1 << 1 and 1 << 2, giving 1, 2 and 4.
        const ASChannelDescription layout(int64_t(1) << i, names[i]);
        audio.addChannelLayoutList(&layout);
    }
}

// One parameterised case: a name used for the test id, a change applied to freshly filled lists,
// and the expected summaries afterwards.
struct ListCase {
    const char* name;
    std::function<void(ASVideoDescription&, ASAudioDescription&)> change;
    const char* video;
    const char* audio;
};

// Lets GoogleTest print a failing case by its name instead of by its raw bytes.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class OptionListTest : public ::testing::TestWithParam<ListCase> {};

// Both lists are asserted to be "ABC" before the change, so a failure afterwards is due to the
// change alone.
TEST_P(OptionListTest, MaintainsTheLists)
{
    const ListCase& c = GetParam();
    Ref<ASVideoDescription> video(new ASVideoDescription());
    Ref<ASAudioDescription> audio(new ASAudioDescription());
    fillLists(*video, *audio);
    ASSERT_EQ(videoLists(*video), "R:ABC F:ABC B:ABC");
    ASSERT_EQ(audioLists(*audio), "S:ABC C:ABC B:ABC");
    c.change(*video, *audio);
    EXPECT_EQ(videoLists(*video), c.video);
    EXPECT_EQ(audioLists(*audio), c.audio);
}

using V = ASVideoDescription;
using A = ASAudioDescription;

// Resolution moves take out the entry and put it back before the target index of the original
// list: moving 0 to 2 on ABC gives BAC, and moving 0 to 3 gives BCA. Every other list swaps the
// two entries (0 and 2 gives CBA) and ignores an index outside 0..count-1. Removal by an index off
// the list changes nothing.
INSTANTIATE_TEST_SUITE_P(Operations, OptionListTest,
    ::testing::Values(
        ListCase { "moveResolutionForward", [](V& v, A&) { v.moveResolution(0, 2); }, "R:BAC F:ABC B:ABC", "S:ABC C:ABC B:ABC" },
        ListCase { "moveResolutionBackward", [](V& v, A&) { v.moveResolution(2, 0); }, "R:CAB F:ABC B:ABC", "S:ABC C:ABC B:ABC" },
        ListCase { "moveResolutionOntoItself", [](V& v, A&) { v.moveResolution(1, 1); }, "R:ABC F:ABC B:ABC", "S:ABC C:ABC B:ABC" },
        ListCase { "moveResolutionToEnd", [](V& v, A&) { v.moveResolution(0, 3); }, "R:BCA F:ABC B:ABC", "S:ABC C:ABC B:ABC" },
        ListCase { "moveResolutionOffList", [](V& v, A&) { v.moveResolution(3, 0); v.moveResolution(0, 4); v.moveResolution(-1, 1); }, "R:ABC F:ABC B:ABC", "S:ABC C:ABC B:ABC" },
        ListCase { "moveFramerateSwaps", [](V& v, A&) { v.moveFramerate(0, 2); }, "R:ABC F:CBA B:ABC", "S:ABC C:ABC B:ABC" },
        ListCase { "moveFramerateOffList", [](V& v, A&) { v.moveFramerate(0, 3); v.moveFramerate(-1, 0); }, "R:ABC F:ABC B:ABC", "S:ABC C:ABC B:ABC" },
        ListCase { "moveBitrateSwaps", [](V& v, A& a) { v.moveBitrate(0, 1); a.moveBitrate(2, 1); }, "R:ABC F:ABC B:BAC", "S:ABC C:ABC B:ACB" },
        ListCase { "moveSamplerateSwaps", [](V&, A& a) { a.moveSamplerate(0, 2); }, "R:ABC F:ABC B:ABC", "S:CBA C:ABC B:ABC" },
        ListCase { "moveChannelLayoutSwaps", [](V&, A& a) { a.moveChannelLayout(2, 0); }, "R:ABC F:ABC B:ABC", "S:ABC C:CBA B:ABC" },
        ListCase { "removeByIndex", [](V& v, A& a) { v.removeResolutionWith(1); v.removeFramerateListWith(0); v.removeBitrateListWith(2); a.removeSamplerateListWith(2); a.removeChannelLayoutListWith(0); a.removeBitrateListWith(1); }, "R:AC F:BC B:AB", "S:AB C:BC B:AC" },
        ListCase { "removePastTheEnd", [](V& v, A& a) { v.removeResolutionWith(3); v.removeFramerateListWith(-1); v.removeBitrateListWith(7); a.removeSamplerateListWith(3); a.removeChannelLayoutListWith(-2); a.removeBitrateListWith(3); }, "R:ABC F:ABC B:ABC", "S:ABC C:ABC B:ABC" },
        ListCase { "duplicatesAreNotAdded",
            [](V& v, A& a) {
                // Duplicates are matched by description for resolutions ("A" despite 1x1), and by
                // value for the rest: 1/50, 3000, 16000 and 4 all repeat entry B or C.
                v.addResolution(ASResolutionDescription(1, 1, "A"));
                const ASFrameRateDescription rate(1, 50, "Z");
                v.addFramerateList(&rate);
                const ASBitRateDescription bitRate(3000, "Z");
                v.addBitrateList(&bitRate);
                a.addBitrateList(&bitRate);
                const ASSampleRateDescription sampleRate(16000, "Z");
                a.addSamplerateList(&sampleRate);
                const ASChannelDescription layout(4, "Z");
                a.addChannelLayoutList(&layout);
            },
            "R:ABC F:ABC B:ABC", "S:ABC C:ABC B:ABC" },
        ListCase { "newValuesAreAppended",
            [](V& v, A& a) {
                // 100x100 is A's size but the text "D" is new, so a resolution is appended; 2/25
                // differs from 1/25 in its numerator and is appended too.
                v.addResolution(ASResolutionDescription(100, 100, "D"));
                const ASFrameRateDescription rate(2, 25, "D");
                v.addFramerateList(&rate);
                const ASBitRateDescription bitRate(4000, "D");
                v.addBitrateList(&bitRate);
                const ASSampleRateDescription sampleRate(48000, "D");
                a.addSamplerateList(&sampleRate);
                const ASChannelDescription layout(8, "D");
                a.addChannelLayoutList(&layout);
                // A null bit rate pointer adds nothing, which is why the audio bit rates stay
                // "ABC".
                a.addBitrateList(nullptr);
            },
            "R:ABCD F:ABCD B:ABCD", "S:ABCD C:ABCD B:ABC" }),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// Worked case: "1280x720(16:9 HD)" shares its first ten characters "1280x720(1" with the 720p text
// and is dropped, while "1280x720(4:3)" differs at the tenth character and is kept.
TEST(OptionList, ResolutionsAreTheSameByTheirFirstTenCharacters)
{
    Ref<ASVideoDescription> video(new ASVideoDescription());
    video->addResolution(k720p);
    video->addResolution(k720p);
    video->addResolution(ASResolutionDescription(1280, 720, "1280x720(16:9 HD)"));
    video->addResolution(ASResolutionDescription(1280, 720, "1280x720(4:3)"));
    ASSERT_EQ(video->getResolutionMaxNum(), 2);
    EXPECT_STREQ(video->getResolutionWith(0)->description(), "1280x720(16:9 720p)");
    EXPECT_STREQ(video->getResolutionWith(1)->description(), "1280x720(4:3)");
}

TEST(OptionList, AddingCopiesTheEntry)
{
    Ref<ASVideoDescription> video(new ASVideoDescription());
    Ref<ASFrameRateDescription> mine(new ASFrameRateDescription(1, 25, "25 FPS"));
    video->addFramerateList(mine.get());
    // The count stays 1 because the list did not retain the caller's object.
    EXPECT_EQ(mine->retainCount(), 1);
    ASSERT_EQ(video->getFramerateListMaxNum(), 1);
    EXPECT_NE(video->getFramerateListWith(0), mine.get());
    // Renaming the caller's object after adding leaves the stored copy's text unchanged.
    mine->setDescription("mine");
    EXPECT_STREQ(video->getFramerateListWith(0)->description(), "25 FPS");
}

// Every list getter is expected to return null below 0 and from the count upward.
TEST(OptionList, IndicesOffTheListGiveNull)
{
    Ref<ASVideoDescription> video(new ASVideoDescription());
    Ref<ASAudioDescription> audio(new ASAudioDescription());
    fillLists(*video, *audio);
    for (int index : { -1, 3, 100 }) {
        EXPECT_EQ(video->getResolutionWith(index), nullptr);
        EXPECT_EQ(video->getFramerateListWith(index), nullptr);
        EXPECT_EQ(video->getBitrateListWith(index), nullptr);
        EXPECT_EQ(audio->getSamplerateListWith(index), nullptr);
        EXPECT_EQ(audio->getChannelLayoutListWith(index), nullptr);
    }
}

// Removing does not move the selection; a selection left off the list falls
// back as if there were no options.
TEST(OptionList, RemovingKeepsTheSelectIndex)
{
    Ref<ASVideoDescription> video(new ASVideoDescription());
    Ref<ASAudioDescription> audio(new ASAudioDescription());
    fillLists(*video, *audio);
    // With the third option selected, removing the first leaves two options, so index 2 now points
    // past the end.
    video->setResolutionSelectIdx(2);
    video->setBitRateSelectIdx(2);
    video->removeResolutionWith(0);
    video->removeBitrateListWith(0);
    // The select index is not adjusted by removal; with it off the list the size reverts to the
    // 320x160 default and the bit rate to 0.
    EXPECT_EQ(video->resolutionSelectIdx(), 2);
    EXPECT_EQ(video->getWidth(), 320);
    EXPECT_EQ(video->getHeight(), 160);
    EXPECT_EQ(video->bitRate(), 0);
}

// With no options, the size is the 320x160 default; once a resolution exists it supplies the size.
TEST(VideoFallBack, SizeComesFromTheSelectedResolution)
{
    Ref<ASVideoDescription> video(new ASVideoDescription());
    EXPECT_EQ(video->getWidth(), 320);
    EXPECT_EQ(video->getHeight(), 160);
    video->addResolution(k720p);
    EXPECT_EQ(video->getWidth(), 1280);
    EXPECT_EQ(video->getHeight(), 720);
    // A stored width wins over the option's width, but only for the width: the height still comes
    // from 720p.
    video->setWidth(640);
    EXPECT_EQ(video->getWidth(), 640);
    EXPECT_EQ(video->getHeight(), 720);
    // Storing 320, the default width, makes the getter fall back to the option's 1280 again, while
    // the stored height 480 wins.
    video->setWidth(320);
    video->setHeight(480);
    EXPECT_EQ(video->getWidth(), 1280);
    EXPECT_EQ(video->getHeight(), 480);
}

// The first added option is selected by default, so the Auto entries make all five getters return
// 0.
TEST(VideoFallBack, AutoOptionsGiveZero)
{
    Ref<ASVideoDescription> video(new ASVideoDescription());
    video->addResolution(kAutoSize);
    video->addResolution(k720p);
    video->addFramerateList(&kAutoRate);
    video->addFramerateList(&kNtsc);
    video->addBitrateList(&kAutoBitRate);
    video->addBitrateList(&k128k);
    EXPECT_EQ(video->getWidth(), 0);
    EXPECT_EQ(video->getHeight(), 0);
    EXPECT_EQ(video->timeBaseNum(), 0);
    EXPECT_EQ(video->timeBaseDen(), 0);
    EXPECT_EQ(video->bitRate(), 0);

    // Selecting the second option of each list switches the getters to 1280, 1001/30000 and
    // 128000.
    video->setResolutionSelectIdx(1);
    video->setFramerateSelectIdx(1);
    video->setBitRateSelectIdx(1);
    EXPECT_EQ(video->getWidth(), 1280);
    EXPECT_EQ(video->timeBaseNum(), 1001);
    EXPECT_EQ(video->timeBaseDen(), 30000);
    EXPECT_EQ(video->bitRate(), 128000);
}

// A nonzero stored time base or bit rate is returned in place of the selected option.
TEST(VideoFallBack, StoredValuesWin)
{
    Ref<ASVideoDescription> video(new ASVideoDescription());
    video->addFramerateList(&kNtsc);
    video->addBitrateList(&k128k);
    video->setTimeBaseNum(1);
    video->setTimeBaseDen(25);
    video->setBitRate(5000000);
    EXPECT_EQ(video->timeBaseNum(), 1);
    EXPECT_EQ(video->timeBaseDen(), 25);
    EXPECT_EQ(video->bitRate(), 5000000);
    // The base accessors see only the stored values.
    video->setTimeBaseNum(0);
    // Setting the stored numerator back to 0 makes the video getter fall back to the option's
    // 1001.
    EXPECT_EQ(video->timeBaseNum(), 1001);
    // Called through the base type, the accessor returns the stored 0; the fallback is reached
    // only through the video type.
    EXPECT_EQ(static_cast<const ASFrameDescription&>(*video).timeBaseNum(), 0);
}

// Sample rate is 0 with no options and with Auto selected; selecting 44.1 kHz gives 44100, and a
// stored 22050 then wins over it.
TEST(AudioFallBack, SampleRateComesFromTheSelectedOption)
{
    Ref<ASAudioDescription> audio(new ASAudioDescription());
    EXPECT_EQ(audio->sampleRate(), 0);
    audio->addSamplerateList(&kAutoSampleRate);
    audio->addSamplerateList(&k44k);
    EXPECT_EQ(audio->sampleRate(), 0);
    audio->setSamplerateListSelectIndex(1);
    EXPECT_EQ(audio->samplerateSelectIdx(), 1);
    EXPECT_EQ(audio->sampleRate(), 44100);
    audio->setSampleRate(22050);
    EXPECT_EQ(audio->sampleRate(), 22050);
}

// Uses fillLists' sample rates 8000, 16000 and 24000, so the selected index 1 gives 16000.
TEST(AudioFallBack, SelectingOffTheListChangesNothing)
{
    Ref<ASAudioDescription> audio(new ASAudioDescription());
    Ref<ASVideoDescription> video(new ASVideoDescription());
    fillLists(*video, *audio);
    audio->setSamplerateListSelectIndex(1);
    audio->setChannel(2);
    // Indices 5, 3 and -1 are all off the three-entry lists; each select call is expected to be
    // ignored.
    for (int index : { 5, 3, -1 }) {
        audio->setSamplerateListSelectIndex(index);
        audio->setChannelLayoutListSelectIndex(index);
    }
    EXPECT_EQ(audio->samplerateSelectIdx(), 1);
    EXPECT_EQ(audio->sampleRate(), 16000);
    EXPECT_EQ(audio->channelSelectIdx(), 0);
    // With no layout selected explicitly, the layout stored by setChannel(2) is reported as
    // stereo.
    EXPECT_EQ(audio->channelLayout(), int64_t(AV_CH_LAYOUT_STEREO));

    // Selecting the third layout makes channelLayout report its mask 4, while the channel count
    // stays the stored 2.
    audio->setChannelLayoutListSelectIndex(2);
    EXPECT_EQ(audio->channelSelectIdx(), 2);
    EXPECT_EQ(audio->channelLayout(), 4);
    EXPECT_EQ(audio->channel(), 2);
}

// Stored width, aspect numerator and denominator, and the display width expected from them.
struct DisplayCase {
    int width, num, den, expected;
};

void PrintTo(const DisplayCase& c, std::ostream* os)
{
    *os << "width " << c.width << " at " << c.num << ":" << c.den << ", shown " << c.expected;
}

class DisplayWidthTest : public ::testing::TestWithParam<DisplayCase> {};

// The height is set to 576 and expected back unchanged: only the width is stretched by the aspect
// ratio.
TEST_P(DisplayWidthTest, StretchesTheStoredWidth)
{
    const DisplayCase& c = GetParam();
    Ref<ASVideoDescription> video(new ASVideoDescription());
    video->addResolution(k720p);
    video->setWidth(c.width);
    video->setHeight(576);
    video->setSampleAspectRatioNum(c.num);
    video->setSampleAspectRatioDen(c.den);
    EXPECT_EQ(video->displayWidth(), c.expected);
    EXPECT_EQ(video->displayHeight(), 576);
}

// Worked values, rounded down: 1280*4/3 = 1706.67 gives 1706; 720*16/11 = 1047.27 gives 1047;
// 320*4/3 gives 426. A zero numerator or denominator leaves the width unchanged. In the last case
// 1000000*3000 does not fit in a 32-bit int, yet 3000000 is expected.
INSTANTIATE_TEST_SUITE_P(Ratios, DisplayWidthTest,
    ::testing::Values(DisplayCase { 1280, 4, 3, 1706 }, DisplayCase { 1280, 1, 1, 1280 },
        DisplayCase { 1280, 0, 1, 1280 }, DisplayCase { 1280, 3, 0, 1280 }, DisplayCase { 720, 16, 11, 1047 },
        DisplayCase { 720, 8, 9, 640 }, DisplayCase { 320, 4, 3, 426 },
        DisplayCase { 1000000, 3000, 1000, 3000000 }),
    [](const ::testing::TestParamInfo<DisplayCase>& info) {
        const DisplayCase& c = info.param;
        return "w" + std::to_string(c.width) + "_sar" + std::to_string(c.num) + "_" + std::to_string(c.den);
    });

// A change applied to a copy, and whether the copy must still compare equal to the original.
struct VideoEqualCase {
    const char* name;
    std::function<void(ASVideoDescription&)> change;
    bool equal;
};

void PrintTo(const VideoEqualCase& c, std::ostream* os) { *os << c.name; }

class VideoEqualityTest : public ::testing::TestWithParam<VideoEqualCase> {};

TEST_P(VideoEqualityTest, ComparesSizeFormatAndAspect)
{
    const VideoEqualCase& c = GetParam();
    Ref<ASVideoDescription> a(new ASVideoDescription());
    a->setWidth(640);
    a->setHeight(480);
    // The copy starts equal, so each case tests the one field it changes.
    Ref<ASVideoDescription> b(new ASVideoDescription(*a));
    c.change(*b);
    EXPECT_EQ(*a == *b, c.equal);
    EXPECT_EQ(*a != *b, !c.equal);
}

// Width, height, pixel format and the aspect ratio count. An aspect of 1:1, or one with a zero
// term, compares equal to the default. Codec, bit rate, time base and option lists are ignored.
INSTANTIATE_TEST_SUITE_P(Fields, VideoEqualityTest,
    ::testing::Values(
        VideoEqualCase { "same", [](V&) {}, true },
        VideoEqualCase { "width", [](V& v) { v.setWidth(641); }, false },
        VideoEqualCase { "height", [](V& v) { v.setHeight(481); }, false },
        VideoEqualCase { "format", [](V& v) { v.setFormat(AV_PIX_FMT_NV12); }, false },
        VideoEqualCase { "squareAspect", [](V& v) { v.setSampleAspectRatioNum(1); v.setSampleAspectRatioDen(1); }, true },
        VideoEqualCase { "zeroNumerator", [](V& v) { v.setSampleAspectRatioNum(0); v.setSampleAspectRatioDen(7); }, true },
        VideoEqualCase { "zeroDenominator", [](V& v) { v.setSampleAspectRatioNum(7); v.setSampleAspectRatioDen(0); }, true },
        VideoEqualCase { "wideAspect", [](V& v) { v.setSampleAspectRatioNum(4); v.setSampleAspectRatioDen(3); }, false },
        VideoEqualCase { "codecIgnored", [](V& v) { v.setCodecID(ASCodecIDVP9); v.setBitRate(1); v.setTimeBaseDen(9); }, true },
        VideoEqualCase { "optionsIgnored", [](V& v) { v.addResolution(k720p); }, true }),
    [](const ::testing::TestParamInfo<VideoEqualCase>& info) { return std::string(info.param.name); });

// Aspect ratios are compared by value, so 4:3 and 8:6 are equal.
TEST(VideoEquality, EqualRatiosWithDifferentTermsAreEqual)
{
    Ref<ASVideoDescription> a(new ASVideoDescription());
    Ref<ASVideoDescription> b(new ASVideoDescription());
    a->setSampleAspectRatioNum(4);
    a->setSampleAspectRatioDen(3);
    b->setSampleAspectRatioNum(8);
    b->setSampleAspectRatioDen(6);
    EXPECT_TRUE(*a == *b);
}

struct AudioEqualCase {
    const char* name;
    std::function<void(ASAudioDescription&)> change;
    bool equal;
};

void PrintTo(const AudioEqualCase& c, std::ostream* os) { *os << c.name; }

class AudioEqualityTest : public ::testing::TestWithParam<AudioEqualCase> {};

// Both operands share 2 channels and 44100 Hz, so each case isolates one field.
TEST_P(AudioEqualityTest, ComparesLayoutFormatRateAndChannels)
{
    const AudioEqualCase& c = GetParam();
    Ref<ASAudioDescription> a(new ASAudioDescription());
    a->setChannel(2);
    a->setSampleRate(44100);
    Ref<ASAudioDescription> b(new ASAudioDescription(*a));
    c.change(*b);
    EXPECT_EQ(*a == *b, c.equal);
}

// Layout, sample format, stored sample rate and channel count count; codec and bit rate do not.
INSTANTIATE_TEST_SUITE_P(Fields, AudioEqualityTest,
    ::testing::Values(
        AudioEqualCase { "same", [](A&) {}, true },
        AudioEqualCase { "layout", [](A& a) { a.setChannelLayout(AV_CH_LAYOUT_2POINT1); }, false },
        AudioEqualCase { "format", [](A& a) { a.setFormat(AV_SAMPLE_FMT_FLTP); }, false },
        AudioEqualCase { "storedRate", [](A& a) { a.setSampleRate(48000); }, false },
        AudioEqualCase { "channels", [](A& a) { a.setChannel(1); }, false },
        AudioEqualCase { "codecAndBitRateIgnored", [](A& a) { a.setCodecID(ASCodecIDMP3); a.setBitRate(9); }, true }),
    [](const ::testing::TestParamInfo<AudioEqualCase>& info) { return std::string(info.param.name); });

// The same count with layout 0 and with an explicit stereo layout.
TEST(AudioChannels, ZeroLayoutIsDerivedFromTheCountAndKept)
{
    Ref<ASAudioDescription> derived(new ASAudioDescription());
    Ref<ASAudioDescription> explicitLayout(new ASAudioDescription());
    derived->setChannel(2);
    derived->setChannelLayout(0);
    explicitLayout->setChannel(2);
    // Before any read of the layout, the zero layout makes the two differ.
    EXPECT_FALSE(*derived == *explicitLayout);
    // Reading the layout derives stereo from the count and stores it, so the next comparison finds
    // them equal.
    EXPECT_EQ(derived->channelLayout(), int64_t(AV_CH_LAYOUT_STEREO));
    EXPECT_TRUE(*derived == *explicitLayout);
}

// setChannel sets both the count and the default layout for it, and channelName reports FFmpeg's
// name for that layout.
TEST(AudioChannels, SetChannelTakesTheDefaultLayout)
{
    struct Case {
        int channels;
        int64_t layout;
        std::string name;
    };
    // Which 5.1 variant is the default for six channels is FFmpeg's choice.
    const Case cases[] = {
        { 1, AV_CH_LAYOUT_MONO, "mono" },
        { 2, AV_CH_LAYOUT_STEREO, "stereo" },
        { 6, ffmpegDefaultMask(6), ffmpegLayoutName(ffmpegDefaultMask(6)) },
    };
    // Guards the six-channel case: a zero mask or a name not starting with "5.1" would make the
    // loop test nothing useful.
    ASSERT_NE(cases[2].layout, 0);
    ASSERT_EQ(cases[2].name.compare(0, 3, "5.1"), 0);
    Ref<ASAudioDescription> audio(new ASAudioDescription());
    for (const Case& c : cases) {
        audio->setChannel(c.channels);
        EXPECT_EQ(audio->channelLayout(), c.layout);
        EXPECT_EQ(audio->channelName(), c.name);
    }
    // Setting a layout leaves the count at 6 from the loop, while the name follows the layout,
    // "3.0".
    audio->setChannelLayout(AV_CH_LAYOUT_SURROUND);
    EXPECT_EQ(audio->channel(), 6);
    EXPECT_STREQ(audio->channelName(), "3.0");
}

TEST(AudioChannels, ChannelNameBufferIsPerThread)
{
    Ref<ASAudioDescription> stereo(new ASAudioDescription());
    Ref<ASAudioDescription> mono(new ASAudioDescription());
    stereo->setChannel(2);
    mono->setChannel(1);
    // The pointer is taken first and checked after another thread has asked for a different name;
    // the "stereo" text surviving shows each thread has its own buffer.
    const char* mine = stereo->channelName();
    std::string theirs;
    std::thread other([&] { theirs = mono->channelName(); });
    other.join();
    EXPECT_EQ(theirs, "mono");
    EXPECT_STREQ(mine, "stereo");
}

// Bytes per sample are for one sample on every channel.
TEST(AudioChannels, BytesPerSampleCoversAllChannels)
{
    struct Case {
        AVSampleFormat format;
        int channels;
        int bytes;
    };
    // Worked values: S16 is 2 bytes times 2 channels, 4; FLTP is 4 times 6, 24; DBL is 8 times 1;
    // U8 is 1 times 2; a format of NONE gives 0.
    const Case cases[] = {
        { AV_SAMPLE_FMT_S16, 2, 4 },
        { AV_SAMPLE_FMT_FLTP, 6, 24 },
        { AV_SAMPLE_FMT_DBL, 1, 8 },
        { AV_SAMPLE_FMT_U8, 2, 2 },
        { AV_SAMPLE_FMT_NONE, 2, 0 },
    };
    Ref<ASAudioDescription> audio(new ASAudioDescription());
    for (const Case& c : cases) {
        audio->setFormat(c.format);
        audio->setChannel(c.channels);
        EXPECT_EQ(audio->bytesPerSample(), c.bytes) << c.format;
    }
}

// Defaults of a freshly built description; the same values are expected from null FFmpeg sources
// below.
TEST(DescriptionDefaults, HoldTheDocumentedValues)
{
    Ref<ASVideoDescription> video(new ASVideoDescription());
    EXPECT_EQ(video->codecID(), ASCodecIDH264);
    EXPECT_EQ(video->format(), AV_PIX_FMT_YUV420P);
    EXPECT_EQ(video->getWidth(), 320);
    EXPECT_EQ(video->getHeight(), 160);
    EXPECT_EQ(video->timeBaseNum(), 0);
    EXPECT_EQ(video->bitRate(), 0);

    Ref<ASAudioDescription> audio(new ASAudioDescription());
    EXPECT_EQ(audio->codecID(), ASCodecIDAAC);
    EXPECT_EQ(audio->format(), AV_SAMPLE_FMT_S16);
    EXPECT_EQ(audio->sampleRate(), 0);
    EXPECT_EQ(audio->channel(), 0);
    EXPECT_EQ(audio->numOfSample(), 0);
    EXPECT_EQ(audio->timeBaseDen(), 0);
}

// Copy construction and assignment must give lists the original no longer shares.
TEST(DescriptionCopy, VideoCopyIsDeep)
{
    Ref<ASVideoDescription> original(new ASVideoDescription());
    Ref<ASAudioDescription> unused(new ASAudioDescription());
    fillLists(*original, *unused);
    original->setWidth(720);
    original->setSampleAspectRatioNum(16);
    original->setSampleAspectRatioDen(11);
    original->setFramerateSelectIdx(2);
    original->setCodecID(ASCodecIDVP9);
    original->setBitRate(777);

    Ref<ASVideoDescription> copy(new ASVideoDescription(*original));
    // The copy is a new object with its own reference count of 1.
    EXPECT_EQ(copy->retainCount(), 1);
    EXPECT_EQ(copy->getWidth(), 720);
    // The aspect ratio is copied too: 720*16/11 gives 1047.
    EXPECT_EQ(copy->displayWidth(), 1047);
    EXPECT_EQ(copy->framerateSelectIdx(), 2);
    EXPECT_EQ(copy->codecID(), ASCodecIDVP9);
    EXPECT_EQ(copy->bitRate(), 777);
    // The entries are distinct objects, not pointers shared with the original.
    EXPECT_NE(copy->getResolutionWith(0), original->getResolutionWith(0));
    EXPECT_NE(copy->getBitrateListWith(0), original->getBitrateListWith(0));

    // Changing the copy's lists, including renaming an entry in place, must leave the original
    // "ABC".
    copy->removeResolutionWith(0);
    copy->getFramerateListWith(0)->setDescription("X");
    copy->removeBitrateListWith(2);
    EXPECT_EQ(videoLists(*original), "R:ABC F:ABC B:ABC");
    EXPECT_EQ(videoLists(*copy), "R:BC F:XBC B:AB");

    // The target already holds an option; assignment replaces its lists rather than merging, so
    // the result is exactly "ABC".
    Ref<ASVideoDescription> assigned(new ASVideoDescription());
    assigned->addResolution(k720p);
    *assigned = *original;
    EXPECT_EQ(videoLists(*assigned), "R:ABC F:ABC B:ABC");
    EXPECT_EQ(assigned->getWidth(), 720);
    EXPECT_EQ(assigned->codecID(), ASCodecIDVP9);
    EXPECT_EQ(assigned->framerateSelectIdx(), 2);

    // Self-assignment through a reference must keep the lists intact.
    ASVideoDescription& self = *assigned;
    *assigned = self;
    EXPECT_EQ(videoLists(*assigned), "R:ABC F:ABC B:ABC");
}

// Six channels and a selected sample rate are set, so copying covers stored values and the
// selection index.
TEST(DescriptionCopy, AudioCopyIsDeep)
{
    Ref<ASVideoDescription> unused(new ASVideoDescription());
    Ref<ASAudioDescription> original(new ASAudioDescription());
    fillLists(*unused, *original);
    original->setChannel(6);
    original->setSamplerateListSelectIndex(1);

    Ref<ASAudioDescription> copy(new ASAudioDescription(*original));
    EXPECT_TRUE(*copy == *original);
    EXPECT_EQ(copy->samplerateSelectIdx(), 1);
    // After the changes the copy's channel list is AC, its third sample rate reads "Y", and the
    // bit rate swap of 0 and 2 gives CBA.
    copy->removeChannelLayoutListWith(1);
    copy->getSamplerateListWith(2)->setDescription("Y");
    copy->moveBitrate(0, 2);
    EXPECT_EQ(audioLists(*original), "S:ABC C:ABC B:ABC");
    EXPECT_EQ(audioLists(*copy), "S:ABY C:AC B:CBA");

    Ref<ASAudioDescription> assigned(new ASAudioDescription());
    assigned->addSamplerateList(&k44k);
    *assigned = *copy;
    EXPECT_EQ(audioLists(*assigned), "S:ABY C:AC B:CBA");
    // The copied selection index 1 picks 16000 from fillLists' rates, and the count 6 comes across
    // with it.
    EXPECT_EQ(assigned->sampleRate(), 16000);
    EXPECT_EQ(assigned->channel(), 6);

    ASAudioDescription& self = *assigned;
    *assigned = self;
    EXPECT_EQ(audioLists(*assigned), "S:ABY C:AC B:CBA");
}

// A frame carries size, pixel format and aspect ratio; the time base is passed separately.
TEST(DescriptionFromFFmpeg, VideoFromFrame)
{
    std::unique_ptr<AVFrame, AVFrameFree> frame(av_frame_alloc());
    frame->width = 640;
    frame->height = 360;
    frame->format = AV_PIX_FMT_YUV422P;
    frame->sample_aspect_ratio = AVRational { 4, 3 };
    // Allocating the buffers checks that the frame fields form a valid picture.
    ASSERT_GE(av_frame_get_buffer(frame.get(), 0), 0);
    const AVRational timeBase { 1, 25 };

    Ref<ASVideoDescription> video(new ASVideoDescription(frame.get(), &timeBase));
    EXPECT_EQ(video->codecID(), 0);
    EXPECT_EQ(video->getWidth(), 640);
    EXPECT_EQ(video->getHeight(), 360);
    EXPECT_EQ(video->format(), AV_PIX_FMT_YUV422P);
    EXPECT_EQ(video->sampleAspectRatioNum(), 4);
    EXPECT_EQ(video->sampleAspectRatioDen(), 3);
    // 640*4/3 = 853.33, rounded down to 853.
    EXPECT_EQ(video->displayWidth(), 853);
    EXPECT_EQ(video->timeBaseNum(), 1);
    EXPECT_EQ(video->timeBaseDen(), 25);
    EXPECT_EQ(video->bitRate(), 0);

    // A null time base leaves both terms 0, and the result still equals the other, since equality
    // ignores time base.
    Ref<ASVideoDescription> noTimeBase(new ASVideoDescription(frame.get(), nullptr));
    EXPECT_EQ(noTimeBase->timeBaseNum(), 0);
    EXPECT_EQ(noTimeBase->timeBaseDen(), 0);
    EXPECT_TRUE(*noTimeBase == *video);
}

// Built from a codec context: each FFmpeg codec id should be mapped to the listed codec value.
TEST(DescriptionFromFFmpeg, VideoFromCodecContext)
{
    struct Case {
        AVCodecID codec;
        int expected;
    };
    for (const Case& c : { Case { AV_CODEC_ID_HEVC, 102 }, Case { AV_CODEC_ID_THEORA, 101 } }) {
        std::unique_ptr<AVCodecContext, AVCodecContextFree> context(avcodec_alloc_context3(nullptr));
        context->codec_id = c.codec;
        context->width = 1920;
        context->height = 1080;
        context->pix_fmt = AV_PIX_FMT_NV12;
        context->time_base = AVRational { 1001, 60000 };
        // The bit rate is 2^32 + 2500000, and only 2500000 is expected back, so just the low 32
        // bits survive.
        context->bit_rate = (int64_t(1) << 32) + 2500000;
        context->sample_aspect_ratio = AVRational { 1, 1 };

        Ref<ASVideoDescription> video(new ASVideoDescription(context.get()));
        EXPECT_EQ(video->codecID(), c.expected);
        EXPECT_EQ(video->getWidth(), 1920);
        EXPECT_EQ(video->getHeight(), 1080);
        EXPECT_EQ(video->format(), AV_PIX_FMT_NV12);
        EXPECT_EQ(video->timeBaseNum(), 1001);
        EXPECT_EQ(video->timeBaseDen(), 60000);
        EXPECT_EQ(video->bitRate(), 2500000);
        EXPECT_EQ(video->displayWidth(), 1920);
    }
}

// An audio frame gives format, rate, sample count and layout; the count comes from the layout.
TEST(DescriptionFromFFmpeg, AudioFromFrame)
{
    std::unique_ptr<AVFrame, AVFrameFree> frame(av_frame_alloc());
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->sample_rate = 48000;
    frame->nb_samples = 1024;
    av_channel_layout_from_mask(&frame->ch_layout, AV_CH_LAYOUT_STEREO);
    ASSERT_GE(av_frame_get_buffer(frame.get(), 0), 0);
    const AVRational timeBase { 1, 48000 };

    Ref<ASAudioDescription> audio(new ASAudioDescription(frame.get(), &timeBase));
    EXPECT_EQ(audio->codecID(), 0);
    EXPECT_EQ(audio->channel(), 2);
    EXPECT_EQ(audio->channelLayout(), int64_t(AV_CH_LAYOUT_STEREO));
    EXPECT_EQ(audio->numOfSample(), 1024);
    EXPECT_EQ(audio->format(), AV_SAMPLE_FMT_FLTP);
    EXPECT_EQ(audio->sampleRate(), 48000);
    EXPECT_EQ(audio->timeBaseDen(), 48000);
    // FLTP is 4 bytes per sample times 2 channels, giving 8.
    EXPECT_EQ(audio->bytesPerSample(), 8);
}

// Frames and contexts with only a channel count get the usual layout for it.
TEST(DescriptionFromFFmpeg, UnspecifiedOrderGetsTheDefaultMask)
{
    std::unique_ptr<AVFrame, AVFrameFree> frame(av_frame_alloc());
    frame->format = AV_SAMPLE_FMT_S16;
    frame->sample_rate = 44100;
    frame->nb_samples = 16;
    // The layout has only a count, in unspecified order, so no mask can be copied from it.
    frame->ch_layout.order = AV_CHANNEL_ORDER_UNSPEC;
    frame->ch_layout.nb_channels = 6;
    Ref<ASAudioDescription> fromFrame(new ASAudioDescription(frame.get(), nullptr));
    EXPECT_EQ(fromFrame->channel(), 6);
    EXPECT_EQ(fromFrame->channelLayout(), ffmpegDefaultMask(6));
    EXPECT_EQ(fromFrame->timeBaseNum(), 0);

    std::unique_ptr<AVCodecContext, AVCodecContextFree> context(avcodec_alloc_context3(nullptr));
    // The codec-context constructor applies the same rule: one channel of unknown order becomes
    // mono.
    context->ch_layout.order = AV_CHANNEL_ORDER_UNSPEC;
    context->ch_layout.nb_channels = 1;
    Ref<ASAudioDescription> fromContext(new ASAudioDescription(context.get()));
    EXPECT_EQ(fromContext->channelLayout(), int64_t(AV_CH_LAYOUT_MONO));
}

// An audio context keeps format, rate, bit rate and layout.
TEST(DescriptionFromFFmpeg, AudioFromCodecContext)
{
    std::unique_ptr<AVCodecContext, AVCodecContextFree> context(avcodec_alloc_context3(nullptr));
    context->codec_id = AV_CODEC_ID_MP3;
    context->sample_fmt = AV_SAMPLE_FMT_S32;
    context->sample_rate = 32000;
    context->bit_rate = 192000;
    context->frame_size = 1152;
    context->time_base = AVRational { 1, 32000 };
    av_channel_layout_from_mask(&context->ch_layout, AV_CH_LAYOUT_5POINT1_BACK);

    Ref<ASAudioDescription> audio(new ASAudioDescription(context.get()));
    // The audio codec is not taken from the context: MP3 is set, yet 0 is expected.
    EXPECT_EQ(audio->codecID(), 0);
    EXPECT_EQ(audio->format(), AV_SAMPLE_FMT_S32);
    EXPECT_EQ(audio->sampleRate(), 32000);
    EXPECT_EQ(audio->bitRate(), 192000);
    EXPECT_EQ(audio->channel(), 6);
    EXPECT_EQ(audio->channelLayout(), int64_t(AV_CH_LAYOUT_5POINT1_BACK));
    // The context's frame size and time base are not copied, so the sample count and both time
    // base terms stay 0.
    EXPECT_EQ(audio->numOfSample(), 0);
    EXPECT_EQ(audio->timeBaseNum(), 0);
    EXPECT_EQ(audio->timeBaseDen(), 0);
}

// Null sources build descriptions with the defaults from HoldTheDocumentedValues.
TEST(DescriptionFromFFmpeg, NullSourcesGiveTheDefaults)
{
    Ref<ASVideoDescription> video(new ASVideoDescription(static_cast<const AVCodecContext*>(nullptr)));
    Ref<ASVideoDescription> videoFrame(new ASVideoDescription(nullptr, nullptr));
    Ref<ASAudioDescription> audio(new ASAudioDescription(static_cast<const AVCodecContext*>(nullptr)));
    EXPECT_EQ(video->codecID(), ASCodecIDH264);
    EXPECT_EQ(videoFrame->getWidth(), 320);
    EXPECT_EQ(audio->codecID(), ASCodecIDAAC);
}

// Round trip of a video description: stored and listed values are written at index 0, then read
// into a new object.
TEST(DescriptionStorage, VideoRoundTrip)
{
    StorageTestFile file(kStorageFolder);
    file.write([](ASStorage* storage) {
        Ref<ASVideoDescription> video(new ASVideoDescription());
        video->setCodecID(ASCodecIDH265);
        video->setSampleAspectRatioNum(4);
        video->setSampleAspectRatioDen(3);
        video->setWidth(999);
        video->setBitRate(12345);
        video->addResolution(k720p);
        video->addResolution(ASResolutionDescription(640, 480, ""));
        video->addBitrateList(&kAutoBitRate);
        video->addBitrateList(&k128k);
        video->addFramerateList(&kAutoRate);
        video->addFramerateList(&kNtsc);
        video->writeToStorage(storage, 0);
    });
    file.read([](ASStorage* storage) {
        Ref<ASVideoDescription> video(new ASVideoDescription());
        // Non-default selections before the read show that a successful read resets every select
        // index to 0.
        video->setResolutionSelectIdx(1);
        video->setFramerateSelectIdx(1);
        video->setBitRateSelectIdx(1);
        // There is no section for index 1, so this read fails before the one that succeeds.
        EXPECT_FALSE(video->readFromStorage(storage, 1));
        ASSERT_TRUE(video->readFromStorage(storage, 0));
        EXPECT_EQ(video->codecID(), ASCodecIDH265);
        EXPECT_EQ(video->sampleAspectRatioNum(), 4);
        EXPECT_EQ(video->sampleAspectRatioDen(), 3);
        EXPECT_EQ(video->resolutionSelectIdx(), 0);
        EXPECT_EQ(video->framerateSelectIdx(), 0);
        EXPECT_EQ(video->bitRateSelectIdx(), 0);
        ASSERT_EQ(video->getResolutionMaxNum(), 2);
        ASSERT_EQ(video->getBitrateListMaxNum(), 2);
        ASSERT_EQ(video->getFramerateListMaxNum(), 2);
        // An entry added without a text was stored with the placeholder.
        EXPECT_STREQ(video->getResolutionWith(1)->description(), "aaa x bbbb");
        EXPECT_EQ(video->getResolutionWith(1)->height(), 480);
        EXPECT_EQ(video->getBitrateListWith(1)->size(), 128000);
        EXPECT_EQ(video->getFramerateListWith(1)->den(), 30000);
        EXPECT_TRUE(video->getFramerateListWith(0)->isAuto());
        // Size and bit rate are not stored: the unset marker falls back to
        // the first resolution option.
        EXPECT_EQ(video->getWidth(), 1280);
        // Height comes from the 720p option in the same way, and the bit rate from the Auto
        // option, which gives 0.
        EXPECT_EQ(video->getHeight(), 720);
        EXPECT_EQ(video->bitRate(), 0);
    });
}

// Checks the stored shape directly: a section named after the class and index, and one subsection
// per option.
TEST(DescriptionStorage, VideoSectionLayout)
{
    StorageTestFile file(kStorageFolder);
    file.write([](ASStorage* storage) {
        Ref<ASVideoDescription> video(new ASVideoDescription());
        video->addResolution(k720p);
        video->addBitrateList(&k128k);
        video->addFramerateList(&kNtsc);
        video->writeToStorage(storage, 2);
    });
    file.read([](ASStorage* storage) {
        // With default values written, codec and aspect read back as 101 and two zeros.
        ASSERT_TRUE(storage->startReadSection("ASVideoDescription_2"));
        EXPECT_EQ(storage->readIntForKey("m_codecID"), 101u);
        EXPECT_EQ(storage->readIntForKey("m_sampleAspectRatioNum"), 0u);
        EXPECT_EQ(storage->readIntForKey("m_sampleAspectRatioDen"), 0u);
        for (const char* section : { "ASResolutionDescription_0", "ASBitRateDescription_0", "ASFrameRateDescription_0" })
            EXPECT_TRUE(storage->validKeyOfCurrentEntry(section)) << section;
        // The width is not stored, as the round trip's fallback shows.
        EXPECT_FALSE(storage->validKeyOfCurrentEntry("m_width"));
    });
}

// Round trip of an audio description at index 5, checking the stored subsections first.
TEST(DescriptionStorage, AudioRoundTrip)
{
    StorageTestFile file(kStorageFolder);
    file.write([](ASStorage* storage) {
        Ref<ASAudioDescription> audio(new ASAudioDescription());
        audio->setCodecID(ASCodecIDOpus);
        audio->setChannel(2);
        audio->setSampleRate(48000);
        audio->addSamplerateList(&kAutoSampleRate);
        audio->addSamplerateList(&k44k);
        audio->addBitrateList(&k128k);
        audio->addChannelLayoutList(&kStereo);
        audio->writeToStorage(storage, 5);
    });
    file.read([](ASStorage* storage) {
        ASSERT_TRUE(storage->startReadSection("ASAudioDescription_5"));
        // Two sample rates were added, so the second is stored under index 1.
        for (const char* section : { "ASSampleRateDescription_1", "ASBitRateDescription_0", "ASChannelDescription_0" })
            EXPECT_TRUE(storage->validKeyOfCurrentEntry(section)) << section;
        storage->endReadSection("ASAudioDescription_5");

        Ref<ASAudioDescription> audio(new ASAudioDescription());
        // The target already holds 44.1 kHz, and reading keeps it in front of the stored Auto and
        // 44.1 kHz, giving "4A4".
        audio->addSamplerateList(&k44k);
        ASSERT_TRUE(audio->readFromStorage(storage, 5));
        EXPECT_EQ(audio->codecID(), ASCodecIDOpus);
        // Reading appends, even an option the list already holds.
        EXPECT_EQ(audioLists(*audio), "S:4A4 C:S B:1");
        EXPECT_EQ(audio->getChannelLayoutListWith(0)->layout(), int64_t(AV_CH_LAYOUT_STEREO));
        // The channel count is not stored, so it stays 0. The rate and bit rate come from the
        // first option of each list: the 44.1 kHz entry already present, then 128 kbps.
        EXPECT_EQ(audio->channel(), 0);
        EXPECT_EQ(audio->sampleRate(), 44100);
        EXPECT_EQ(audio->bitRate(), 128000);
    });
}

// The file holds only an audio section at index 0, so both reads below find no section of their
// own.
TEST(DescriptionStorage, MissingSectionLeavesTheDescriptionAlone)
{
    StorageTestFile file(kStorageFolder);
    file.write([](ASStorage* storage) {
        Ref<ASAudioDescription> audio(new ASAudioDescription());
        audio->writeToStorage(storage, 0);
    });
    file.read([](ASStorage* storage) {
        Ref<ASVideoDescription> video(new ASVideoDescription());
        video->setCodecID(ASCodecIDVP8);
        video->setSampleAspectRatioNum(5);
        video->addResolution(k720p);
        video->setFramerateSelectIdx(3);
        // A failed read leaves codec, aspect, lists and selection exactly as set before it.
        EXPECT_FALSE(video->readFromStorage(storage, 0));
        EXPECT_EQ(video->codecID(), ASCodecIDVP8);
        EXPECT_EQ(video->sampleAspectRatioNum(), 5);
        EXPECT_EQ(video->getResolutionMaxNum(), 1);
        EXPECT_EQ(video->framerateSelectIdx(), 3);

        Ref<ASAudioDescription> audio(new ASAudioDescription());
        EXPECT_FALSE(audio->readFromStorage(storage, 1));
        EXPECT_EQ(audio->codecID(), ASCodecIDAAC);
    });
}

// The sections are written empty, so every key is absent when read.
TEST(DescriptionStorage, AbsentKeysReadAsMinusOne)
{
    StorageTestFile file(kStorageFolder);
    file.write([](ASStorage* storage) {
        // Empty sections still exist, so the reads succeed instead of failing.
        storage->startSection("ASVideoDescription_0");
        storage->endSection("ASVideoDescription_0");
        storage->startSection("ASAudioDescription_0");
        storage->endSection("ASAudioDescription_0");
    });
    file.read([](ASStorage* storage) {
        Ref<ASVideoDescription> video(new ASVideoDescription());
        ASSERT_TRUE(video->readFromStorage(storage, 0));
        // An absent key reads as -1, which is then stored as it is, and no options are added.
        EXPECT_EQ(video->codecID(), -1);
        EXPECT_EQ(video->sampleAspectRatioNum(), -1);
        EXPECT_EQ(video->sampleAspectRatioDen(), -1);
        EXPECT_EQ(video->getResolutionMaxNum(), 0);

        Ref<ASAudioDescription> audio(new ASAudioDescription());
        ASSERT_TRUE(audio->readFromStorage(storage, 0));
        EXPECT_EQ(audio->codecID(), -1);
    });
}

} // namespace
