#pragma once

// Storage files in the build tree for tests that write a storage and read it
// back. Header-only: only test programs that link the storage library use it.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "ASStorage.h"
#include "ASStorageFileIO.h"
#include "QuenraTestRef.h"

namespace quenratest {

// A storage over the file at `path` (new; the Ref owns it): out = true creates
// or truncates the file, false reads it. The file channel opens the file in
// its constructor and does not look at the path again, so a temporary will do.
inline Ref<ASStorage> openStorageFile(const std::string& path, bool out)
{
    ASStorageIO* io = new ASStorageFileIO(path.c_str(), out);
    Ref<ASStorage> storage(new ASStorage(io));
    io->release();
    return storage;
}

// Writes the storage file at `path` through `body`, then finishes it.
inline void writeStorageFile(const std::string& path, const std::function<void(ASStorage*)>& body)
{
    Ref<ASStorage> storage = openStorageFile(path, true);
    body(storage.get());
    storage->endWrite();
}

// Reads the storage file at `path` through `body`.
inline void readStorageFile(const std::string& path, const std::function<void(ASStorage*)>& body)
{
    Ref<ASStorage> storage = openStorageFile(path, false);
    body(storage.get());
}

// A path in `<build dir>/<folder>` named after the running test (suite and
// test name, '/' of parameterised names turned into '_'), plus `suffix`.
inline std::string testFilePath(const char* folder, const std::string& suffix)
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& ch : name) {
        if (ch == '/')
            ch = '_';
    }
    const std::filesystem::path dir = std::filesystem::path(QUENRA_BINARY_DIR) / folder;
    std::filesystem::create_directories(dir);
    return (dir / (name + suffix)).string();
}

// A storage file named after the running test, written in one pass and read
// back in another; removed when the test ends.
class StorageTestFile {
public:
    explicit StorageTestFile(const char* folder) : m_path(testFilePath(folder, ".fcfg")) {}
    ~StorageTestFile() { std::filesystem::remove(m_path); }
    StorageTestFile(const StorageTestFile&) = delete;
    StorageTestFile& operator=(const StorageTestFile&) = delete;

    const std::string& path() const { return m_path; }
    void write(const std::function<void(ASStorage*)>& body) const { writeStorageFile(m_path, body); }
    void read(const std::function<void(ASStorage*)>& body) const { readStorageFile(m_path, body); }

private:
    std::string m_path;
};

} // namespace quenratest
