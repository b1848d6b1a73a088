/*
 * Tests a single preset and its file extension, which follows the format ID. It also covers how
 * current indices pick among video and audio candidates, how a candidate whose codec is already
 * listed is refused, and how copy, assignment, equality and text limits behave. A parameterised
 * suite maps IDs in 0–12 and 101–113 to extensions and checks that IDs outside those ranges fall
 * back to "mp4". The TwoCandidates fixture gives a preset with H.264 and MPEG-4 video and AAC and
 * MP3 audio, which the tests edit. A final test checks that a per-preset track selection follows
 * copies and assignments but does not affect stored bytes or equality.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "ASFormatDescription.h"
#include "CatalogueTestSupport.h"
#include "QuenraTestNames.h"

using namespace cataloguetest;

namespace {

struct ExtensionCase {
    int formatID;
    const char* extension;
};

// gtest finds this PrintTo beside the type, so a failing case prints as "format N -> ext" instead
// of raw bytes.
void PrintTo(const ExtensionCase& c, std::ostream* os) { *os << "format " << c.formatID << " -> " << c.extension; }

class ExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionTest, FollowsTheFormatID)
{
    // The int is cast so IDs outside the known ones, such as -1, 57, 100 and 114, can be tried.
    const ASFormatDescription preset("x", "y", 1, static_cast<ASFormatID>(GetParam().formatID));
    EXPECT_STREQ(preset.getExtension(), GetParam().extension);
}

// IDs 8 and 12 both give "mpg". The name generator joins the ID and the extension, so each
// generated test name shows its mapping.
INSTANTIATE_TEST_SUITE_P(
    Formats, ExtensionTest,
    ::testing::Values(ExtensionCase{0, "mp4"}, ExtensionCase{1, "mp3"}, ExtensionCase{2, "mov"},
                      ExtensionCase{3, "webm"}, ExtensionCase{4, "mkv"}, ExtensionCase{5, "avi"},
                      ExtensionCase{6, "ts"}, ExtensionCase{7, "wmv"}, ExtensionCase{8, "mpg"},
                      ExtensionCase{9, "3gp"}, ExtensionCase{10, "dpg"}, ExtensionCase{11, "flv"},
                      ExtensionCase{12, "mpg"}, ExtensionCase{101, "aac"}, ExtensionCase{102, "wma"},
                      ExtensionCase{103, "ogg"}, ExtensionCase{104, "aiff"}, ExtensionCase{105, "wav"},
                      ExtensionCase{106, "ac3"}, ExtensionCase{107, "dv"}, ExtensionCase{108, "m4v"},
                      ExtensionCase{109, "m4a"}, ExtensionCase{110, "flac"}, ExtensionCase{111, "amr"},
                      ExtensionCase{112, "mka"}, ExtensionCase{113, "au"}, ExtensionCase{57, "mp4"},
                      ExtensionCase{-1, "mp4"}, ExtensionCase{100, "mp4"}, ExtensionCase{114, "mp4"}),
    [](const ::testing::TestParamInfo<ExtensionCase>& info) {
        return "id" + quenratest::nameNumber(info.param.formatID) + "_" + info.param.extension;
    });

// A preset listing H.264 then MPEG-4 video and AAC then MP3 audio.
class TwoCandidates : public ::testing::Test {
protected:
    TwoCandidates() : preset(new ASFormatDescription("MP4 Video", "H.264 and AAC", 7, ASFormatIDMP4))
    {
        preset->addVideoDescription(videoOf(ASCodecIDH264));
        preset->addVideoDescription(videoOf(ASCodecIDMPEG4));
        preset->addAudioDescription(audioOf(ASCodecIDAAC));
        preset->addAudioDescription(audioOf(ASCodecIDMP3));
    }
    Ref<ASFormatDescription> preset;
};

TEST_F(TwoCandidates, CurrentIndexPicksTheCandidate)
{
    // The current indices start at 0, picking the first candidate in each list.
    EXPECT_EQ(preset->getVideoDes()->codecID(), ASCodecIDH264);
    preset->setCurrentVideoIdx(1);
    preset->setCurrentAudioIdx(1);
    EXPECT_EQ(preset->getVideoDes()->codecID(), ASCodecIDMPEG4);
    EXPECT_EQ(preset->getAudioDes()->codecID(), ASCodecIDMP3);
}

TEST_F(TwoCandidates, CurrentIndexOffTheListGivesNull)
{
    // Indices past either end give null instead of being clamped to a valid candidate.
    preset->setCurrentVideoIdx(2);
    preset->setCurrentAudioIdx(-1);
    EXPECT_EQ(preset->getVideoDes(), nullptr);
    EXPECT_EQ(preset->getAudioDes(), nullptr);
}

TEST_F(TwoCandidates, IndexedAccessIsBounded)
{
    EXPECT_EQ(preset->getMaxSupportVideoNum(), 2);
    // Bounds are checked on both sides: -1 and the count itself (2) give null.
    EXPECT_EQ(preset->getVideoDesWith(-1), nullptr);
    EXPECT_EQ(preset->getVideoDesWith(2), nullptr);
    EXPECT_EQ(preset->getAudioDesWith(2), nullptr);
    EXPECT_EQ(preset->getAudioDesWith(1)->codecID(), ASCodecIDMP3);
}

TEST_F(TwoCandidates, ADuplicateCodecIsReleasedNotAdded)
{
    ASAudioDescription* duplicate = audioOf(ASCodecIDAAC);
    // With this extra retain the count is 2. The preset releases its own reference instead of
    // adding a second AAC, so the count drops to 1 and the audio list stays at 2.
    duplicate->retain(); // a second reference, to watch what the preset does with its own
    preset->addAudioDescription(duplicate);
    EXPECT_EQ(preset->getMaxSupportAudioNum(), 2);
    EXPECT_EQ(duplicate->retainCount(), 1);
    duplicate->release();

    // H.265 is not yet listed, so it is added, making 3 video candidates.
    preset->addVideoDescription(videoOf(ASCodecIDH265));
    EXPECT_EQ(preset->getMaxSupportVideoNum(), 3);
}

TEST_F(TwoCandidates, RemoveAndMove)
{
    // Moving index 0 to 1 turns H.264, MPEG-4 into MPEG-4, H.264; the move to 5 and the removal at
    // 5 are off the list and do nothing.
    preset->moveVideoDescription(0, 1);
    EXPECT_EQ(preset->getVideoDesWith(0)->codecID(), ASCodecIDMPEG4);
    preset->moveVideoDescription(0, 5); // off the list: nothing
    EXPECT_EQ(preset->getVideoDesWith(0)->codecID(), ASCodecIDMPEG4);
    preset->removeVideoDesWithIdx(5);
    EXPECT_EQ(preset->getMaxSupportVideoNum(), 2);
    // Removing index 0 drops MPEG-4 and leaves H.264.
    preset->removeVideoDesWithIdx(0);
    ASSERT_EQ(preset->getMaxSupportVideoNum(), 1);
    EXPECT_EQ(preset->getVideoDesWith(0)->codecID(), ASCodecIDH264);
    preset->removeAudioDesWithIdx(1);
    EXPECT_EQ(preset->getMaxSupportAudioNum(), 1);
}

TEST_F(TwoCandidates, CopyIsDeepAndDropsTheFixedDescriptions)
{
    preset->setCurrentVideoIdx(1);
    preset->setVideoQuality(2);
    preset->setAudioQuality(1);
    preset->getVideoDesWith(0)->setResolutionSelectIdx(7);
    // The copy carries the current index, both qualities and new candidate objects with their
    // selection indices.
    const ASFormatDescription copy(*preset);

    EXPECT_TRUE(copy == *preset);
    EXPECT_EQ(copy.getCurrentVideoIdx(), 1);
    EXPECT_EQ(copy.getVideoQuality(), 2);
    EXPECT_EQ(copy.getAudioQuality(), 1);
    ASSERT_EQ(copy.getMaxSupportVideoNum(), 2);
    EXPECT_NE(copy.getVideoDesWith(0), preset->getVideoDesWith(0));
    EXPECT_EQ(copy.getVideoDesWith(0)->resolutionSelectIdx(), 7);
    EXPECT_EQ(copy.getVideoDesWith(0)->getResolutionMaxNum(), preset->getVideoDesWith(0)->getResolutionMaxNum());

    Ref<ASVideoDescription> fixedVideo(videoOf(ASCodecIDVP9));
    // This constructor sets a fixed video description instead of listing it. Copying does not
    // carry it, and with empty lists the copy's getVideoDes is null.
    const ASFormatDescription fixed(fixedVideo.get(), nullptr, ASFormatIDWEBM);
    const ASFormatDescription fixedCopy(fixed);
    EXPECT_EQ(fixedCopy.getVideoDes(), nullptr);
}

TEST_F(TwoCandidates, AssignmentAppendsAndResetsTheCurrentIndices)
{
    Ref<ASFormatDescription> target(new ASFormatDescription("Old", "old", 3, ASFormatIDAVI));
    target->addAudioDescription(audioOf(ASCodecIDAC3));
    target->setCurrentAudioIdx(0);
    target->setCurrentVideoIdx(4);
    preset->setVideoQuality(2);

    *target = *preset;
    EXPECT_TRUE(*target == *preset);
    EXPECT_EQ(target->getFormatID(), ASFormatIDMP4);
    EXPECT_EQ(target->getVideoQuality(), 2);
    EXPECT_EQ(target->getCurrentVideoIdx(), 0);
    EXPECT_EQ(target->getCurrentAudioIdx(), 0);
    ASSERT_EQ(target->getMaxSupportAudioNum(), 3);
    EXPECT_EQ(target->getAudioDesWith(0)->codecID(), ASCodecIDAC3);
    EXPECT_EQ(target->getAudioDesWith(2)->codecID(), ASCodecIDMP3);
    EXPECT_EQ(target->getMaxSupportVideoNum(), 2);

    *target = *target; // to itself: nothing
    EXPECT_EQ(target->getMaxSupportAudioNum(), 3);
}

TEST(FormatDescription, FixedDescriptionsWinOverTheLists)
{
    Ref<ASVideoDescription> video(videoOf(ASCodecIDVP8));
    Ref<ASAudioDescription> audio(audioOf(ASCodecIDOpus));
    // When fixed descriptions are given, getVideoDes returns a copy of the fixed one even though
    // current index 1 names MPEG-4. This constructor leaves the name empty and the face at 0.
    Ref<ASFormatDescription> preset(new ASFormatDescription(video.get(), audio.get(), ASFormatIDWEBM));
    preset->addVideoDescription(videoOf(ASCodecIDH264));
    preset->addVideoDescription(videoOf(ASCodecIDMPEG4));
    preset->setCurrentVideoIdx(1);

    ASSERT_NE(preset->getVideoDes(), nullptr);
    EXPECT_NE(preset->getVideoDes(), video.get()); // a copy of the given one
    EXPECT_EQ(preset->getVideoDes()->codecID(), ASCodecIDVP8);
    EXPECT_EQ(preset->getAudioDes()->codecID(), ASCodecIDOpus);
    EXPECT_STREQ(preset->getName(), "");
    EXPECT_EQ(preset->getFaceID(), 0);

    // Assignment drops the fixed ones.
    const ASFormatDescription plain("p", "q", 1, ASFormatIDMP4);
    *preset = plain;
    // Once the fixed ones are dropped, the list decides: index 0 is H.264, and with no audio
    // candidates the audio is null.
    EXPECT_EQ(preset->getVideoDes()->codecID(), ASCodecIDH264);
    EXPECT_EQ(preset->getAudioDes(), nullptr);
}

TEST(FormatDescription, EqualityComparesNameDescriptionFaceAndFormat)
{
    const ASFormatDescription base("MP4", "H.264", 5, ASFormatIDMP4);
    ASFormatDescription other(base);
    // Candidate lists and quality do not take part in equality.
    other.addVideoDescription(videoOf(ASCodecIDH265)); // lists do not count
    other.setVideoQuality(2);
    EXPECT_TRUE(base == other);

    const ASFormatDescription differences[] = {
        ASFormatDescription("MP4 ", "H.264", 5, ASFormatIDMP4),
        ASFormatDescription("MP4", "H.265", 5, ASFormatIDMP4),
        ASFormatDescription("MP4", "H.264", 6, ASFormatIDMP4),
        ASFormatDescription("MP4", "H.264", 5, ASFormatIDMOV),
    };
    for (const ASFormatDescription& different : differences)
        EXPECT_FALSE(base == different) << different.getName() << " / " << different.getDescription();
}

TEST(FormatDescription, TextsAreCutToTheirBuffers)
{
    const std::string longName(300, 'n');
    const std::string longText(900, 'd');
    // The 300- and 900-character inputs are cut to 127 and 511 characters.
    ASFormatDescription preset(longName.c_str(), longText.c_str(), 1, ASFormatIDMP4);
    EXPECT_EQ(strlen(preset.getName()), 127u);
    EXPECT_EQ(strlen(preset.getDescription()), 511u);
    preset.setName("short");
    // A null description is stored as an empty string.
    preset.setDescription(nullptr);
    EXPECT_STREQ(preset.getName(), "short");
    EXPECT_STREQ(preset.getDescription(), "");
}

} // namespace

// The tracks an item keeps are the item copy's choice: copies and
// assignments carry them, the stored preset knows nothing of them.
TEST_F(TwoCandidates, TrackSelectionGoesWithCopiesButIsNeverStored)
{
    TempFolder folder;
    // Writes a preset to its own file and returns the raw bytes, so two states can be compared
    // byte for byte. The const_cast is there because writeToStorage is not const.
    const auto stored = [&](const ASFormatDescription& description, const char* name) {
        const std::string path = folder.path(name);
        writeStorageFile(path, [&](ASStorage* storage) {
            const_cast<ASFormatDescription&>(description).writeToStorage(storage, 0);
        });
        return fileBytes(path);
    };
    const std::vector<char> plain = stored(*preset, "plain.fcfg");
    // From 3, 1, 3 and -2 the test expects 1 and 3: the duplicate 3 and the negative entry are
    // dropped and the rest are ordered.
    preset->trackSelection().keepChosenAudio({ 3, 1, 3, -2 });
    preset->trackSelection().burnSubtitle(4);

    const ASFormatDescription copy(*preset);
    EXPECT_TRUE(copy.trackSelection() == preset->trackSelection());
    EXPECT_EQ(copy.trackSelection().chosenAudio(), (std::vector<int>{ 1, 3 }));
    EXPECT_EQ(copy.trackSelection().summary(), "audio tracks: the current one, #1, #3; subtitle #4 burnt in");
    Ref<ASFormatDescription> assigned(new ASFormatDescription());
    *assigned = *preset;
    EXPECT_EQ(assigned->trackSelection().burntSubtitle(), 4);
    EXPECT_TRUE(copy == *preset) << "presets compare without their track selection";

    // The bytes match those written before any track choice, so the selection is left out of
    // storage.
    EXPECT_EQ(stored(*preset, "chosen.fcfg"), plain);
    // A default preset's selection asks for nothing extra and has an empty summary.
    EXPECT_FALSE(ASFormatDescription().trackSelection().asksForMore());
    EXPECT_EQ(ASFormatDescription().trackSelection().summary(), "");
}
