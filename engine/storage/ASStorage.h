#pragma once

#include "ASObject.h"

#include <cstdint>

class ASStorageEntry;
class ASStorageHeader;
class ASStorageIO;

// A tree of named sections whose leaves are named values, over one channel.
// One storage serves one pass: writing (values are appended as they come, the
// tree is written by endWrite()) or reading (the tree is loaded on
// construction, each value is read when asked for). Not thread-safe.
//
// Typical writer:
//   ASStorageIO* io = new ASStorageFileIO(path, true);
//   ASStorage* storage = new ASStorage(io);
//   io->release();
//   object->writeToStorage(storage, 0);
//   storage->endWrite();
//   storage->release();
//
// Lookups search only the direct children of the current entry and take the
// first of that name. Integer and string reads of a value that does not lie
// wholly inside the file report the key as absent.
class ASStorage : public ASObject {
public:
    // Retains `io`. On a writing channel writes the 20-byte header; on a
    // reading channel loads the header and the entry table (a file with
    // neither header form, or one that cannot be read, opens empty).
    explicit ASStorage(ASStorageIO* io);
    // Releases the channel, the tree and the header; does not call endWrite().
    ~ASStorage() override;

    // Writing.
    void startSection(const char* name);
    // The current entry becomes its parent (the name is not checked); at the
    // root it stays the root.
    void endSection(const char* name);
    void writeIntForKey(const char* key, uint64_t value);
    // Stores the text with its NUL; does nothing when text is null.
    void writeStringForKey(const char* key, const char* text);
    // Stores exactly n bytes of buffer, whatever they hold.
    void writeStringForKey(const char* key, const char* buffer, int n);
    void writeBytesForKey(const char* key, const char* data, uint64_t n);
    // Writes the table offset into the header and the entry table after the
    // last value, then flushes. Called once, after the last value.
    void endWrite();

    // Reading.
    // True (and the section becomes current) when it exists.
    bool startReadSection(const char* name);
    // Same as endSection().
    void endReadSection(const char* name);
    // The low 32 bits of the stored value, zero-extended; all ones
    // (UINT64_MAX) when the key is absent or its bytes are not in the file.
    uint64_t readIntForKey(const char* key);
    // A new malloc'ed buffer holding the value's bytes (the caller frees it
    // with free()), with one NUL added after them; null when absent.
    char* readStringForKey(const char* key);
    // Copies n bytes from the value's position into buffer whatever the
    // stored length; bytes past the end of the file leave buffer unchanged
    // there. When absent buffer is unchanged.
    void readStringForKey(const char* key, char* buffer, int n);
    // A new malloc'ed buffer of the stored length (freed with free(), one
    // NUL added after the bytes) and *outLength = that length; when absent
    // or not wholly in the file: null and *outLength = 0.
    char* readBytesForKey(const char* key, uint64_t* outLength);
    bool validKeyOfCurrentEntry(const char* key);
    // Borrowed.
    const ASStorageEntry* getCurrentEntry();

    ASStorage(const ASStorage&) = delete;
    ASStorage& operator=(const ASStorage&) = delete;

private:
    void writeHeader();
    void readHeader();
    void appendValue(const char* key, const char* data, uint64_t n);
    // The value of `entry` in a new malloc'ed buffer with a NUL after it, or
    // null when its bytes are not all in the file.
    char* readValue(const ASStorageEntry* entry);

    ASStorageEntry* m_root;
    ASStorageEntry* m_current;
    uint64_t m_writePos;
    ASStorageHeader* m_header;
    ASStorageIO* m_io;
};
