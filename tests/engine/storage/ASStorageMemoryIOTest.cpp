/*
 * Exercises the in-memory byte store alone and with a storage on top of it. The store starts with
 * 10240 bytes and grows in whole 10240-byte steps. Far-off writes leave it unchanged, and reads
 * past its capacity copy nothing but still move the position. A storage writing into it leaves no
 * entry table, and one reading from it loads no entries.
 */
#include "ASStorage.h"
#include "ASStorageEntry.h"
#include "ASStorageMemoryIO.h"

#include "StorageTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace storagetest;

namespace {

// Fixes the direction the store reports through isOut, so one test can make an output store and
// another an input one.
class DirectedMemoryIO : public ASStorageMemoryIO {
public:
    explicit DirectedMemoryIO(bool out) : m_out(out) {}
    bool isOut() override { return m_out; }

private:
    bool m_out;
};

using MemoryPtr = Ref<DirectedMemoryIO>;

TEST(ASStorageMemoryIOTest, GrowsInWholeStepsToFitAWrite)
{
    MemoryPtr io(new DirectedMemoryIO(true));
    EXPECT_EQ(io->length(), 10240u);

    const std::string block(10240, 'z');
    io->seek(10000);
    io->writeBytes(block.data(), block.size());
    // The write ends at 10000 + 10240 = 20240, past the first step, so the capacity rises to two
    // steps, 20480.
    EXPECT_EQ(io->length(), 20480u);
    EXPECT_EQ(io->currentPos(), 20240u);
    EXPECT_EQ(std::string(io->buffer() + 10000, 10240), block);
    // The untouched gap before the write reads as zero.
    EXPECT_EQ(io->buffer()[9999], '\0');
}

TEST(ASStorageMemoryIOTest, ReadsOnlyWithinTheCapacityButAlwaysAdvances)
{
    MemoryPtr io(new DirectedMemoryIO(false));
    io->writeBytes("abcd", 4);

    char out[4] = {'-', '-', '-', '-'};
    io->seek(0);
    EXPECT_EQ(io->readBytes(out, 4), 4u);
    EXPECT_EQ(std::string(out, 4), "abcd");

    memcpy(out, "----", 4);
    io->seek(10238);
    // Bytes 10238 to 10241 reach past the 10240-byte capacity, so nothing is copied and 0 is
    // returned, yet the position still moves on by 4.
    EXPECT_EQ(io->readBytes(out, 4), 0u);
    EXPECT_EQ(std::string(out, 4), "----");
    EXPECT_EQ(io->currentPos(), 10242u);
}

TEST(ASStorageMemoryIOTest, FarWritesDoNotHangOrAllocateWithoutBound)
{
    MemoryPtr io(new DirectedMemoryIO(true));
    io->seek(UINT64_MAX - 2);
    io->writeBytes("abcd", 4);
    io->seek(uint64_t{1} << 62);
    io->writeBytes("abcd", 4);
    io->seek(ASStorageMemoryIO::kMaxCapacity - 2);
    io->writeBytes("abcd", 4);
    EXPECT_EQ(io->length(), 10240u);
}

TEST(ASStorageMemoryIOTest, StorageWritesTheHeaderAndValuesButNoTable)
{
    MemoryPtr io(new DirectedMemoryIO(true));
    {
        StoragePtr storage(new ASStorage(io.get()));
        storage->writeIntForKey("x", 5);
        storage->endWrite();
    }
    Bytes expected;
    appendHeader(expected, 28);
    appendU64(expected, 5);
    EXPECT_EQ(Bytes(io->buffer(), io->buffer() + 28), expected);
    EXPECT_EQ(io->currentPos(), 28u);
    // The table offset 28 counts the 20 header bytes and one 8-byte value, and the byte right
    // after them stays zero because no table follows.
    EXPECT_EQ(io->buffer()[28], '\0');
}

TEST(ASStorageMemoryIOTest, ReadingLoadsNoEntries)
{
    MemoryPtr io(new DirectedMemoryIO(false));
    Bytes header;
    appendHeader(header, 20);
    appendRecord(header, "root", 0, 0, 1);
    appendRecord(header, "k", 0, 0, 0);
    io->writeBytes(reinterpret_cast<const char*>(header.data()), header.size());
    io->seek(0);

    StoragePtr storage(new ASStorage(io.get()));
    EXPECT_EQ(storage->getCurrentEntry()->childCount(), 0u);
    EXPECT_STREQ(storage->getCurrentEntry()->name(), "root");
    // The position stops just past the 20-byte header even though two records follow it.
    EXPECT_EQ(io->currentPos(), 20u);
}

} // namespace
