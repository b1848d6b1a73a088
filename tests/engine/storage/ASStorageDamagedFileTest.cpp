/*
 * Builds damaged storage files byte by byte, opens each one and checks that loading keeps only
 * records that fit. Each table row gives a file builder, the number of entries expected below the
 * root (or -1 when any count will do), and an extra check on the opened storage. The shared test
 * then bounds the entry count by the file size. It reads every root key three ways, requiring each
 * returned length to stay within the file.
 */
#include "ASStorage.h"
#include "ASStorageEntry.h"
#include "ASStorageFileIO.h"

#include "StorageTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>
#include <string>

using namespace storagetest;

namespace {

// What readIntForKey returns when a key cannot be read.
constexpr uint64_t kAbsent = UINT64_MAX;

// Entries below the root, counted without recursion.
size_t entriesBelow(const ASStorageEntry* root)
{
    // An explicit stack avoids recursion on the 10,000-level case. Each entry adds its direct
    // children, so the root itself is not counted.
    size_t count = 0;
    std::vector<const ASStorageEntry*> todo{root};
    while (!todo.empty()) {
        const ASStorageEntry* entry = todo.back();
        todo.pop_back();
        count += entry->childCount();
        for (size_t i = 0; i < entry->childCount(); ++i)
            todo.push_back(entry->childAt(i));
    }
    return count;
}

Bytes garbage(size_t n, unsigned seed)
{
    // A fixed seed gives the same bytes on every run.
    std::mt19937 random(seed);
    Bytes bytes(n);
    for (auto& b : bytes)
        b = static_cast<unsigned char>(random());
    return bytes;
}

// Magic text and an 8-byte value cut back to 17 bytes, shorter than the 20-byte header.
Bytes truncatedHeader()
{
    Bytes bytes;
    appendText(bytes, "fcfg", 4);
    appendU64(bytes, 11);
    bytes.resize(17);
    return bytes;
}

// The table sits at 28, and bytes 20..27 hold the value 6, which keys "a" and "b" both point at
// with length 8. Only two child records follow, whatever count the root claims.
Bytes huge(int32_t rootChildren)
{
    Bytes bytes;
    appendHeader(bytes, 28);
    appendU64(bytes, 6);
    appendRecord(bytes, "root", 0, 0, rootChildren);
    appendRecord(bytes, "a", 8, 20, 0);
    appendRecord(bytes, "b", 8, 20, 0);
    return bytes;
}

// The root expects two children but S claims 1000 and swallows k, so only S and k load.
Bytes sectionClaimingTooMany()
{
    Bytes bytes;
    appendHeader(bytes, 20);
    appendRecord(bytes, "root", 0, 0, 2);
    appendRecord(bytes, "S", 0, 0, 1000);
    appendRecord(bytes, "k", 0, 0, 0);
    return bytes;
}

Bytes tableOffset(uint64_t offset)
{
    Bytes bytes;
    appendHeader(bytes, offset);
    appendRecord(bytes, "root", 0, 0, 1);
    appendRecord(bytes, "k", 0, 0, 0);
    return bytes;
}

// Header, then eight bytes of text at offset 20, then the table at 28 with one key k whose length
// and offset are given.
Bytes keyAt(uint64_t length, uint64_t offset)
{
    Bytes bytes;
    appendHeader(bytes, 28);
    appendText(bytes, "abcdefgh", 8);
    appendRecord(bytes, "root", 0, 0, 1);
    appendRecord(bytes, "k", length, offset, 0);
    return bytes;
}

// A chain of single-child sections named "d", depth levels deep.
Bytes deepNesting(int depth)
{
    Bytes bytes;
    appendHeader(bytes, 20);
    appendRecord(bytes, "root", 0, 0, 1);
    for (int i = 0; i < depth; ++i)
        appendRecord(bytes, "d", 0, 0, i + 1 < depth ? 1 : 0);
    return bytes;
}

// Each record is two 8-byte values, a 128-byte name and a 4-byte child count, 148 bytes in all.
// Here the names fill all 128 bytes with no terminator.
Bytes unterminatedNames()
{
    Bytes bytes;
    appendHeader(bytes, 20);
    appendRecord(bytes, "root", 0, 0, 2);
    for (int i = 0; i < 2; ++i) {
        appendU64(bytes, 0);
        appendU64(bytes, 0);
        bytes.insert(bytes.end(), 128, static_cast<unsigned char>('n'));
        appendI32(bytes, 0);
    }
    return bytes;
}

Bytes validHeaderThenGarbage()
{
    Bytes bytes;
    appendHeader(bytes, 20);
    // Forty record-sized blocks of noise after a sound header.
    const Bytes noise = garbage(148 * 40, 7);
    bytes.insert(bytes.end(), noise.begin(), noise.end());
    return bytes;
}

struct DamagedFile {
    const char* name;
    std::function<Bytes()> make;
    // Entries that must survive below the root; -1 when any number is sound.
    long entries;
    std::function<void(ASStorage&)> check;
};

void noCheck(ASStorage&) {}

// A 128-byte unterminated name loads as 127 characters.
const std::string kLongName(127, 'n');

// One row per damaged file. Offsets and lengths above 32 bits are taken by their low 32 bits, so a
// table at 2^32 + 20 still loads its key. The just-past-the-end file is 28 + 2 * 148 = 324 bytes:
// a value at 20 may be 304 long, and 305 is refused.
const DamagedFile kDamagedFiles[] = {
    {"EmptyFile", [] { return Bytes(); }, 0, noCheck},
    {"TruncatedHeader", truncatedHeader, 0, noCheck},
    {"TruncatedOlderHeader", [] { Bytes b; appendU64(b, 11); return b; }, 0, noCheck},
    {"RootClaimsMaxChildren", [] { return huge(INT32_MAX); }, 2,
     [](ASStorage& s) { EXPECT_EQ(s.readIntForKey("b"), 6u); }},
    {"NegativeChildCount", [] { return huge(-5); }, 0, noCheck},
    {"SectionClaimsMoreThanFollow", sectionClaimingTooMany, 2,
     [](ASStorage& s) { EXPECT_TRUE(s.startReadSection("S")); EXPECT_TRUE(s.validKeyOfCurrentEntry("k")); }},
    {"TableOffsetPastTheEnd", [] { return tableOffset(1u << 20); }, 0, noCheck},
    {"TableOffsetHigherThan32Bits", [] { return tableOffset((uint64_t{1} << 32) + 20); }, 1, noCheck},
    {"TableCutInARecord", [] { Bytes b = tableOffset(20); b.resize(b.size() - 1); return b; }, 0, noCheck},
    {"ValueOffsetPastTheEnd", [] { return keyAt(8, 1u << 20); }, 1,
     [](ASStorage& s) {
         EXPECT_EQ(s.readIntForKey("k"), kAbsent);
         EXPECT_EQ(s.readStringForKey("k"), nullptr);
         // length starts at 1 so the check sees the failed call reset it to 0.
         uint64_t length = 1;
         EXPECT_EQ(s.readBytesForKey("k", &length), nullptr);
         EXPECT_EQ(length, 0u);
         // A failed read into a caller buffer must leave the buffer unchanged.
         char buffer[4] = {'k', 'e', 'e', 'p'};
         s.readStringForKey("k", buffer, 4);
         EXPECT_EQ(std::string(buffer, 4), "keep");
     }},
    {"ValueLengthPastTheEnd", [] { return keyAt(0xffffffffu, 20); }, 1,
     [](ASStorage& s) {
         EXPECT_EQ(s.readStringForKey("k"), nullptr);
         uint64_t length = 1;
         EXPECT_EQ(s.readBytesForKey("k", &length), nullptr);
         EXPECT_EQ(length, 0u);
         // The integer read of the same key still returns the bytes at offset 20, although the
         // string and byte reads are refused.
         EXPECT_EQ(s.readIntForKey("k"), 0x64636261u);
     }},
    {"ValueLengthJustPastTheEnd", [] { return keyAt(28 + 2 * 148 - 20 + 1, 20); }, 1,
     [](ASStorage& s) { EXPECT_EQ(s.readStringForKey("k"), nullptr); }},
    {"ValueLengthAbove32Bits", [] { return keyAt((uint64_t{1} << 32) + 3, 20); }, 1,
     [](ASStorage& s) {
         uint64_t length = 0;
         MallocPtr bytes(s.readBytesForKey("k", &length));
         ASSERT_NE(bytes, nullptr);
         // Length 2^32 + 3 is read as 3, giving "abc".
         EXPECT_EQ(std::string(bytes.get(), length), "abc");
     }},
    {"TenThousandLevels", [] { return deepNesting(10000); }, ASStorageFileIO::kMaxDepth,
     [](ASStorage& s) {
         int depth = 0;
         // Walks down the chain; loading stops at kMaxDepth levels, so only that many sections
         // open.
         while (s.startReadSection("d"))
             ++depth;
         EXPECT_EQ(depth, ASStorageFileIO::kMaxDepth);
     }},
    {"UnterminatedNames", unterminatedNames, 2,
     [](ASStorage& s) {
         const ASStorageEntry* root = s.getCurrentEntry();
         // Both names are cut to 127 characters and can still be opened by that name.
         EXPECT_EQ(root->childAt(0)->name(), kLongName);
         EXPECT_EQ(root->childAt(1)->name(), kLongName);
         EXPECT_TRUE(s.startReadSection(kLongName.c_str()));
     }},
    {"Garbage", [] { return garbage(4096, 1); }, -1, noCheck},
    {"ValidHeaderThenGarbage", validHeaderThenGarbage, -1, noCheck},
};

void PrintTo(const DamagedFile& file, std::ostream* os) { *os << file.name; }

class ASStorageDamagedFileTest : public ::testing::TestWithParam<DamagedFile> {};

TEST_P(ASStorageDamagedFileTest, OpensAndReadsOnlyWhatIsSound)
{
    const DamagedFile& file = GetParam();
    const Bytes bytes = file.make();
    const std::string path = testFilePath();
    writeFileBytes(path, bytes);

    StoragePtr storage = openStorageFile(path, false);
    const size_t entries = entriesBelow(storage->getCurrentEntry());
    if (file.entries >= 0) {
        EXPECT_EQ(entries, static_cast<size_t>(file.entries));
    }
    // Each record takes 148 bytes, so no file can yield more entries than its size divided by 148.
    EXPECT_LE(entries, bytes.size() / 148);

    file.check(*storage);

    // Every value read must stay inside the file, whatever the table says.
    const ASStorageEntry* current = storage->getCurrentEntry();
    for (size_t i = 0; i < current->childCount(); ++i) {
        const char* key = current->childAt(i)->name();
        storage->readIntForKey(key);
        // MallocPtr frees each returned buffer; a null result is allowed.
        MallocPtr text(storage->readStringForKey(key));
        uint64_t length = 0;
        MallocPtr value(storage->readBytesForKey(key, &length));
        EXPECT_LE(length, bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ASStorageDamagedFileTest, ::testing::ValuesIn(kDamagedFiles),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
