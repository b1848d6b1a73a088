/*
 * Holds one storage-tree node. Each child in m_children carries the reference handed over by
 * addChildren, and the destructor releases it, which releases whole subtrees in turn; the parent
 * pointer is borrowed.
 */
#include "ASStorageEntry.h"

#include <cstring>

ASStorageEntry::ASStorageEntry(ASStorageEntry* parent)
    : m_parent(parent), m_name{}, m_offset(0), m_length(0)
{
}

ASStorageEntry::~ASStorageEntry()
{
    for (ASStorageEntry* child : m_children)
        child->release();
}

void ASStorageEntry::setName(const char* name)
{
    if (!name)
        name = "";
    // At most 127 bytes are copied, so the NUL at m_name[n] stays inside the field.
    const size_t n = strnlen(name, kNameSize - 1);
    memcpy(m_name, name, n);
    m_name[n] = '\0';
}

void ASStorageEntry::setNameField(const char* field)
{
    memcpy(m_name, field, kNameSize);
    if (!memchr(m_name, '\0', kNameSize))
        m_name[kNameSize - 1] = '\0';
}

void ASStorageEntry::addChildren(ASStorageEntry* child)
{
    child->m_parent = this;
    m_children.push_back(child);
}

ASStorageEntry* ASStorageEntry::childNamed(const char* name) const
{
    if (!name)
        return nullptr;
    for (ASStorageEntry* child : m_children) {
        if (strncmp(child->m_name, name, 512) == 0)
            return child;
    }
    return nullptr;
}
