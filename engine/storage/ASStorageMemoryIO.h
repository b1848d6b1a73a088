#pragma once

#include "ASStorageIO.h"

#include <vector>

// A storage channel on a growing memory buffer. It keeps no entry table:
// readEntry() only seeks to the table offset, writeEntry() and flush() do
// nothing. The direction (isOut()) is left to a subclass.
class ASStorageMemoryIO : public ASStorageIO {
public:
    static constexpr uint64_t kInitialCapacity = 10240;
    static constexpr uint64_t kGrowthStep = 10240;
    // Storage files address their bytes through 32 bits, so the buffer never
    // needs to grow past 4 GiB.
    static constexpr uint64_t kMaxCapacity = uint64_t{1} << 32;

    ASStorageMemoryIO();
    ~ASStorageMemoryIO() override;

    void seek(uint64_t position) override;
    // The capacity of the buffer, not the bytes written.
    uint64_t length() override;
    uint64_t currentPos() override;
    // Grows the buffer in steps of kGrowthStep until the write fits, copies
    // and advances. A write that would end past kMaxCapacity does nothing.
    void writeBytes(const char* data, uint64_t n) override;
    // Copies only when the whole range lies inside the capacity (returns n),
    // else copies nothing (returns 0); advances the position either way.
    uint64_t readBytes(char* data, uint64_t n) override;
    void readEntry(ASStorageEntry* root, uint64_t tableOffset) override;
    void writeEntry(ASStorageEntry* root) override;
    void flush() override;

    // The whole buffer (capacity bytes), borrowed.
    const char* buffer() const { return m_buffer.data(); }

private:
    uint64_t m_position;
    std::vector<char> m_buffer;
    uint64_t m_capacity;
    uint64_t m_growthStep;
};
