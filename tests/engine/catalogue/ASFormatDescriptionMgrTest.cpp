/*
 * Checks saving and loading of the preset catalogue through the storage layer. RoundTrip's SetUp
 * writes an image resource file with one icon and a catalogue file with one category and one
 * preset, both using the icon's face ID. The tests then read that catalogue into a new manager and
 * compare what comes back. Other tests cover merging one manager into another, reading twice,
 * absent sections or files, and hand-written sections with missing keys, over-long texts and
 * selection indices off their lists.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ASFormatDescriptionCategory.h"
#include "ASFormatDescription.h"
#include "ASFormatDescriptionMgr.h"
#include "ASImageInfo.h"
#include "ASImageResourceItem.h"
#include "ASImageResourceMgr.h"
#include "ASImageResourceStorage.h"
#include "CatalogueTestSupport.h"

using namespace cataloguetest;

namespace {

// Writes a catalogue with one category holding one preset and one icon,
// then reads it back into a fresh manager.
class RoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASImageResourceStorage blob;
        // Creates the resource file that ReadsBackTheTreeAndTheIconIndex later reopens by path.
        blob.createWithPathFile(folder.path("format.res").c_str());
        ASImageResourceMgr images(blob);
        auto* info = new ASImageInfo();
        info->setWidth(32);
        info->setHeight(32);
        info->setState(32);
        // Five bytes of storage match the five characters of "icon!", so no terminator is stored.
        info->setLengthOfStorage(5);
        // The returned face ID is given to both the category and the preset, so the read-back can
        // check that icon indices survive.
        face = images.addImage("icon!", info, 1, 0);

        ASFormatDescriptionMgr written(&images);
        auto* category = new ASFormatDescriptionCategory("Video", "General Video", face, written.getRootCategory());
        auto* preset = new ASFormatDescription("MP4 Video", "H.264 video and AAC audio", face, ASFormatIDMP4);
        ASVideoDescription* h264 = videoOf(ASCodecIDH264);
        // These selection indices are written as indices; the reader is expected to resolve them
        // to the concrete width, height, frame rate and bit rate checked later.
        h264->setResolutionSelectIdx(7);
        h264->setFramerateSelectIdx(6);
        h264->setBitRateSelectIdx(9);
        preset->addVideoDescription(h264);
        preset->addVideoDescription(videoOf(ASCodecIDMPEG4));
        ASAudioDescription* aac = audioOf(ASCodecIDAAC);
        aac->setSamplerateListSelectIndex(8);
        aac->setChannelLayoutListSelectIndex(2);
        aac->setBitRateSelectIdx(6);
        preset->addAudioDescription(aac);
        // The current video index and quality set here are expected back as 0, so the read does
        // not restore them.
        preset->setCurrentVideoIdx(1);
        preset->setVideoQuality(2);
        category->addDescription(*preset);
        written.getRootCategory()->addCategory(category);
        // The root is written at index 0, the index that read passes back.
        writeStorageFile(folder.path("format.fcfg"), [&](ASStorage* storage) { written.writeToStorage(storage, 0); });
    }

    // The category and preset as a reader sees them.
    void read(ASFormatDescriptionMgr& catalogue)
    {
        Ref<ASStorage> storage = openStorageFile(folder.path("format.fcfg"), false);
        // An ASSERT in this void helper only leaves the helper, so callers keep running after a
        // failed read.
        ASSERT_TRUE(catalogue.readFromStorage(storage.get(), 0));
    }

    TempFolder folder;
    int64_t face = 0;
};

TEST_F(RoundTrip, ReadsBackTheTreeAndTheIconIndex)
{
    // Opening by path reuses the resource file written in SetUp; images is expected to hold its
    // one icon.
    ASImageResourceStorage blob(folder.path("format.res").c_str());
    ASImageResourceMgr images(blob);
    ASFormatDescriptionMgr catalogue(&images);
    read(catalogue);

    ASFormatDescriptionCategory* root = catalogue.getRootCategory();
    ASSERT_EQ(root->getNumOfSubCategories(), 1);
    ASFormatDescriptionCategory* category = root->getDescriptionCategoryWith(0);
    EXPECT_STREQ(category->getName(), "Video");
    EXPECT_STREQ(category->getDescription(), "General Video");
    EXPECT_EQ(category->getFaceID(), face);
    EXPECT_EQ(category->getSuperCategory(), root);
    ASSERT_EQ(category->getNumOfFormatDescriptions(), 1);

    const ASFormatDescription* preset = category->getDescriptionWith(0);
    EXPECT_STREQ(preset->getName(), "MP4 Video");
    EXPECT_STREQ(preset->getDescription(), "H.264 video and AAC audio");
    EXPECT_EQ(preset->getFaceID(), face);
    EXPECT_EQ(preset->getFormatID(), ASFormatIDMP4);
    // Both values were set to non-zero before writing, yet read back as 0.
    EXPECT_EQ(preset->getCurrentVideoIdx(), 0);
    EXPECT_EQ(preset->getVideoQuality(), 0);
    ASSERT_EQ(preset->getMaxSupportVideoNum(), 2);
    ASSERT_EQ(preset->getMaxSupportAudioNum(), 1);

    const ASVideoDescription* h264 = preset->getVideoDesWith(0);
    EXPECT_EQ(h264->codecID(), ASCodecIDH264);
    EXPECT_EQ(h264->getResolutionMaxNum(), 17);
    EXPECT_EQ(h264->getWidth(), 1280);
    EXPECT_EQ(h264->getHeight(), 720);
    EXPECT_STREQ(h264->getFramerateListWith(h264->framerateSelectIdx())->description(), "29.97 FPS");
    EXPECT_EQ(h264->timeBaseDen(), 30000);
    EXPECT_EQ(h264->bitRate(), 8000000);
    EXPECT_EQ(preset->getVideoDesWith(1)->codecID(), ASCodecIDMPEG4);
    // The MPEG-4 candidate had no selection made and reads back at index 0.
    EXPECT_EQ(preset->getVideoDesWith(1)->resolutionSelectIdx(), 0);

    const ASAudioDescription* aac = preset->getAudioDesWith(0);
    EXPECT_EQ(aac->sampleRate(), 44100);
    EXPECT_EQ(aac->channelLayout(), 3);
    EXPECT_EQ(aac->bitRate(), 128000);

    ASSERT_EQ(images.getItemsNum(), 1);
    ASImageResourceItem* item = images.getItemWithID(face);
    ASSERT_NE(item, nullptr);
    ASImageInfo* info = item->getImageWith(32);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getLengthOfStorage(), 5u);
    // A zeroed 6-byte buffer receives the 5 stored bytes, so the last byte stays a terminator and
    // STREQ can compare it; readImageWith returning 0 marks success.
    char bytes[6] = {};
    EXPECT_EQ(images.readImageWith(bytes, info->getLengthOfStorage(), info->getOffsetInStorage()), 0);
    EXPECT_STREQ(bytes, "icon!");
}

// Each read adds the stored category under the existing root instead of replacing it, so two reads
// give 2 subcategories.
TEST_F(RoundTrip, ReadingAgainAppends)
{
    // A manager with no image manager can still read the catalogue.
    ASFormatDescriptionMgr catalogue(nullptr);
    read(catalogue);
    read(catalogue);
    EXPECT_EQ(catalogue.getRootCategory()->getNumOfSubCategories(), 2);
}

TEST_F(RoundTrip, AnotherIndexOrFileIsAbsent)
{
    ASFormatDescriptionMgr catalogue(nullptr);
    Ref<ASStorage> storage = openStorageFile(folder.path("format.fcfg"), false);
    // Index 1 has no section and the second file does not exist; both reads fail and add nothing
    // to the root.
    EXPECT_FALSE(catalogue.readFromStorage(storage.get(), 1));
    Ref<ASStorage> missing = openStorageFile(folder.path("missing.fcfg"), false);
    EXPECT_FALSE(catalogue.readFromStorage(missing.get(), 0));
    EXPECT_EQ(catalogue.getRootCategory()->getNumOfSubCategories(), 0);
}

TEST(FormatDescriptionMgr, AddingAnotherManagerCopiesItsTopLevel)
{
    ASFormatDescriptionMgr recent(nullptr);
    auto* category = new ASFormatDescriptionCategory("Recently", "Recently", 0, recent.getRootCategory());
    recent.getRootCategory()->addCategory(category);
    auto* loose = new ASFormatDescription("Loose", "at the root", 0, ASFormatIDMKV);
    recent.getRootCategory()->addDescription(*loose);

    ASFormatDescriptionMgr catalogue(nullptr);
    // The top-level category is copied into a new object parented to this root, and the loose root
    // preset is copied too. Passing nullptr is ignored, and the target root keeps its null parent
    // and face 0.
    catalogue.addASFormatDescriptionMgr(&recent);
    catalogue.addASFormatDescriptionMgr(nullptr);
    ASFormatDescriptionCategory* root = catalogue.getRootCategory();
    ASSERT_EQ(root->getNumOfSubCategories(), 1);
    EXPECT_NE(root->getDescriptionCategoryWith(0), category);
    EXPECT_EQ(root->getDescriptionCategoryWith(0)->getSuperCategory(), root);
    ASSERT_EQ(root->getNumOfFormatDescriptions(), 1);
    EXPECT_STREQ(root->getDescriptionWith(0)->getName(), "Loose");
    EXPECT_EQ(root->getSuperCategory(), nullptr);
    EXPECT_EQ(root->getFaceID(), 0);
}

// Hand-made sections a damaged or foreign writer could leave.
class DamagedPreset : public ::testing::Test {
protected:
    // Writes whatever keys the caller gives inside section "ASFormatDescription_0", then reads it
    // into a preset that starts as "before", face 9, MKV. EXPECT is used instead of ASSERT because
    // gtest's ASSERT needs a void function.
    Ref<ASFormatDescription> readPreset(const std::function<void(ASStorage*)>& keys)
    {
        writeStorageFile(folder.path("preset.fcfg"), [&](ASStorage* storage) {
            storage->startSection("ASFormatDescription_0");
            keys(storage);
            storage->endSection("ASFormatDescription_0");
        });
        Ref<ASFormatDescription> preset(new ASFormatDescription("before", "before", 9, ASFormatIDMKV));
        Ref<ASStorage> storage = openStorageFile(folder.path("preset.fcfg"), false);
        EXPECT_TRUE(preset->readFromStorage(storage.get(), 0));
        return preset;
    }
    TempFolder folder;
};

TEST_F(DamagedPreset, MissingKeysGiveMinusOneAndKeepTheTexts)
{
    Ref<ASFormatDescription> preset = readPreset([](ASStorage*) {});
    // A missing key reads as -1. Format -1 then falls back to the "mp4" extension, as the
    // extension table in the preset tests also shows.
    EXPECT_EQ(preset->getFormatID(), -1);
    EXPECT_EQ(preset->getFaceID(), -1);
    // With no text keys, the name set before the read is left in place.
    EXPECT_STREQ(preset->getName(), "before");
    EXPECT_STREQ(preset->getExtension(), "mp4");
}

TEST_F(DamagedPreset, UnterminatedTextsStayInTheirBuffers)
{
    const std::string name(128, 'n');
    const std::string text(512, 't');
    Ref<ASFormatDescription> preset = readPreset([&](ASStorage* storage) {
        // The texts are written at full buffer length with no terminator. The reader cuts them to
        // 127 and 511 characters, keeping the last byte of each buffer free for the terminator.
        storage->writeStringForKey("m_name", name.data(), 128);
        storage->writeStringForKey("m_description", text.data(), 512);
    });
    EXPECT_EQ(strlen(preset->getName()), 127u);
    EXPECT_EQ(strlen(preset->getDescription()), 511u);
}

TEST_F(DamagedPreset, SelectionsOffTheListAreIgnored)
{
    Ref<ASFormatDescription> preset = readPreset([](ASStorage* storage) {
        ASVideoDescription* video = videoOf(ASCodecIDMJPEG);
        // The MJPEG candidate's own keys are written first; the keys below then set its selections
        // by hand.
        video->writeToStorage(storage, 0);
        video->release();
        // Index 10 is one past MJPEG's last resolution and a value far past any list is given for
        // bit rate; both are expected to be ignored, leaving 0, while frame-rate index 2 is kept.
        storage->writeIntForKey("m_resolutionSelectIdx_0", 10); // MJPEG offers 10 resolutions: 0..9
        storage->writeIntForKey("m_framerateSelectIdx_0", 2);
        storage->writeIntForKey("m_videoBitRateSelectIdx_0", 0xFFFFFFFFull);
        // There is no audio candidate 0, so this key must not create one or fail the read.
        storage->writeIntForKey("m_samplerateSelectIdx_0", 1); // no audio description 0
    });
    ASSERT_EQ(preset->getMaxSupportVideoNum(), 1);
    const ASVideoDescription* video = preset->getVideoDesWith(0);
    EXPECT_EQ(video->resolutionSelectIdx(), 0);
    EXPECT_EQ(video->framerateSelectIdx(), 2);
    EXPECT_EQ(video->bitRateSelectIdx(), 0);
}

TEST(DamagedCategory, MissingFaceIsAllOnesAndTextsAreTerminated)
{
    TempFolder folder;
    const std::string name(128, 'c');
    writeStorageFile(folder.path("category.fcfg"), [&](ASStorage* storage) {
        // The section name is spelled as the reader expects it, with "Decription".
        storage->startSection("ASFormatDecriptionCategory_0");
        storage->writeStringForKey("m_name", name.data(), 128);
        storage->endSection("ASFormatDecriptionCategory_0");
    });
    Ref<ASFormatDescriptionCategory> category(new ASFormatDescriptionCategory("x", "kept", 5, nullptr));
    Ref<ASStorage> storage = openStorageFile(folder.path("category.fcfg"), false);
    ASSERT_TRUE(category->readFromStorage(storage.get(), 0));
    // A missing face reads as -1, the name is cut to 127 characters, and the description set
    // before the read stays "kept".
    EXPECT_EQ(category->getFaceID(), -1);
    EXPECT_EQ(strlen(category->getName()), 127u);
    EXPECT_STREQ(category->getDescription(), "kept");
    // Section index 1 was never written, so the read fails.
    EXPECT_FALSE(category->readFromStorage(storage.get(), 1));
}

} // namespace
