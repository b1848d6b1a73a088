/*
 * Round-trips values through file-backed storages and checks the exact bytes written. A file is a
 * 20-byte header holding the table offset, then the values, then the 148-byte entry records, with
 * the root first and each section before its keys. Readers enter a named section with
 * startReadSection and leave it with endReadSection, and a key is looked up only among the current
 * entry's children. Missing keys and files, older headers, failing writes and ASStorageObject
 * subclasses are covered too.
 */
#include "ASStorage.h"
#include "ASStorageEntry.h"
#include "ASStorageObject.h"

#include "StorageTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

using namespace storagetest;

namespace {

// This is what readIntForKey returns for a key it cannot find. A stored value never reads back as
// this, because reads keep only the low 32 bits.
constexpr uint64_t kAbsent = UINT64_MAX;

// reopen opens the same path for reading, so a test can write once through writeFile and then read
// back what it produced.
class ASStorageTest : public ::testing::Test {
protected:
    // Runs `write` on a fresh storage, finishes it and returns the file's bytes.
    template <typename Write>
    Bytes writeFile(Write write)
    {
        {
            StoragePtr storage = openStorageFile(path, true);
            write(*storage);
            storage->endWrite();
        }
        return readFileBytes(path);
    }

    StoragePtr reopen() { return openStorageFile(path, false); }

