/*
 * Keeps the icon blob as a file on disk that is reached only through short-lived FILE handles,
 * which a unique_ptr deleter closes on every return path. Appends use "ab" mode; reads go through
 * readRange, which seeks and reads; removal reads the bytes before and after the cut and rewrites
 * the whole file. m_endOffset is this object's view of the size: it is set from the file at
 * construction and after a removal and moved forward on each append. fileSize measures the file
 * anew for each read and removal.
 */
#include "ASImageResourceStorage.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct FileCloser {
    // unique_ptr calls its deleter only for a non-null pointer, so a failed fopen is never passed
    // to fclose.
    void operator()(FILE* file) const { fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

File openFile(const std::string& path, const char* mode) { return File(fopen(path.c_str(), mode)); }

// Reads `length` bytes at `offset`; the result is shorter when the file is.
std::vector<char> readRange(const std::string& path, int64_t offset, int64_t length)
{
    std::vector<char> bytes;
    File file = openFile(path, "rb");
    // A missing file, a non-positive length or a failed seek gives an empty vector.
    if (!file || length <= 0 || fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0)
        return bytes;
    bytes.resize(static_cast<size_t>(length));
    // The buffer is first sized to the request and then shrunk to what fread returned. Asking for
    // 300 bytes where only 100 remain gives 100 bytes.
    bytes.resize(fread(bytes.data(), 1, bytes.size(), file.get()));
    return bytes;
}

} // namespace

ASImageResourceStorage::ASImageResourceStorage() = default;

ASImageResourceStorage::ASImageResourceStorage(const char* path)
{
    if (!path)
        return;
    m_path = path;
    m_hasPath = true;
    // Append mode creates a missing file without touching an existing one.
    File file = openFile(m_path, "a+b");
    // Seeking to the end and calling ftell gives the size. The max turns a failing ftell, which
    // returns -1, into 0.
    if (file && fseek(file.get(), 0, SEEK_END) == 0)
        m_endOffset = std::max<int64_t>(0, ftell(file.get()));
}

ASImageResourceStorage::~ASImageResourceStorage() = default;

void ASImageResourceStorage::createWithPathFile(const char* path)
{
    m_hasPath = path != nullptr;
    m_path = path ? path : "";
    m_endOffset = 0;
    // The temporary handle closes at the end of this statement, which leaves an empty file.
    if (m_hasPath)
        openFile(m_path, "wb");
}

const char* ASImageResourceStorage::getPathFile() const { return m_hasPath ? m_path.c_str() : nullptr; }

int ASImageResourceStorage::getEndOffset() const { return static_cast<int>(m_endOffset); }

void ASImageResourceStorage::storageImage(const char* data, int64_t length)
{
    if (!m_hasPath || !data || length <= 0)
        return;
    File file = openFile(m_path, "ab");
    if (file)
        fwrite(data, 1, static_cast<size_t>(length), file.get());
    m_endOffset += length;
}

int ASImageResourceStorage::readImage(char* buffer, int64_t length, int64_t offset)
{
    if (!m_hasPath || !buffer || length <= 0 || offset < 0)
        return 0;
    // The real file size bounds the read. An offset at or past the end copies nothing.
    const int64_t available = fileSize() - offset;
    if (available <= 0)
        return 0;
    // File of 1000 bytes, offset 900, length 300: 100 bytes are copied and the rest of the buffer
    // is not touched.
    const std::vector<char> bytes = readRange(m_path, offset, std::min(length, available));
    std::copy(bytes.begin(), bytes.end(), buffer);
    return 0;
}

void ASImageResourceStorage::removeImage(int64_t length, int64_t offset)
{
    if (!m_hasPath || length <= 0 || offset < 0)
        return;
    const int64_t size = fileSize();
    if (offset >= size)
        return;
    // Comparing length with size minus offset avoids computing offset plus length. Size 1000,
    // offset 900, length 300 gives an end of 1000.
    const int64_t end = length > size - offset ? size : offset + length;
    // The prefix [0, offset) and the tail [end, size) are both read before the file is reopened,
    // since "wb" truncates it.
    std::vector<char> kept = readRange(m_path, 0, offset);
    const std::vector<char> tail = readRange(m_path, end, size - end);
    kept.insert(kept.end(), tail.begin(), tail.end());

    File file = openFile(m_path, "wb");
    if (file && !kept.empty())
        fwrite(kept.data(), 1, kept.size(), file.get());
    m_endOffset = static_cast<int64_t>(kept.size());
}

int64_t ASImageResourceStorage::fileSize() const
{
    File file = openFile(m_path, "rb");
    if (!file || fseek(file.get(), 0, SEEK_END) != 0)
        return 0;
    return std::max<int64_t>(0, ftell(file.get()));
}
