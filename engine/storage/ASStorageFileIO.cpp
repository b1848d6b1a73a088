#include "ASStorageFileIO.h"

#include "ASStorageEndian.h"
#include "ASStorageEntry.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr uint64_t kMaxStreamSize = static_cast<uint64_t>(std::numeric_limits<std::streamsize>::max());

// Field positions inside one entry record.
constexpr size_t kLengthAt = 0;
constexpr size_t kOffsetAt = 8;
constexpr size_t kNameAt = 16;
constexpr size_t kCountAt = kNameAt + ASStorageEntry::kNameSize;

} // namespace

// File streams open without share restrictions on every platform we build for
// (the Windows runtime's default protection is "deny none"), which is what lets
// other processes read and write the file meanwhile.
ASStorageFileIO::ASStorageFileIO(const char* path, bool out) : m_isOut(out), m_path(path)
{
    if (m_isOut) {
        m_out.open(m_path, std::ios::out | std::ios::binary | std::ios::trunc);
        m_writeFailed = !m_out.is_open();
    } else {
        m_in.open(m_path, std::ios::in | std::ios::binary);
    }
}

ASStorageFileIO::~ASStorageFileIO() = default;

void ASStorageFileIO::seek(uint64_t position)
{
    // A read that ran into the end leaves the stream failed; a seek starts afresh.
    // A stream that never opened stays unable to read or write.
    const auto target = static_cast<std::streamoff>(std::min(position, kMaxStreamSize));
    if (m_isOut) {
        m_out.clear();
        m_out.seekp(target);
    } else {
        m_in.clear();
        m_in.seekg(target);
    }
}

uint64_t ASStorageFileIO::length() { return 0; }

uint64_t ASStorageFileIO::currentPos()
{
    const std::streamoff pos = m_isOut ? static_cast<std::streamoff>(m_out.tellp())
                                       : static_cast<std::streamoff>(m_in.tellg());
    return pos < 0 ? 0 : static_cast<uint64_t>(pos);
}

void ASStorageFileIO::writeBytes(const char* data, uint64_t n)
{
    if (!m_isOut || n == 0)
        return;
    m_out.write(data, static_cast<std::streamsize>(std::min(n, kMaxStreamSize)));
    m_writeFailed = m_writeFailed || !m_out || n > kMaxStreamSize;
}

uint64_t ASStorageFileIO::readBytes(char* data, uint64_t n)
{
    if (m_isOut || n == 0)
        return 0;
    m_in.read(data, static_cast<std::streamsize>(std::min(n, kMaxStreamSize)));
    return static_cast<uint64_t>(m_in.gcount());
}

uint64_t ASStorageFileIO::fileSize()
{
    if (m_isOut || !m_in.is_open())
        return 0;
    m_in.clear();
    const std::streampos here = m_in.tellg();
    m_in.seekg(0, std::ios::end);
    const std::streamoff end = m_in.tellg();
    m_in.clear();
    m_in.seekg(here);
    return end < 0 ? 0 : static_cast<uint64_t>(end);
}

bool ASStorageFileIO::readRecord(ASStorageEntry* entry, int32_t* childCount)
{
    char record[kRecordSize];
    if (readBytes(record, kRecordSize) != kRecordSize)
        return false;
    entry->setLength(ASStorageEndian::getU64(record + kLengthAt));
    entry->setOffset(ASStorageEndian::getU64(record + kOffsetAt));
    entry->setNameField(record + kNameAt);
    *childCount = static_cast<int32_t>(ASStorageEndian::getU32(record + kCountAt));
    return true;
}

// The table is the tree in pre-order. It is read with an explicit stack of
// entries still waiting for children, so a hostile file can neither recurse
// without bound nor make us allocate more entries than it holds records.
void ASStorageFileIO::readEntry(ASStorageEntry* root, uint64_t tableOffset)
{
    const uint64_t size = fileSize();
    if (tableOffset > size || size - tableOffset < kRecordSize)
        return;
    seek(tableOffset);

    int32_t count = 0;
    if (!readRecord(root, &count))
        return;
    uint64_t recordsLeft = (size - tableOffset) / kRecordSize - 1;

    struct Pending {
        ASStorageEntry* entry;
        uint64_t children;
    };
    std::vector<Pending> pending;
    if (count > 0)
        pending.push_back({root, std::min<uint64_t>(static_cast<uint64_t>(count), recordsLeft)});

    while (!pending.empty() && recordsLeft > 0) {
        Pending& top = pending.back();
        if (top.children == 0) {
            pending.pop_back();
            continue;
        }
        --top.children;
        ASStorageEntry* parent = top.entry;
        auto* child = new ASStorageEntry(parent);
        if (!readRecord(child, &count)) {
            child->release();
            return;
        }
        --recordsLeft;
        parent->addChildren(child);
        if (count > 0) {
            // The stack holds one level per ancestor, so the child's children
            // would lie at depth pending.size() + 1.
            if (pending.size() >= static_cast<size_t>(kMaxDepth))
                return;
            pending.push_back({child, std::min<uint64_t>(static_cast<uint64_t>(count), recordsLeft)});
        }
    }
}

void ASStorageFileIO::writeRecord(const ASStorageEntry* entry)
{
    char record[kRecordSize];
    ASStorageEndian::putU64(record + kLengthAt, entry->length());
    ASStorageEndian::putU64(record + kOffsetAt, entry->offset());
    std::copy_n(entry->name(), ASStorageEntry::kNameSize, record + kNameAt);
    ASStorageEndian::putI32(record + kCountAt, static_cast<int32_t>(entry->childCount()));
    writeBytes(record, kRecordSize);
    for (size_t i = 0; i < entry->childCount(); ++i)
        writeRecord(entry->childAt(i));
}

void ASStorageFileIO::writeEntry(ASStorageEntry* root) { writeRecord(root); }

bool ASStorageFileIO::isOut() { return m_isOut; }

void ASStorageFileIO::flush()
{
    if (m_isOut) {
        m_out.flush();
        m_writeFailed = m_writeFailed || !m_out;
    }
}
