#pragma once

#include <cstdint>
#include <string>

#include "ASObject.h"

// The icon blob "format.res": encoded images laid end to end, nothing else.
// Only the index (ASImageResourceMgr) knows where an image lies. Every call
// opens and closes the file in binary mode; no handle stays open.
//
// Offsets and lengths handed in may come from a damaged index: reads and
// removals are bounded by the file's real size, so they never touch bytes
// outside it.
class ASImageResourceStorage : public ASObject {
public:
    // No file; end offset 0.
    ASImageResourceStorage();
    // Keeps a copy of `path`, creates the file empty when it does not exist
    // and takes its size as the end offset.
    explicit ASImageResourceStorage(const char* path);
    ~ASImageResourceStorage() override;

    ASImageResourceStorage(const ASImageResourceStorage&) = delete;
    ASImageResourceStorage& operator=(const ASImageResourceStorage&) = delete;

    // Uses `path` (a private copy is kept), creates or truncates the file to
    // empty; end offset 0.
    void createWithPathFile(const char* path);

    // Null when no file was given. Valid while this object lives.
    const char* getPathFile() const;
    // Where the next image will be appended: the blob's size (32-bit view).
    int getEndOffset() const;
    // The same as a 64-bit value.
    int64_t endOffset() const { return m_endOffset; }

    // Appends `length` bytes of `data` and moves the end offset by `length`.
    void storageImage(const char* data, int64_t length);
    // Copies up to `length` bytes found at `offset` into `buffer`; bytes past
    // the end of the file leave the buffer unchanged there. Returns 0.
    int readImage(char* buffer, int64_t length, int64_t offset);
    // Rewrites the blob without [offset, offset + length), cut to the file's
    // size. The end offset becomes the new size.
    void removeImage(int64_t length, int64_t offset);

private:
    // Bytes in the file now; 0 when it cannot be opened.
    int64_t fileSize() const;

    std::string m_path;
    bool m_hasPath = false;
    int64_t m_endOffset = 0;
};
