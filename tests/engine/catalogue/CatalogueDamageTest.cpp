// A damaged catalogue must never crash the program that reads it: every
// variant below is read and walked the way the picker walks it.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ASImageInfo.h"
#include "ASImageResourceItem.h"
#include "CatalogueTestSupport.h"
#include "ShippedCatalogue.h"

using namespace cataloguetest;

namespace {

// Counts of presets walked and images read, used to compare a damaged catalogue with the intact
// one.
struct Walked {
    int presets = 0;
    int images = 0;
};

// Reads every text, description and icon byte the picker would.
void walk(const ASFormatDescriptionCategory* category, ASImageResourceMgr& images, Walked& walked)
{
    // The length limits make a name or description that runs on past its stored text fail as too
    // long instead of passing unnoticed.
    EXPECT_LT(strlen(category->getName()), 128u);
    EXPECT_LT(strlen(category->getDescription()), 512u);
    for (int i = 0; i < category->getNumOfSubCategories(); ++i)
        walk(category->getDescriptionCategoryWith(i), images, walked);
    for (int i = 0; i < category->getNumOfFormatDescriptions(); ++i) {
        const ASFormatDescription* preset = category->getDescriptionWith(i);
        EXPECT_LT(strlen(preset->getName()), 128u);
        EXPECT_LT(strlen(preset->getDescription()), 512u);
        ASSERT_NE(preset->getExtension(), nullptr);
        // The sums only read every getter, so a bad read shows up under a sanitizer; the result is
        // discarded.
        if (const ASVideoDescription* video = preset->getVideoDes())
            (void)(video->getWidth() + video->getHeight() + video->timeBaseNum() + video->bitRate());
        if (const ASAudioDescription* audio = preset->getAudioDes())
            (void)(audio->sampleRate() + audio->bitRate() + audio->channelLayout());
        ++walked.presets;
    }
}

Walked readAndWalk(const std::string& fcfg, const std::string& res)
{
    // The catalogue reads its presets and their icons through this storage and manager, so the
    // blob and the manager must outlive the catalogue built on them, as they do here by being
    // declared first.
    ASImageResourceStorage blob(res.c_str());
    ASImageResourceMgr images(blob);
    ASFormatDescriptionMgr catalogue(&images);
    Ref<ASStorage> storage = openStorageFile(fcfg, false);
    catalogue.readFromStorage(storage.get(), 0);

    Walked walked;
    walk(catalogue.getRootCategory(), images, walked);
    const uint64_t size = static_cast<uint64_t>(blob.endOffset());
    for (int i = 0; i < images.getItemsNum(); ++i) {
        for (const ASImageInfo* info : images.getItemWithIndex(i)->getImgInfoList()) {
            // Each image must lie inside the blob. The length is compared with size minus offset,
            // not offset plus length with size, so a huge length cannot wrap the sum.
            EXPECT_LE(info->getOffsetInStorage(), size);
            EXPECT_LE(info->getLengthOfStorage(), size - info->getOffsetInStorage());
            std::vector<char> bytes(info->getLengthOfStorage());
            // The bytes are read as well, so an entry that passes the bounds above is still read
            // in full.
            images.readImageWith(bytes.data(), bytes.size(), info->getOffsetInStorage());
            ++walked.images;
        }
    }
    return walked;
}

class DamagedCatalogue : public ::testing::Test {
protected:
    // Walks the intact shipped files first, giving the counts the damaged variants are compared
    // with.
    void SetUp() override
    {
        fcfg = fileBytes(shippedPath("format.fcfg"));
        res = fileBytes(shippedPath("format.res"));
        ASSERT_GT(fcfg.size(), 1000u) << "the shipped catalogue is missing";
        ASSERT_GT(res.size(), 1000u);
        whole = readAndWalk(shippedPath("format.fcfg"), shippedPath("format.res"));
        ASSERT_GT(whole.presets, 0);
    }

    // Writes both files into the temporary folder and reads that copy, so the shipped files are
    // never changed.
    Walked withFiles(const std::vector<char>& fcfgBytes, const std::vector<char>& resBytes)
    {
        writeBytes(folder.path("format.fcfg"), fcfgBytes);
        writeBytes(folder.path("format.res"), resBytes);
        return readAndWalk(folder.path("format.fcfg"), folder.path("format.res"));
    }

    TempFolder folder;
    std::vector<char> fcfg;
    std::vector<char> res;
    Walked whole;
};

TEST_F(DamagedCatalogue, TruncatedCatalogueFiles)
{
    for (double share : {0.0, 0.001, 0.25, 0.5, 0.9, 0.999}) {
        SCOPED_TRACE(share);
        // The cut is a share of the file size: with 10000 bytes, 0.25 keeps the first 2500 and 0.0
        // keeps none. The only checks are the ones readAndWalk makes.
        const auto cut = static_cast<std::ptrdiff_t>(static_cast<double>(fcfg.size()) * share);
        withFiles(std::vector<char>(fcfg.begin(), fcfg.begin() + cut), res);
    }
}

TEST_F(DamagedCatalogue, BytesChangedAllOverTheTable)
{
    // The entry table sits at the end; changed lengths, offsets, names and
    // child counts there are what could send a reader astray.
    const size_t tableStart = fcfg.size() - fcfg.size() / 3;
    // The 16 points spread over the last third, and the extra step * 37 moves each one onto a
    // different byte alignment. For a 3000-byte file, step 1 gives 2000 + 62 + 37 = 2099. Eight
    // bytes become 0xFF each time, stopping at the end of the file.
    for (size_t step = 0; step < 16; ++step) {
        std::vector<char> damaged = fcfg;
        const size_t at = tableStart + (fcfg.size() - tableStart) * step / 16 + step * 37;
        for (size_t k = 0; k < 8 && at + k < damaged.size(); ++k)
            damaged[at + k] = static_cast<char>(0xFF);
        SCOPED_TRACE(at);
        withFiles(damaged, res);
    }
}

TEST_F(DamagedCatalogue, ShortIconBlobDropsTheImagesItLacks)
{
    // With half the icon blob every preset is still read, but the images beyond the cut are
    // dropped; with an empty blob none are left.
    const Walked half = withFiles(fcfg, std::vector<char>(res.begin(), res.begin() + res.size() / 2));
    EXPECT_EQ(half.presets, whole.presets);
    EXPECT_GT(half.images, 0);
    EXPECT_LT(half.images, whole.images);
    const Walked none = withFiles(fcfg, {});
    EXPECT_EQ(none.images, 0);
}

} // namespace
