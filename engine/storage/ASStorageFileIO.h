#pragma once

#include "ASStorageIO.h"

#include <fstream>

// A storage channel on a file, opened shareable (other processes may read and
// write it meanwhile). A file that cannot be opened is not reported by the
// channel's operations: it then reads zero bytes everywhere and loses what is
// written (writeFailed() tells a writer).
//
// Reading trusts nothing in the file: the entry table is parsed without
// recursion, never past the end of the file and at most kMaxDepth levels
// deep. A table that goes bad part way keeps the entries read before the
// fault; one that is bad from the start leaves the root without children.
class ASStorageFileIO : public ASStorageIO {
public:
    // Deepest nesting of records the reader accepts below the root; a record
    // deeper than this ends the table.
    static constexpr int kMaxDepth = 256;

    // `path` is not copied: the caller keeps it alive while this object lives.
    // out = true creates or truncates the file for writing, false opens it for reading.
    ASStorageFileIO(const char* path, bool out);
    ~ASStorageFileIO() override;

    void seek(uint64_t position) override;
    // Always 0.
    uint64_t length() override;
    uint64_t currentPos() override;
    void writeBytes(const char* data, uint64_t n) override;
    uint64_t readBytes(char* data, uint64_t n) override;
    void readEntry(ASStorageEntry* root, uint64_t tableOffset) override;
    void writeEntry(ASStorageEntry* root) override;
    bool isOut() override;
    void flush() override;
    // Whether the file could not be created or a write or flush failed (a
    // full disk): what it holds then is not what was written. A seek does
    // not clear it.
    bool writeFailed() const { return m_writeFailed; }

private:
    // Bytes in the file being read now; 0 when it could not be opened.
    uint64_t fileSize();
    bool readRecord(ASStorageEntry* entry, int32_t* childCount);
    void writeRecord(const ASStorageEntry* entry);

    bool m_isOut;
    const char* m_path;
    std::ofstream m_out;
    std::ifstream m_in;
    bool m_writeFailed = false;
};
