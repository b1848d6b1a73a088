/*
 * Reads and writes a file holding a 20-byte header, the values back to back, and then a table of
 * the entry tree. A writer appends each value at m_writePos and records its offset and length in a
 * new entry under m_current. endWrite then patches the table offset into the header and writes the
 * table after the last value. A reader loads the header and table in the constructor and seeks to
 * an entry's offset only when its value is asked for. In both passes, sections move m_current down
 * and up the tree.
 */
#include "ASStorage.h"

#include "ASStorageEndian.h"
#include "ASStorageEntry.h"
#include "ASStorageHeader.h"
#include "ASStorageIO.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr char kMagic[4] = {'f', 'c', 'f', 'g'};
// Where the table offset lies in a header that starts with the magic.
constexpr uint64_t kTableOffsetAt = 4 + 8;
// Returned by readIntForKey for an absent key; a value read as 32 bits can never equal it.
constexpr uint64_t kAbsent = UINT64_MAX;
// Values longer than this are first checked to end inside the file, so a
// damaged length cannot make us allocate gigabytes for nothing.
constexpr uint64_t kProbeAbove = 1 << 20;

// Offsets and lengths in a file are used through their low 32 bits.
uint64_t low32(uint64_t value) { return value & 0xffffffffu; }

} // namespace

// m_current is initialised from m_root, which works because m_root is declared first. m_io must be
// set before the header is written or read below.
ASStorage::ASStorage(ASStorageIO* io)
    : m_root(new ASStorageEntry(nullptr)),
      m_current(m_root),
      m_writePos(0),
      m_header(new ASStorageHeader),
      m_io(io)
{
    // The storage keeps its own reference, so the caller may release the channel right after
    // construction.
    m_io->retain();
    m_root->setName("root");
    if (m_io->isOut())
        writeHeader();
    else
        readHeader();
}

ASStorage::~ASStorage()
{
    m_io->release();
    m_root->release();
    m_header->release();
}

// Writes magic (4 bytes), version (8) and a table offset (8) that endWrite overwrites at byte 12.
// The first value then starts at m_writePos, normally 20.
void ASStorage::writeHeader()
{
    char field[8];
    m_io->writeBytes(m_header->file(), sizeof kMagic);
    ASStorageEndian::putU64(field, m_header->version());
    m_io->writeBytes(field, sizeof field);
    ASStorageEndian::putU64(field, m_header->padOffset());
    m_io->writeBytes(field, sizeof field);
    m_writePos = m_io->currentPos();
}

// Two header forms: "fcfg", version, table offset; or the older one without
// magic whose version's low 32 bits must be 11. Anything else, including a
// header cut short, opens empty.
void ASStorage::readHeader()
{
    char magic[sizeof kMagic] = {};
    char field[8] = {};
    if (m_io->readBytes(magic, sizeof magic) == sizeof magic && memcmp(magic, kMagic, sizeof magic) == 0) {
        if (m_io->readBytes(field, sizeof field) != sizeof field)
            return;
        m_header->setVersion(ASStorageEndian::getU64(field));
    } else {
        // The older form starts with the version itself, so the read goes back to byte 0.
        m_io->seek(0);
        if (m_io->readBytes(field, sizeof field) != sizeof field)
            return;
        const uint64_t version = ASStorageEndian::getU64(field);
        if (low32(version) != ASStorageHeader::kVersion)
            return;
        m_header->setVersion(version);
    }
    if (m_io->readBytes(field, sizeof field) != sizeof field)
        return;
    // A stored offset of 0x100000040, for example, sends the reader to byte 0x40.
    const uint64_t tableOffset = low32(ASStorageEndian::getU64(field));
    m_header->setPadOffset(tableOffset);
    m_io->seek(tableOffset);
    m_io->readEntry(m_root, tableOffset);
}

void ASStorage::startSection(const char* name)
{
    auto* section = new ASStorageEntry(m_current);
    section->setName(name);
    m_current->addChildren(section);
    m_current = section;
}

void ASStorage::endSection(const char*)
{
    // Unpaired ends stop at the root instead of leaving no current entry.
    if (m_current->parent())
        m_current = m_current->parent();
}

void ASStorage::endReadSection(const char* name) { endSection(name); }

