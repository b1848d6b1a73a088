/*
 * Reads and writes one image record as a storage section whose name is built from the class name
 * and the index, and copies its five fields between records. Reading opens the section, fills each
 * field from its integer key and closes the section under the same name; writing emits the same
 * keys inside a new section. The copy constructor copies the base parts and the fields, while
 * assignment copies only the five fields and leaves the target's ASObject and ASStorageObject
 * parts as they were.
 */
#include "ASImageInfo.h"

#include "ASStorage.h"

namespace {
const char* const kClassName = "ASImageInfo";
}

ASImageInfo::ASImageInfo() = default;

ASImageInfo::ASImageInfo(const ASImageInfo& other)
    : ASObject(other),
      ASStorageObject(other),
      m_width(other.m_width),
      m_height(other.m_height),
      m_offsetInStorage(other.m_offsetInStorage),
      m_lengthOfStorage(other.m_lengthOfStorage),
      m_state(other.m_state)
{
}

ASImageInfo& ASImageInfo::operator=(const ASImageInfo& other)
{
    m_width = other.m_width;
    m_height = other.m_height;
    m_offsetInStorage = other.m_offsetInStorage;
    m_lengthOfStorage = other.m_lengthOfStorage;
    m_state = other.m_state;
    return *this;
}

ASImageInfo::~ASImageInfo() = default;

bool ASImageInfo::readFromStorage(ASStorage* storage, int index)
{
    const std::string section = sectionName(kClassName, index);
    if (!storage || !storage->startReadSection(section.c_str()))
        return false;
    m_state = static_cast<int>(storage->readIntForKey("m_state"));
    m_width = static_cast<int>(storage->readIntForKey("m_width"));
    m_height = static_cast<int>(storage->readIntForKey("m_height"));
    // Offset and length keep the full 64-bit stored value; only the three int fields are narrowed.
    m_lengthOfStorage = storage->readIntForKey("m_lengthOfStorage");
    m_offsetInStorage = storage->readIntForKey("m_offsetInStorage");
    storage->endReadSection(section.c_str());
    return true;
}

void ASImageInfo::writeToStorage(ASStorage* storage, int index)
{
    if (!storage)
        return;
    const std::string section = sectionName(kClassName, index);
    storage->startSection(section.c_str());
    // Widening through int64_t first sign-extends, so -1 is written as all ones and the narrowing
    // on read turns it back into -1.
    storage->writeIntForKey("m_state", static_cast<uint64_t>(static_cast<int64_t>(m_state)));
    storage->writeIntForKey("m_width", static_cast<uint64_t>(static_cast<int64_t>(m_width)));
    storage->writeIntForKey("m_height", static_cast<uint64_t>(static_cast<int64_t>(m_height)));
    storage->writeIntForKey("m_lengthOfStorage", m_lengthOfStorage);
    // Written in the same key order that readFromStorage reads them.
    storage->writeIntForKey("m_offsetInStorage", m_offsetInStorage);
    storage->endSection(section.c_str());
}
