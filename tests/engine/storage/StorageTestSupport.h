/*
 * Builds little-endian byte images of storage files by hand, so tests can compare them with what a
 * storage writes or feed them to one. Also reads and writes whole files and frees malloc'd
 * results.
 */
#pragma once

// Helpers shared by the storage tests: byte builders for hand-made files,
// files in the build tree and owned storages on them.

#include "ASStorage.h"
#include "QuenraTestRef.h"
#include "StorageTestFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace storagetest {

using Bytes = std::vector<unsigned char>;

// Appends value as 8 bytes, lowest first, so 5 gives 05 followed by seven zero bytes.
inline void appendU64(Bytes& out, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

inline void appendI32(Bytes& out, int32_t value)
{
    // Casting to uint32_t keeps a negative count's two's-complement bits, so -1 gives four 0xff
    // bytes.
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(bits >> (8 * i)));
}

inline void appendText(Bytes& out, const char* text, size_t n)
{
    out.insert(out.end(), text, text + n);
}

// The 20-byte header is four marker bytes, the version 11 and the offset where the entry table
// starts.
inline void appendHeader(Bytes& out, uint64_t tableOffset)
{
    appendText(out, "fcfg", 4);
    appendU64(out, 11);
    appendU64(out, tableOffset);
}

// One 148-byte entry record: length, offset, a 128-byte zero-padded name field and the child
// count.
inline void appendRecord(Bytes& out, const char* name, uint64_t length, uint64_t offset, int32_t children)
{
    appendU64(out, length);
    appendU64(out, offset);
    char field[128] = {};
    // Copying at most 127 bytes into a zeroed field keeps a terminating NUL after any name.
    strncpy(field, name, sizeof field - 1);
    appendText(out, field, sizeof field);
    appendI32(out, children);
}

// Rebuilds 8 bytes starting at `at`, lowest first. bytes.at throws if the vector is too short.
inline uint64_t u64At(const Bytes& bytes, size_t at)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value |= static_cast<uint64_t>(bytes.at(at + i)) << (8 * i);
    return value;
}

// A file path in the build tree unique to the running test.
inline std::string testFilePath(const std::string& suffix = ".fcfg")
{
    return quenratest::testFilePath("test-storage", suffix);
}

inline Bytes readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFileBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

using quenratest::openStorageFile;
using quenratest::Ref;
using StoragePtr = Ref<ASStorage>;

// Lets unique_ptr free the memory that the storage's read calls return.
struct FreeDeleter {
    void operator()(void* p) const { free(p); }
};
using MallocPtr = std::unique_ptr<char, FreeDeleter>;

} // namespace storagetest
