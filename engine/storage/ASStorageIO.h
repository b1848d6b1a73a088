#pragma once

#include "ASObject.h"

#include <cstdint>

class ASStorageEntry;

// Byte channel under an ASStorage. A channel is opened for writing or for
// reading, never both (isOut() tells which).
class ASStorageIO : public ASObject {
public:
    // Size of one entry record in the entry table: length, offset, name, child count.
    static constexpr uint64_t kRecordSize = 8 + 8 + 128 + 4;

    ~ASStorageIO() override;

    virtual void seek(uint64_t position) = 0;
    virtual uint64_t length() = 0;
    virtual uint64_t currentPos() = 0;
    virtual void writeBytes(const char* data, uint64_t n) = 0;
    // Returns how many bytes were read: fewer than n at the end of the data
    // and 0 on a channel that could not be opened.
    virtual uint64_t readBytes(char* data, uint64_t n) = 0;
    // Loads the entry table found at tableOffset into `root` (its name,
    // offset, length and children).
    virtual void readEntry(ASStorageEntry* root, uint64_t tableOffset) = 0;
    // Writes the entry table of `root` at the current position.
    virtual void writeEntry(ASStorageEntry* root) = 0;
    virtual bool isOut() = 0;
    virtual void flush() = 0;
};
