/*
 * Implements the option entry: a vector of int64 values plus a fixed 512-byte text buffer, with
 * bounded copies into that buffer and persistence to ASStorage sections. Both int-index storage
 * methods funnel into the name-based pair. Writing stores the text key and one valueList_<n> key
 * per value; reading collects values until a key comes back as kAbsentKey.
 */
#include "ASNumberList.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ASFixedBuffers.h"
#include "ASStorage.h"

namespace {

// Every write into m_description goes through here, bounded by kDescriptionSize.
void copyText(char* buffer, const char* text)
{
    ASFixedBuffers::copyText(buffer, ASNumberList::kDescriptionSize, text);
}


// The read loop stops when readIntForKey returns this value, so a stored value with every bit set
// (-1 as int64) also ends the list.
constexpr uint64_t kAbsentKey = UINT64_MAX;

} // namespace

ASNumberList::ASNumberList()
{
    copyText(m_description, nullptr);
}

ASNumberList::ASNumberList(const char* description)
{
    copyText(m_description, description);
}

ASNumberList::ASNumberList(const int64_t* values, int count, const char* description)
{
    // A count of 0 or less, or a null array, leaves the entry without values.
    if (values && count > 0)
        m_values.assign(values, values + count);
    copyText(m_description, description);
}

ASNumberList::ASNumberList(const ASNumberList& other)
    : ASObject(other)
    , ASStorageObject(other)
    , m_values(other.m_values)
{
    // The whole buffer is copied, including the bytes after the terminator.
    std::memcpy(m_description, other.m_description, kDescriptionSize);
}

ASNumberList& ASNumberList::operator=(const ASNumberList& other)
{
    if (this != &other) {
        // Only values and text are assigned; the base-class parts of this object are left as they
        // are.
        m_values = other.m_values;
        std::memcpy(m_description, other.m_description, kDescriptionSize);
    }
    return *this;
}

ASNumberList::~ASNumberList() = default;

const char* ASNumberList::description() const
{
    return m_description[0] ? m_description : formatValues();
}

void ASNumberList::setDescription(const char* description)
{
    // description() may hand back this very buffer, and strncpy must not overlap.
    if (description == m_description)
        return;
    copyText(m_description, description);
}

bool ASNumberList::isAuto() const
{
    // Reads the stored text, not description(), so an entry with empty text is never automatic;
    // "Automatic" also matches, "auto" does not.
    return std::strncmp(m_description, "Auto", 4) == 0;
}

int ASNumberList::valueCount() const
{
    return static_cast<int>(m_values.size());
}

const char* ASNumberList::formatValues() const
{
    return "aaa x bbbb";
}

void ASNumberList::addValue(int64_t value)
{
    m_values.push_back(value);
}

int64_t ASNumberList::valueAtIndex(int index) const
{
    if (index < 0 || index >= valueCount())
        return 0;
    return m_values[index];
}

bool ASNumberList::readFromStorage(ASStorage* storage, int index)
{
    // The int forms build the section name from "ASNumberList", so subclasses that don't override
    // them, like ASSampleAspectDescription, persist under that name.
    return readFromStorage(storage, sectionName("ASNumberList", index).c_str());
}

void ASNumberList::writeToStorage(ASStorage* storage, int index)
{
    writeToStorage(storage, sectionName("ASNumberList", index).c_str());
}

bool ASNumberList::readFromStorage(ASStorage* storage, const char* name)
{
    // Without storage or without the section nothing is read and the entry is unchanged.
    if (!storage || !storage->startReadSection(name))
        return false;
    storage->readStringForKey("m_strDescription", m_description, kDescriptionSize);
    // The stored buffer is not trusted to carry its terminator.
    m_description[kDescriptionSize - 1] = '\0';
    // Values are appended to any already held, so reading into an entry built with values leaves
    // both sets.
    for (int j = 0;; ++j) {
        const uint64_t value = storage->readIntForKey(sectionName("valueList", j).c_str());
        if (value == kAbsentKey)
            break;
        m_values.push_back(static_cast<int64_t>(value));
    }
    // The section is closed only on the path where it was opened.
    storage->endReadSection(name);
    return true;
}

void ASNumberList::writeToStorage(ASStorage* storage, const char* name)
{
    if (!storage)
        return;
    storage->startSection(name);
    // The full buffer is written, trailing bytes included.
    storage->writeStringForKey("m_strDescription", m_description, kDescriptionSize);
    for (int j = 0; j < valueCount(); ++j)
        storage->writeIntForKey(sectionName("valueList", j).c_str(), static_cast<uint64_t>(m_values[j]));
    storage->endSection(name);
}
