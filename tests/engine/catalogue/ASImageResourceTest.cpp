/*
 * Tests the image index and its blob file together. ASImageResourceItem keeps one ASImageInfo per
 * state. ASImageResourceStorage wraps the blob file and reports its end offset. ASImageResourceMgr
 * appends image bytes to that storage, numbers the items, cuts byte ranges out while moving the
 * offsets of later images, and writes and reads its index through ASStorage sections. A read index
 * drops any image whose bytes lie outside the blob it is given. Infos come from infoOf, and blobs
 * come from counting so each byte shows where it came from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "ASImageInfo.h"
#include "ASImageResourceItem.h"
#include "ASImageResourceMgr.h"
#include "ASImageResourceStorage.h"
#include "CatalogueTestSupport.h"

using namespace cataloguetest;

namespace {

// Builds a square info, so width and height both equal size. It is allocated with new and handed
// straight to addASImageInfo or addImage, and the tests never delete it.
ASImageInfo* infoOf(int state, int size, uint64_t length, uint64_t offset = 0)
{
    auto* info = new ASImageInfo();
    info->setState(state);
    info->setWidth(size);
    info->setHeight(size);
    info->setLengthOfStorage(length);
    info->setOffsetInStorage(offset);
    return info;
}

// Bytes 0, 1, 2, ... 255, 0, 1, ... so every position is recognisable.
std::vector<char> counting(size_t n)
{
    // Each byte is its index masked to 8 bits, so position 300 holds 44 and a copied range can be
    // matched against the original by value.
    std::vector<char> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>(i & 0xFF);
    return bytes;
}

// An empty item gives null for any size. Once images exist, bestImageForSize returns the first one
// added (state 64) for 16, 32 or 512 alike, while getImageWith looks up by state, so 128 finds
// nothing.
TEST(ImageResourceItem, BestImageIsTheFirstWhateverTheSize)
{
    ASImageResourceItem item(1, 5);
    EXPECT_EQ(item.bestImageForSize(32, 32), nullptr);
    item.addASImageInfo(infoOf(64, 64, 10));
    item.addASImageInfo(infoOf(32, 32, 10));
    EXPECT_EQ(item.bestImageForSize(16, 16), item.bestImageForSize(512, 512));
    EXPECT_EQ(item.bestImageForSize(32, 32)->getState(), 64);
    EXPECT_EQ(item.getImageWith(32)->getWidth(), 32);
    EXPECT_EQ(item.getImageWith(128), nullptr);
    EXPECT_EQ(item.getImgInfoList().size(), 2u);
    item.clearAllItem();
    EXPECT_TRUE(item.getImgInfoList().empty());
}

// A second info with an existing state does not add an entry: width and height come from the new
// info (48), but length and offset stay at the first one's 100 and 400 rather than 7 and 9.
TEST(ImageResourceItem, SameStateUpdatesTheSizeAndKeepsTheBytes)
{
    ASImageResourceItem item(1, 5);
    item.addASImageInfo(infoOf(1, 32, 100, 400));
    item.addASImageInfo(infoOf(1, 48, 7, 9));
    ASSERT_EQ(item.getImgInfoList().size(), 1u);
    const ASImageInfo* info = item.getImageWith(1);
    EXPECT_EQ(info->getWidth(), 48);
    EXPECT_EQ(info->getHeight(), 48);
    EXPECT_EQ(info->getLengthOfStorage(), 100u);
    EXPECT_EQ(info->getOffsetInStorage(), 400u);
}

// The first constructor argument is the data format and the second the resource ID, as the getters
// show; the copy keeps both and starts with no images.
TEST(ImageResourceItem, CopyTakesTheIdentityNotTheImages)
{
    ASImageResourceItem item(3, 42);
    item.addASImageInfo(infoOf(1, 32, 10));
    const ASImageResourceItem copy(item);
    EXPECT_EQ(copy.getResID(), 42);
    EXPECT_EQ(copy.getDataFormat(), 3);
    EXPECT_TRUE(copy.getImgInfoList().empty());
}

// A path that does not exist yet gets a zero-length file, and the storage keeps its own copy of
// the path string rather than the caller's pointer.
TEST(ImageResourceStorage, AMissingFileIsCreatedEmpty)
{
    TempFolder folder;
    const std::string path = folder.path("new.res");
    ASImageResourceStorage store(path.c_str());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_EQ(store.getEndOffset(), 0);
    EXPECT_STREQ(store.getPathFile(), path.c_str());
    EXPECT_NE(store.getPathFile(), path.c_str()); // a private copy

    // A storage opened on an existing file takes its size as the end offset, here 300.
    writeBytes(path, counting(300));
    EXPECT_EQ(ASImageResourceStorage(path.c_str()).getEndOffset(), 300);
    // createWithPathFile empties a file that already has bytes, bringing it and the end offset
    // back to 0.
    store.createWithPathFile(path.c_str());
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_EQ(store.getEndOffset(), 0);

    // With no path there is no file, and the end offset is 0.
    ASImageResourceStorage none;
    EXPECT_EQ(none.getPathFile(), nullptr);
    EXPECT_EQ(none.getEndOffset(), 0);
}

// readImage copies only the bytes that exist and returns 0 in every case shown.
TEST(ImageResourceStorage, ReadsStopAtTheEndOfTheFile)
{
    TempFolder folder;
    const std::string path = folder.path("blob.res");
    writeBytes(path, counting(100));
    ASImageResourceStorage store(path.c_str());

    std::vector<char> buffer(20, 'x');
    // Twenty bytes asked for at offset 90 of a 100-byte file yield 10 bytes (values 90 to 99), and
    // the other 10 buffer slots keep their 'x'.
    EXPECT_EQ(store.readImage(buffer.data(), 20, 90), 0);
    EXPECT_EQ(buffer[0], 90);
    EXPECT_EQ(buffer[9], 99);
    EXPECT_EQ(buffer[10], 'x'); // past the end: untouched
    std::fill(buffer.begin(), buffer.end(), 'x');
    // An offset past the end, a negative offset or a negative length copies nothing at all, which
    // the check on the whole buffer below confirms.
    EXPECT_EQ(store.readImage(buffer.data(), 20, 5000), 0);
    EXPECT_EQ(store.readImage(buffer.data(), 20, -4), 0);
    EXPECT_EQ(store.readImage(buffer.data(), -1, 0), 0);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == 'x'; }));
}

// One cut through the 1000-byte blob: length bytes starting at offset.
struct RemovalCase {
    const char* name;
    int64_t length;
    int64_t offset;
    // The blob's bytes that remain, as ranges of the original 1000.
    std::vector<std::pair<int, int>> kept;
    // Where images that began at 100, 250 and 500 end up.
    std::vector<uint64_t> offsetsAfter;
};

// Lets gtest print the case name instead of dumping the struct's bytes.
void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class RemovalTest : public ::testing::TestWithParam<RemovalCase> {};

// A 1000-byte blob with images listed at offsets 100, 250 and 500.
TEST_P(RemovalTest, CutsTheBlobAndMovesTheImagesAfterIt)
{
    const RemovalCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.path("blob.res");
    const std::vector<char> original = counting(1000);
    writeBytes(path, original);
    ASImageResourceStorage store(path.c_str());
    ASImageResourceMgr images(store);
    const std::vector<uint64_t> offsets = {100, 250, 500};
    // Each addImage call makes a new item numbered 1, 2 and 3; the state is 0, so getImageWith(0)
    // finds that item's single image.
    for (size_t i = 0; i < offsets.size(); ++i) {
        // Index entries only: the bytes are already in the blob.
        ASSERT_EQ(images.addImage(nullptr, infoOf(0, 32, 0), 1, 0), static_cast<int64_t>(i) + 1);
        ASImageInfo* info = images.getItemWithIndex(static_cast<int>(i))->getImageWith(0);
        info->setOffsetInStorage(offsets[i]);
        info->setLengthOfStorage(50);
    }

    // Images before the cut keep their offsets and images after it move down by the bytes removed.
    // In "Middle" the cut is [200,300): 100 stays, 500 becomes 400, and 250, inside the cut, lands
    // on the cut start, 200.
    images.removeImageWith(static_cast<uint64_t>(c.length), static_cast<uint64_t>(c.offset));

    std::vector<char> expected;
    for (const auto& range : c.kept)
        expected.insert(expected.end(), original.begin() + range.first, original.begin() + range.second);
    EXPECT_EQ(fileBytes(path), expected);
    // The end offset has to follow the cut, not only the file size.
    EXPECT_EQ(store.getEndOffset(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < offsets.size(); ++i)
        EXPECT_EQ(images.getItemWithIndex(static_cast<int>(i))->getImageWith(0)->getOffsetInStorage(), c.offsetsAfter[i])
            << "image at " << offsets[i];
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, RemovalTest,
    ::testing::Values(RemovalCase{"Middle", 100, 200, {{0, 200}, {300, 1000}}, {100, 200, 400}},
                      RemovalCase{"Start", 100, 0, {{100, 1000}}, {0, 150, 400}},
                      RemovalCase{"End", 100, 900, {{0, 900}}, {100, 250, 500}},
                      RemovalCase{"Whole", 1000, 0, {}, {0, 0, 0}},
                      RemovalCase{"PastTheEnd", 500, 800, {{0, 800}}, {100, 250, 500}},
                      RemovalCase{"BeyondTheBlob", 100, 1200, {{0, 1000}}, {100, 250, 500}},
                      RemovalCase{"Nothing", 0, 200, {{0, 1000}}, {100, 250, 500}}),
    [](const ::testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.name); });

// resID is what the fourth addImage is given, returned is the item ID it should report, and
// itemsAfter is the item count afterwards.
struct AddCase {
    const char* name;
    int64_t resID;
    int64_t returned;
    int itemsAfter;
};

void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name; }

class AddImageTest : public ::testing::TestWithParam<AddCase> {};

// A manager holding items 1, 2 and 3, each with one 4-byte image.
TEST_P(AddImageTest, NumbersNewItemsByCount)
{
    const AddCase& c = GetParam();
    TempFolder folder;
    // The blob starts empty, and the three 4-byte images below fill it to 12 bytes.
    ASImageResourceStorage store(folder.path("blob.res").c_str());
    ASImageResourceMgr images(store);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(images.addImage("abcd", infoOf(0, 32, 4), 1, 0), i + 1);

    // The third argument is the data format. An ID that matches no item (99, or 0) makes a new
    // item numbered one past the count, 4, while ID 2 adds the image to item 2 and returns 2. In
    // both cases the bytes are appended at offset 12, so the end becomes 16.
    EXPECT_EQ(images.addImage("wxyz", infoOf(1, 64, 4), 7, c.resID), c.returned);
    EXPECT_EQ(images.getItemsNum(), c.itemsAfter);
    ASImageResourceItem* item = images.getItemWithID(c.returned);
    ASSERT_NE(item, nullptr);
    const ASImageInfo* info = item->getImageWith(1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getOffsetInStorage(), 12u);
    EXPECT_EQ(store.getEndOffset(), 16);
    // Five zeroed bytes leave a terminator after the 4 read, so STREQ can compare them.
    char bytes[5] = {};
    images.readImageWith(bytes, 4, info->getOffsetInStorage());
    EXPECT_STREQ(bytes, "wxyz");
}

INSTANTIATE_TEST_SUITE_P(Ids, AddImageTest,
                         ::testing::Values(AddCase{"UnknownIdMakesItemFour", 99, 4, 4},
                                           AddCase{"ZeroMakesItemFour", 0, 4, 4},
                                           AddCase{"KnownIdJoinsItsItem", 2, 2, 3}),
                         [](const ::testing::TestParamInfo<AddCase>& info) { return std::string(info.param.name); });

TEST(ImageResourceMgr, LookupsAndRemovalById)
{
    TempFolder folder;
    ASImageResourceStorage store(folder.path("blob.res").c_str());
    ASImageResourceMgr images(store);
    // A null info is refused with -1 and adds no item.
    EXPECT_EQ(images.addImage("a", nullptr, 1, 0), -1);
    EXPECT_EQ(images.getItemsNum(), 0);
    images.addImage("a", infoOf(0, 32, 1), 1, 0);
    images.addImage("b", infoOf(0, 32, 1), 1, 0);
    EXPECT_EQ(images.getItemWithIndex(-1), nullptr);
    EXPECT_EQ(images.getItemWithIndex(2), nullptr);
    EXPECT_EQ(images.getItemWithID(3), nullptr);
    // Removing item 1 does not renumber the rest: the item left still has ID 2. An unknown ID
    // removes nothing.
    images.removeImageWithID(1);
    ASSERT_EQ(images.getItemsNum(), 1);
    EXPECT_EQ(images.getItemWithIndex(0)->getResID(), 2);
    images.removeImageWithID(7);
    EXPECT_EQ(images.getItemsNum(), 1);
}

// An index written for a 30-byte blob, read against blobs of other sizes.
class IndexAgainstBlob : public ::testing::Test {
protected:
    void SetUp() override
    {
        // createWithPathFile gives an empty blob. The three 10-byte images then take [0,10),
        // [10,20) and [20,30): states 32 and 64 in item 1 (the second call names ID 1) and state 0
        // in item 2, with data format 2.
        ASImageResourceStorage store;
        store.createWithPathFile(folder.path("written.res").c_str());
        ASImageResourceMgr images(store);
        images.addImage("0123456789", infoOf(32, 32, 10), 1, 0);
        images.addImage("abcdefghij", infoOf(64, 64, 10), 1, 1);
        images.addImage("ABCDEFGHIJ", infoOf(0, 16, 10), 2, 0);
        writeStorageFile(folder.path("index.fcfg"), [&](ASStorage* storage) { images.writeToStorage(storage, 0); });
    }

    // Writes a blob of the given size, reads the index against it and counts the images kept
    // across both items. The items themselves survive even when all their images are dropped.
    int imagesReadWithBlobOf(size_t size)
    {
        const std::string path = folder.path("blob.res");
        writeBytes(path, counting(size));
        ASImageResourceStorage store(path.c_str());
        ASImageResourceMgr images(store);
        Ref<ASStorage> storage = openStorageFile(folder.path("index.fcfg"), false);
        EXPECT_TRUE(images.readFromStorage(storage.get(), 0));
        EXPECT_EQ(images.getItemsNum(), 2);
        int count = 0;
        for (int i = 0; i < images.getItemsNum(); ++i)
            count += static_cast<int>(images.getItemWithIndex(i)->getImgInfoList().size());
        return count;
    }

    TempFolder folder;
};

TEST_F(IndexAgainstBlob, ReadsBackWhatWasWritten)
{
    ASImageResourceStorage store(folder.path("written.res").c_str());
    ASImageResourceMgr images(store);
    Ref<ASStorage> storage = openStorageFile(folder.path("index.fcfg"), false);
    ASSERT_TRUE(images.readFromStorage(storage.get(), 0));
    // The index was written under number 0 only, so reading number 1 fails.
    EXPECT_FALSE(images.readFromStorage(storage.get(), 1));
    ASSERT_EQ(images.getItemsNum(), 2);
    const ASImageResourceItem* first = images.getItemWithIndex(0);
    EXPECT_EQ(first->getResID(), 1);
    EXPECT_EQ(first->getDataFormat(), 1);
    // State 64 is the second image added, so it starts at offset 10.
    const ASImageInfo* info = first->getImageWith(64);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getWidth(), 64);
    EXPECT_EQ(info->getHeight(), 64);
    EXPECT_EQ(info->getOffsetInStorage(), 10u);
    EXPECT_EQ(info->getLengthOfStorage(), 10u);
    EXPECT_EQ(images.getItemWithIndex(1)->getDataFormat(), 2);
}

TEST_F(IndexAgainstBlob, ImagesOutsideAShortBlobAreDropped)
{
    // A 30-byte blob holds all three images. At 25 the image at [20,30) no longer fits, at 15 only
    // [0,10) does, and at 0 none do.
    EXPECT_EQ(imagesReadWithBlobOf(30), 3);
    EXPECT_EQ(imagesReadWithBlobOf(25), 2);
    EXPECT_EQ(imagesReadWithBlobOf(15), 1);
    EXPECT_EQ(imagesReadWithBlobOf(0), 0);
}

TEST(DamagedIndex, HugeLengthsAndOffsetsAreNotTrusted)
{
    TempFolder folder;
    // Writes the index sections by hand so that values the manager would never produce can be read
    // back.
    writeStorageFile(folder.path("index.fcfg"), [](ASStorage* storage) {
        storage->startSection("ASImageResourceMgr_0");
        storage->startSection("ASImageResourceItem_0");
        // No m_dataFormat or size keys are written, so those read back as -1.
        storage->writeIntForKey("m_resID", 1);
        struct Info {
            uint64_t offset;
            uint64_t length;
        };
        // Against the 16-byte blob, the first image's length far exceeds the blob, the second's
        // offset plus length comes to 0x100000010, and only {4, 8} fits, ending at 12.
        const Info infos[] = {{0, 0xFFFFFFFFull}, {0xFFFFFFF0ull, 0x20}, {4, 8}};
        for (int k = 0; k < 3; ++k) {
            const std::string section = "ASImageInfo_" + std::to_string(k);
            storage->startSection(section.c_str());
            storage->writeIntForKey("m_state", static_cast<uint64_t>(k));
            storage->writeIntForKey("m_lengthOfStorage", infos[k].length);
            storage->writeIntForKey("m_offsetInStorage", infos[k].offset);
            storage->endSection(section.c_str());
        }
        storage->endSection("ASImageResourceItem_0");
        storage->endSection("ASImageResourceMgr_0");
    });
    writeBytes(folder.path("blob.res"), counting(16));
    ASImageResourceStorage store(folder.path("blob.res").c_str());
    ASImageResourceMgr images(store);
    Ref<ASStorage> storage = openStorageFile(folder.path("index.fcfg"), false);
    ASSERT_TRUE(images.readFromStorage(storage.get(), 0));
    ASSERT_EQ(images.getItemsNum(), 1);
    const std::vector<ASImageInfo*> kept = images.getItemWithIndex(0)->getImgInfoList();
    ASSERT_EQ(kept.size(), 1u);
    // Only the third image, with state 2, is kept.
    EXPECT_EQ(kept[0]->getState(), 2);
    EXPECT_EQ(kept[0]->getWidth(), -1); // absent keys
    EXPECT_EQ(images.getItemWithIndex(0)->getDataFormat(), -1);
}

} // namespace