    const std::string path = testFilePath();
};

TEST_F(ASStorageTest, FinishedAtOnceHoldsHeaderAndRootRecord)
{
    Bytes expected;
    appendHeader(expected, 20);
    appendRecord(expected, "root", 0, 0, 0);
    // 20 header bytes plus one record of 8 length, 8 offset, 128 name and 4 child-count bytes make
    // 168.
    ASSERT_EQ(expected.size(), 168u);

    EXPECT_EQ(writeFile([](ASStorage&) {}), expected);
}

TEST_F(ASStorageTest, SectionWithIntegerKeyLaysOutValueThenTable)
{
    const Bytes bytes = writeFile([](ASStorage& s) {
        s.startSection("A");
        s.writeIntForKey("x", 5);
        s.endSection("A");
    });

    Bytes expected;
    // The one 8-byte value sits at 20, right after the header, so the table starts at 28. The
    // records run root, A, then x, with length 8 and offset 20.
    appendHeader(expected, 28);
    appendU64(expected, 5);
    appendRecord(expected, "root", 0, 0, 1);
    appendRecord(expected, "A", 0, 0, 1);
    appendRecord(expected, "x", 8, 20, 0);
    EXPECT_EQ(bytes, expected);
}

TEST_F(ASStorageTest, ValuesAreReadOnlyInsideTheirSection)
{
    writeFile([](ASStorage& s) {
        s.startSection("A");
        s.writeIntForKey("x", 5);
        s.endSection("A");
    });
    StoragePtr storage = reopen();

    // At the root x is not visible, because it belongs to A.
    EXPECT_EQ(storage->readIntForKey("x"), kAbsent);
    EXPECT_FALSE(storage->validKeyOfCurrentEntry("x"));
    ASSERT_TRUE(storage->startReadSection("A"));
    EXPECT_STREQ(storage->getCurrentEntry()->name(), "A");
    EXPECT_TRUE(storage->validKeyOfCurrentEntry("x"));
    EXPECT_EQ(storage->readIntForKey("x"), 5u);
    storage->endReadSection("A");
    EXPECT_STREQ(storage->getCurrentEntry()->name(), "root");
    // A failed startReadSection leaves the current entry where it was.
    EXPECT_FALSE(storage->startReadSection("B"));
    EXPECT_STREQ(storage->getCurrentEntry()->name(), "root");
}

TEST_F(ASStorageTest, IntegersReadBackTheirLow32Bits)
{
    struct Case {
        uint64_t stored;
        uint64_t read;
    };
    // A value above 32 bits loses its high half, so 2^32 + 7 reads as 7 and UINT64_MAX reads as
    // 0xffffffff, which is still different from kAbsent.
    const Case cases[] = {
        {0, 0},
        {(uint64_t{1} << 32) + 7, 7},
        {0xffffffffu, 0xffffffffu},
        {UINT64_MAX, 0xffffffffu},
    };
    writeFile([&](ASStorage& s) {
        for (size_t i = 0; i < std::size(cases); ++i)
            s.writeIntForKey(std::to_string(i).c_str(), cases[i].stored);
    });
    StoragePtr storage = reopen();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(storage->readIntForKey(std::to_string(i).c_str()), cases[i].read) << "stored " << cases[i].stored;
}

TEST_F(ASStorageTest, AbsentKeysLeaveEverythingAsItWas)
{
    writeFile([](ASStorage& s) { s.writeIntForKey("present", 1); });
    StoragePtr storage = reopen();

    // Every reader reports an absent key without side effects. The fixed-size string read leaves
    // the buffer untouched, and the bytes read returns null with the length set to 0.
    EXPECT_EQ(storage->readIntForKey("missing"), kAbsent);
    EXPECT_EQ(storage->readStringForKey("missing"), nullptr);
    char buffer[8] = {'u', 'n', 't', 'o', 'u', 'c', 'h', 'd'};
    storage->readStringForKey("missing", buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, sizeof buffer), "untouchd");
    uint64_t length = 77;
    EXPECT_EQ(storage->readBytesForKey("missing", &length), nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(storage->validKeyOfCurrentEntry("missing"));
}

TEST_F(ASStorageTest, DuplicateNamesResolveToTheFirst)
{
    writeFile([](ASStorage& s) {
        s.startSection("S");
        s.writeIntForKey("k", 1);
        s.writeIntForKey("k", 2);
        s.endSection("S");
        s.startSection("S");
        s.writeIntForKey("k", 3);
        s.endSection("S");
    });
    StoragePtr storage = reopen();

    ASSERT_TRUE(storage->startReadSection("S"));
    // The second value written under k is stored, but lookups return the first, 1, on every read.
    EXPECT_EQ(storage->readIntForKey("k"), 1u);
    EXPECT_EQ(storage->readIntForKey("k"), 1u);
    storage->endReadSection("S");
    ASSERT_TRUE(storage->startReadSection("S"));
    // Reopening S finds the first section again, with its two k records, not the later one holding
    // 3.
    EXPECT_EQ(storage->getCurrentEntry()->childCount(), 2u);
}

TEST_F(ASStorageTest, StringKeepsItsTerminatorAndFixedFormsCopyExactly)
{
    const char fixed[6] = {'a', '\0', 'b', '\0', 'c', 'd'};
    const Bytes bytes = writeFile([&](ASStorage& s) {
        s.writeStringForKey("s", "abc");
        s.writeStringForKey("f", fixed, sizeof fixed);
        s.writeStringForKey("null", nullptr);
    });
    // "abc\0" then the six fixed bytes, then the table at 30.
    EXPECT_EQ(u64At(bytes, 12), 30u);
    EXPECT_EQ(std::string(bytes.begin() + 20, bytes.begin() + 30), std::string("abc\0a\0b\0cd", 10));

    StoragePtr storage = reopen();
    EXPECT_FALSE(storage->validKeyOfCurrentEntry("null"));
    // childAt(0) is s, and its recorded length of 4 includes the terminator.
    EXPECT_EQ(storage->getCurrentEntry()->childAt(0)->length(), 4u);

    MallocPtr text(storage->readStringForKey("s"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text.get(), 4), std::string("abc\0", 4));

    char buffer[6];
    memset(buffer, 'x', sizeof buffer);
    storage->readStringForKey("f", buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, 6), std::string(fixed, 6));

    // A fixed-size read takes n bytes from the value's position whatever it
    // stored: "abc\0" followed by the fixed value's first two bytes.
    memset(buffer, 'x', sizeof buffer);
    storage->readStringForKey("s", buffer, 6);
    EXPECT_EQ(std::string(buffer, 6), std::string("abc\0a\0", 6));

    memset(buffer, 'x', sizeof buffer);
    storage->readStringForKey("f", buffer, 2);
    // A shorter fixed read copies just n bytes and leaves the rest of the buffer as it was.
    EXPECT_EQ(std::string(buffer, 6), std::string("a\0xxxx", 6));
}