// Each value's offset is taken before its bytes are written. A first 8-byte value therefore lies
// at 20, and the next one starts at 28.
void ASStorage::appendValue(const char* key, const char* data, uint64_t n)
{
    auto* entry = new ASStorageEntry(m_current);
    entry->setName(key);
    entry->setOffset(m_writePos);
    entry->setLength(n);
    m_current->addChildren(entry);
    m_io->writeBytes(data, n);
    m_writePos = m_io->currentPos();
}

// Eight bytes are stored, but readIntForKey returns only the low four.
void ASStorage::writeIntForKey(const char* key, uint64_t value)
{
    char field[8];
    ASStorageEndian::putU64(field, value);
    appendValue(key, field, sizeof field);
}

void ASStorage::writeStringForKey(const char* key, const char* text)
{
    if (!text)
        return;
    // The NUL is counted, so "ab" stores 3 bytes.
    appendValue(key, text, strlen(text) + 1);
}

void ASStorage::writeStringForKey(const char* key, const char* buffer, int n)
{
    if (n < 0)
        return;
    appendValue(key, buffer, static_cast<uint64_t>(n));
}

void ASStorage::writeBytesForKey(const char* key, const char* data, uint64_t n)
{
    appendValue(key, data, n);
}

void ASStorage::endWrite()
{
    char field[8];
    ASStorageEndian::putU64(field, m_writePos);
    // Patching the header moves the write position to byte 20, so the seek back to m_writePos is
    // needed before the table is appended.
    m_io->seek(kTableOffsetAt);
    m_io->writeBytes(field, sizeof field);
    m_header->setPadOffset(m_writePos);
    m_io->seek(m_writePos);
    m_io->writeEntry(m_root);
    m_io->flush();
}

bool ASStorage::startReadSection(const char* name)
{
    // On a miss m_current is unchanged, so a caller pairing endReadSection with a false result
    // would move to the parent instead.
    ASStorageEntry* section = m_current->childNamed(name);
    if (!section)
        return false;
    m_current = section;
    return true;
}

uint64_t ASStorage::readIntForKey(const char* key)
{
    const ASStorageEntry* entry = m_current->childNamed(key);
    if (!entry)
        return kAbsent;
    // Only the low half is read: callers test the result for a negative value,
    // which must mean "absent" and nothing else.
    char field[4];
    m_io->seek(low32(entry->offset()));
    if (m_io->readBytes(field, sizeof field) != sizeof field)
        return kAbsent;
    // The value is zero-extended: a stored 0xFFFFFFFF comes back as 4294967295, never as kAbsent.
    return ASStorageEndian::getU32(field);
}

char* ASStorage::readValue(const ASStorageEntry* entry)
{
    const uint64_t offset = low32(entry->offset());
    const uint64_t length = low32(entry->length());
    // Reading the last byte first shows whether a large value ends inside the file before its
    // buffer is allocated. A zero length skips this check and yields an empty string.
    if (length > kProbeAbove) {
        char last;
        m_io->seek(offset + length - 1);
        if (m_io->readBytes(&last, 1) != 1)
            return nullptr;
    }
    // After low32 the length is at most 0xFFFFFFFF, so length + 1 cannot overflow.
    auto* value = static_cast<char*>(malloc(length + 1));
    if (!value)
        return nullptr;
    m_io->seek(offset);
    if (m_io->readBytes(value, length) != length) {
        free(value);
        return nullptr;
    }
    value[length] = '\0';
    return value;
}

char* ASStorage::readStringForKey(const char* key)
{
    const ASStorageEntry* entry = m_current->childNamed(key);
    return entry ? readValue(entry) : nullptr;
}

void ASStorage::readStringForKey(const char* key, char* buffer, int n)
{
    const ASStorageEntry* entry = m_current->childNamed(key);
    if (!entry || n <= 0)
        return;
    m_io->seek(low32(entry->offset()));
    // No NUL is added, and the stored length does not limit the copy.
    m_io->readBytes(buffer, static_cast<uint64_t>(n));
}

char* ASStorage::readBytesForKey(const char* key, uint64_t* outLength)
{
    const ASStorageEntry* entry = m_current->childNamed(key);
    char* value = entry ? readValue(entry) : nullptr;
    if (outLength)
        *outLength = value ? low32(entry->length()) : 0;
    return value;
}

bool ASStorage::validKeyOfCurrentEntry(const char* key) { return m_current->childNamed(key) != nullptr; }

const ASStorageEntry* ASStorage::getCurrentEntry() { return m_current; }
