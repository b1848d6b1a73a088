/*
 * Checks the number-list entries that describe media choices. Each one holds a few integer values
 * and a text description in a 512-byte buffer. The tests cover text handling, value access,
 * copying and the storage round trip, with parameterised suites for the text cases and for the
 * section name each class uses. Storage tests write through a StorageTestFile in one lambda and
 * read it back in a second, so each entry is written and read at the same index.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "ASBitRateDescription.h"
#include "ASChannelDescription.h"
#include "ASFrameRateDescription.h"
#include "ASNumberList.h"
#include "ASResolutionDescription.h"
#include "ASSampleAspectDescription.h"
#include "ASSampleRateDescription.h"
#include "ASStorage.h"
#include "QuenraTestRef.h"
#include "StorageTestFile.h"

namespace {

using quenratest::Ref;
using quenratest::StorageTestFile;

// Folder handed to every StorageTestFile in this file.
constexpr char kStorageFolder[] = "test-tmp/media";

// One text case: the text given to the constructor, the description expected back, and what isAuto
// should report.
struct TextCase {
    const char* text;
    const char* shown;
    bool isAuto;
};

// Names the case in gtest output; a null text is printed as a fixed phrase because streaming a
// null char pointer is undefined.
void PrintTo(const TextCase& c, std::ostream* os)
{
    if (c.text)
        *os << "text \"" << c.text << "\"";
    else
        *os << "no text";
}

class NumberListTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(NumberListTextTest, ShowsTextOrPlaceholderAndDetectsAuto)
{
    const TextCase& c = GetParam();
    // Value 0 is passed so only the text decides the description and the isAuto result.
    Ref<ASBitRateDescription> entry(new ASBitRateDescription(0, c.text));
    EXPECT_STREQ(entry->description(), c.shown);
    EXPECT_EQ(entry->isAuto(), c.isAuto);
}

// Empty and null text both fall back to the placeholder. isAuto matches a leading, case-sensitive
// "Auto", so "Automatic" counts but "auto" and "Aut" do not.
INSTANTIATE_TEST_SUITE_P(Texts, NumberListTextTest,
    ::testing::Values(TextCase { "", "aaa x bbbb", false }, TextCase { nullptr, "aaa x bbbb", false },
        TextCase { "Auto", "Auto", true }, TextCase { "Automatic", "Automatic", true },
        TextCase { "auto", "auto", false }, TextCase { "Aut", "Aut", false },
        TextCase { "128 kbps", "128 kbps", false }),
    [](const ::testing::TestParamInfo<TextCase>& info) {
        // Builds test names from letters, digits and underscores only: null and empty get fixed
        // words, and every other character becomes '_', so "128 kbps" becomes "128_kbps".
        const char* text = info.param.text;
        if (!text)
            return std::string("null");
        if (!*text)
            return std::string("empty");
        std::string name = text;
        for (char& ch : name) {
            // The cast keeps std::isalnum defined for chars above 127.
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        }
        return name;
    });

TEST(NumberList, LongTextIsCutTo511Characters)
{
    // 700 characters overflow the 512-byte buffer; one byte stays for the terminator, leaving 511.
    const std::string text(700, 'x');
    Ref<ASNumberList> entry(new ASNumberList(text.c_str()));
    EXPECT_EQ(std::strlen(entry->description()), 511u);
}

TEST(NumberList, ValueConstructorCopiesTheValues)
{
    // The last value needs more than 32 bits.
    int64_t values[] = { 7, -3, int64_t(1) << 40 };
    Ref<ASSampleAspectDescription> aspect(new ASSampleAspectDescription(16, 9, "16:9"));
    Ref<ASNumberList> entry(new ASNumberList(values, 3, "three"));
    // Changing the caller's array after construction must not disturb the entry; the count is
    // still 3.
    values[0] = 99;
    EXPECT_EQ(entry->valueCount(), 3);
    // The aspect entry keeps its two arguments as num and den.
    EXPECT_EQ(aspect->valueCount(), 2);
    EXPECT_EQ(aspect->num(), 16);
    EXPECT_EQ(aspect->den(), 9);

    // A null array yields an empty list whatever count is passed.
    Ref<ASNumberList> none(new ASNumberList(nullptr, 5, "none"));
    EXPECT_EQ(none->valueCount(), 0);
}

TEST(NumberList, SubclassesNameTheirValues)
{
    Ref<ASResolutionDescription> size(new ASResolutionDescription(1280, 720, "1280x720(16:9 720p)"));
    Ref<ASFrameRateDescription> rate(new ASFrameRateDescription(1001, 30000, "29.97 FPS"));
    Ref<ASSampleRateDescription> sampleRate(new ASSampleRateDescription(44100, "44.1 khz"));
    Ref<ASChannelDescription> channels(new ASChannelDescription(3, "STEREO"));
    Ref<ASBitRateDescription> bitRate(new ASBitRateDescription(128000, "128 kbps"));
    // Each named accessor must return the constructor argument in its position.
    EXPECT_EQ(size->width(), 1280);
    EXPECT_EQ(size->height(), 720);
    EXPECT_EQ(rate->num(), 1001);
    EXPECT_EQ(rate->den(), 30000);
    EXPECT_EQ(sampleRate->size(), 44100);
    EXPECT_EQ(sampleRate->valueCount(), 1);
    EXPECT_EQ(channels->layout(), 3);
    EXPECT_EQ(bitRate->size(), 128000);
}

// Entries built for reading back hold no values; asking them must not read
// past the array.
TEST(NumberList, EntryWithoutValuesReadsZero)
{
    // Default-constructed entries hold no values, so every accessor returns 0 instead of indexing
    // the empty list.
    Ref<ASResolutionDescription> size(new ASResolutionDescription());
    Ref<ASChannelDescription> channels(new ASChannelDescription());
    EXPECT_EQ(size->valueCount(), 0);
    EXPECT_EQ(size->width(), 0);
    EXPECT_EQ(size->height(), 0);
    EXPECT_EQ(channels->layout(), 0);
}

TEST(NumberList, CopiesAreIndependent)
{
    Ref<ASFrameRateDescription> original(new ASFrameRateDescription(1, 25, "25 FPS"));
    // The copy gets its own description buffer and a fresh reference count of 1, not the
    // original's.
    Ref<ASFrameRateDescription> copy(new ASFrameRateDescription(*original));
    copy->setDescription("changed");
    EXPECT_STREQ(original->description(), "25 FPS");
    EXPECT_EQ(copy->den(), 25);
    EXPECT_EQ(copy->retainCount(), 1);

    Ref<ASFrameRateDescription> assigned(new ASFrameRateDescription(1001, 24000, "23.976 FPS"));
    *assigned = *original;
    EXPECT_STREQ(assigned->description(), "25 FPS");
    EXPECT_EQ(assigned->num(), 1);
    EXPECT_EQ(assigned->valueCount(), 2);
}

TEST(NumberListStorage, BitRateEntryRoundTrips)
{
    StorageTestFile file(kStorageFolder);
    file.write([](ASStorage* storage) {
        Ref<ASBitRateDescription> entry(new ASBitRateDescription(128000, "128 kbps"));
        entry->writeToStorage(storage, 3);
    });
    file.read([](ASStorage* storage) {
        Ref<ASBitRateDescription> entry(new ASBitRateDescription());
        // Nothing was written at index 0, so that read must fail; index 3 then succeeds.
        EXPECT_FALSE(entry->readFromStorage(storage, 0));
        ASSERT_TRUE(entry->readFromStorage(storage, 3));
        EXPECT_EQ(entry->valueCount(), 1);
        EXPECT_EQ(entry->size(), 128000);
        EXPECT_STREQ(entry->description(), "128 kbps");
    });
}

TEST(NumberListStorage, LayoutUsesTheFixedKeyNames)
{
    StorageTestFile file(kStorageFolder);
    file.write([](ASStorage* storage) {
        Ref<ASResolutionDescription> entry(new ASResolutionDescription(640, 480, "640x480"));
        entry->writeToStorage(storage, 1);
    });
    file.read([](ASStorage* storage) {
        // The section name is the class name, "_" and the index, here "ASResolutionDescription_1".
        ASSERT_TRUE(storage->startReadSection("ASResolutionDescription_1"));
        uint64_t length = 0;
        char* text = storage->readBytesForKey("m_strDescription", &length);
        ASSERT_NE(text, nullptr);
        // The whole 512-byte buffer is stored, not just the text and its terminator.
        EXPECT_EQ(length, 512u);
        EXPECT_STREQ(text, "640x480");
        free(text);
        EXPECT_EQ(storage->readIntForKey("valueList_0"), 640u);
        EXPECT_EQ(storage->readIntForKey("valueList_1"), 480u);
        // Only two values were written, so the third key is absent and reads back as UINT64_MAX.
        EXPECT_EQ(storage->readIntForKey("valueList_2"), UINT64_MAX);
    });
}

TEST(NumberListStorage, LargeValuesReadBackAsLow32Bits)
{
    StorageTestFile file(kStorageFolder);
    // 2^32 + 5: only the low 32 bits survive the round trip, leaving 5.
    const int64_t big = (int64_t(1) << 32) + 5;
    file.write([&](ASStorage* storage) {
        Ref<ASBitRateDescription> entry(new ASBitRateDescription(big, "big"));
        entry->writeToStorage(storage, 0);
    });
    file.read([](ASStorage* storage) {
        Ref<ASBitRateDescription> entry(new ASBitRateDescription());
        ASSERT_TRUE(entry->readFromStorage(storage, 0));
        EXPECT_EQ(entry->size(), 5);
    });
}

// Each class reads and writes the section named after it; the aspect entry
// uses the base class's name.
struct SectionCase {
    const char* section;
    std::function<ASNumberList*()> make;
};

void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.section; }

class NumberListSectionTest : public ::testing::TestWithParam<SectionCase> {};

TEST_P(NumberListSectionTest, WritesAndReadsItsOwnSection)
{
    const SectionCase& c = GetParam();
    StorageTestFile file(kStorageFolder);
    file.write([&](ASStorage* storage) {
        Ref<ASNumberList> entry(c.make());
        entry->writeToStorage(storage, 4);
    });
    file.read([&](ASStorage* storage) {
        // The section for index 4 must exist under the class-specific name.
        EXPECT_TRUE(storage->validKeyOfCurrentEntry((std::string(c.section) + "_4").c_str()));
        Ref<ASNumberList> written(c.make());
        Ref<ASNumberList> entry(c.make());
        // The read appends to what the constructor gave.
        ASSERT_TRUE(entry->readFromStorage(storage, 4));
        // Built by the same factory, the entry already holds N values before reading, and the read
        // adds the N stored ones. A resolution entry therefore goes from 2 to 4.
        EXPECT_EQ(entry->valueCount(), 2 * written->valueCount());
        EXPECT_STREQ(entry->description(), written->description());
    });
}

INSTANTIATE_TEST_SUITE_P(Classes, NumberListSectionTest,
    ::testing::Values(
        SectionCase { "ASResolutionDescription", [] { return new ASResolutionDescription(1, 2, "r"); } },
        SectionCase { "ASFrameRateDescription", [] { return new ASFrameRateDescription(1, 25, "f"); } },
        SectionCase { "ASSampleRateDescription", [] { return new ASSampleRateDescription(48000, "s"); } },
        SectionCase { "ASChannelDescription", [] { return new ASChannelDescription(3, "c"); } },
        SectionCase { "ASBitRateDescription", [] { return new ASBitRateDescription(64000, "b"); } },
        SectionCase { "ASNumberList", [] { return new ASSampleAspectDescription(4, 3, "a"); } }),
    [](const ::testing::TestParamInfo<SectionCase>& info) { return std::string(info.param.section); });

TEST(NumberListStorage, UnterminatedStoredTextIsCut)
{
    StorageTestFile file(kStorageFolder);
    file.write([](ASStorage* storage) {
        // A full buffer of 'z' with no terminator, written straight into the bit-rate section with
        // no value keys.
        const std::string junk(ASNumberList::kDescriptionSize, 'z');
        storage->startSection("ASBitRateDescription_0");
        storage->writeStringForKey("m_strDescription", junk.data(), ASNumberList::kDescriptionSize);
        storage->endSection("ASBitRateDescription_0");
    });
    file.read([](ASStorage* storage) {
        Ref<ASBitRateDescription> entry(new ASBitRateDescription(1, "before"));
        ASSERT_TRUE(entry->readFromStorage(storage, 0));
        // Reading cuts the stored text at 511 characters so the buffer stays terminated.
        EXPECT_EQ(std::strlen(entry->description()), 511u);
        // No value keys were stored, so the constructor's single value is all that remains.
        EXPECT_EQ(entry->valueCount(), 1);
    });
}

TEST(NumberListStorage, AbsentTextLeavesTheTextAlone)
{
    StorageTestFile file(kStorageFolder);
    file.write([](ASStorage* storage) {
        // A section holding one value and no description key.
        storage->startSection("ASChannelDescription_0");
        storage->writeIntForKey("valueList_0", 4);
        storage->endSection("ASChannelDescription_0");
    });
    file.read([](ASStorage* storage) {
        Ref<ASChannelDescription> entry(new ASChannelDescription());
        entry->setDescription("MONO");
        ASSERT_TRUE(entry->readFromStorage(storage, 0));
        // With no m_strDescription key, the text set before the read is kept.
        EXPECT_STREQ(entry->description(), "MONO");
        EXPECT_EQ(entry->layout(), 4);
    });
}

} // namespace