TEST_F(ASStorageTest, BytesComeBackWithTheirLength)
{
    const char data[] = {'\x00', '\xff', '\x10', '\x00', '\x7f'};
    writeFile([&](ASStorage& s) {
        s.writeBytesForKey("b", data, sizeof data);
        s.writeBytesForKey("empty", data, 0);
    });
    StoragePtr storage = reopen();

    uint64_t length = 0;
    // The result is released with free through MallocPtr, and the value's size comes back in
    // length.
    MallocPtr bytes(storage->readBytesForKey("b", &length));
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(length, sizeof data);
    EXPECT_EQ(memcmp(bytes.get(), data, sizeof data), 0);

    // Present but empty is still present.
    length = 9;
    MallocPtr empty(storage->readBytesForKey("empty", &length));
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(length, 0u);
}

TEST_F(ASStorageTest, NestedSectionsRoundTrip)
{
    writeFile([](ASStorage& s) {
        s.startSection("outer");
        s.writeIntForKey("a", 1);
        s.startSection("inner");
        s.writeStringForKey("name", "deep");
        s.endSection("inner");
        s.writeIntForKey("b", 2);
        s.endSection("outer");
        s.writeIntForKey("top", 3);
    });
    StoragePtr storage = reopen();

    // top was written after outer closed, so it lives at the root and reads without entering any
    // section.
    EXPECT_EQ(storage->readIntForKey("top"), 3u);
    ASSERT_TRUE(storage->startReadSection("outer"));
    EXPECT_EQ(storage->readIntForKey("a"), 1u);
    EXPECT_EQ(storage->readIntForKey("b"), 2u);
    ASSERT_TRUE(storage->startReadSection("inner"));
    MallocPtr name(storage->readStringForKey("name"));
    EXPECT_STREQ(name.get(), "deep");
    storage->endReadSection("inner");
    storage->endReadSection("outer");
    EXPECT_STREQ(storage->getCurrentEntry()->name(), "root");
}

TEST_F(ASStorageTest, UnpairedEndStaysAtTheRoot)
{
    writeFile([](ASStorage& s) {
        // An end with no open section is ignored, so k below is stored at the root.
        s.endSection("nothing open");
        s.writeIntForKey("k", 4);
    });
    StoragePtr storage = reopen();
    storage->endReadSection("nothing open");
    EXPECT_EQ(storage->readIntForKey("k"), 4u);
}

TEST_F(ASStorageTest, NameSetTwiceKeepsTheOldTailInTheTable)
{
    const Bytes bytes = writeFile([](ASStorage& s) {
        s.startSection("abcdef");
        s.endSection("abcdef");
        // The writer's name field keeps what lay behind the new NUL.
        s.getCurrentEntry()->childAt(0)->setName("xy");
    });
    // The 20 header bytes, the 148-byte root record, then the section record's 16 bytes of length
    // and offset give where its name field starts.
    const size_t nameAt = 20 + 148 + 16;
    EXPECT_EQ(std::string(bytes.begin() + nameAt, bytes.begin() + nameAt + 8), std::string("xy\0def\0\0", 8));
}

TEST(ASStorageMissingFileTest, ReadsAsEmpty)
{
    const std::string path = testFilePath(".missing");
    std::filesystem::remove(path);
    StoragePtr storage = openStorageFile(path, false);

    EXPECT_FALSE(storage->startReadSection("A"));
    // The root cannot be entered by its own name, since sections are looked up among the current
    // entry's children.
    EXPECT_FALSE(storage->startReadSection("root"));
    EXPECT_EQ(storage->readIntForKey("x"), kAbsent);
    EXPECT_EQ(storage->getCurrentEntry()->childCount(), 0u);
}

TEST(ASStorageMissingFileTest, WritingIntoAMissingFolderIsSilent)
{
    const std::string path = testFilePath("-no-such-folder/file.fcfg");
    StoragePtr storage = openStorageFile(path, true);
    storage->writeIntForKey("k", 1);
    storage->endWrite();
    // No file appears, and none of the calls stops the test.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A writer learns whether its file took every byte: one that cannot be
// created, or a full disk, is no file to keep.
TEST(ASStorageFileIOTest, WriteFailedTellsAFileThatDidNotTakeItsBytes)
{
    struct Case {
        const char* name;
        std::string path;
        bool failed;
    };
    const Case cases[] = {
        {"writable file", testFilePath(), false},
        {"missing folder", testFilePath("-no-such-folder/file.fcfg"), true},
        {"full disk", "/dev/full", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test keeps the reference made by new so it can ask writeFailed after the storage is
        // gone, then drops it with release.
        auto* io = new ASStorageFileIO(c.path.c_str(), true);
        {
            StoragePtr storage(new ASStorage(io));
            storage->startSection("S");
            storage->writeStringForKey("text", std::string(64 * 1024, 'x').c_str());
            storage->endSection("S");
            storage->endWrite();
        }
        EXPECT_EQ(io->writeFailed(), c.failed);
        io->release();
    }
}

// A file of the older layout without the magic: `version`, the table offset,
// then the value 42 at 16 stored under "v". Returns its path.
std::string olderHeaderFile(uint64_t version)
{
    Bytes bytes;
    appendU64(bytes, version);
    // 24 covers the two 8-byte header fields and the 8-byte value 42 that follows them.
    appendU64(bytes, 24);
    appendU64(bytes, 42);
    appendRecord(bytes, "root", 0, 0, 1);
    appendRecord(bytes, "v", 8, 16, 0);
    const std::string path = testFilePath();
    writeFileBytes(path, bytes);
    return path;
}

TEST(ASStorageOlderHeaderTest, ReadsWithoutMagic)
{
    // Only the low 32 bits of the version count.
    const std::string path = olderHeaderFile((uint64_t{3} << 32) | 11);
    StoragePtr storage = openStorageFile(path, false);
    EXPECT_EQ(storage->readIntForKey("v"), 42u);
}

TEST(ASStorageOlderHeaderTest, OtherVersionOpensEmpty)
{
    // The low 32 bits of 12 differ from 11, the version appendHeader writes, so the file reads as
    // holding no keys.
    const std::string path = olderHeaderFile(12);
    StoragePtr storage = openStorageFile(path, false);
    EXPECT_FALSE(storage->validKeyOfCurrentEntry("v"));
}

// A persisted class the way the catalogue and the editor write theirs.
class Volume : public ASStorageObject {
public:
    // Returns false without reading anything when the section for this index is absent. Otherwise
    // it reads level and leaves the section again, so the storage is back where it started.
    bool readFromStorage(ASStorage* storage, int index) override
    {
        const std::string section = sectionName("Volume", index);
        if (!storage->startReadSection(section.c_str()))
            return false;
        level = storage->readIntForKey("level");
        storage->endReadSection(section.c_str());
        return true;
    }
    // Writes level inside the section named for this index, so objects with different indexes do
    // not share keys.
    void writeToStorage(ASStorage* storage, int index) override
    {
        const std::string section = sectionName("Volume", index);
        storage->startSection(section.c_str());
        storage->writeIntForKey("level", level);
        storage->endSection(section.c_str());
    }
    uint64_t level = 0;
};

TEST(ASStorageObjectTest, SectionNamesJoinClassAndIndex)
{
    EXPECT_EQ(ASStorageObject::sectionName("ASFormatDescription", 3), "ASFormatDescription_3");
    // The index is written as a signed decimal, so -1 gives X_-1.
    EXPECT_EQ(ASStorageObject::sectionName("X", -1), "X_-1");
}

TEST(ASStorageObjectTest, ObjectsFindTheirOwnSection)
{
    const std::string path = testFilePath();
    {
        StoragePtr storage = openStorageFile(path, true);
        Volume loud;
        loud.level = 90;
        loud.writeToStorage(storage.get(), 2);
        storage->endWrite();
    }
    StoragePtr storage = openStorageFile(path, false);
    Volume read;
    ASSERT_TRUE(read.readFromStorage(storage.get(), 2));
    EXPECT_EQ(read.level, 90u);
    // Index 1 was never written, so this read fails.
    EXPECT_FALSE(read.readFromStorage(storage.get(), 1));
    // The earlier reads each closed their section, so the storage is back at the root and finds
    // Volume_2 again.
    EXPECT_TRUE(storage->startReadSection("Volume_2"));
}

} // namespace
