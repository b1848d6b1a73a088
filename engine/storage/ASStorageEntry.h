#pragma once

#include "ASObject.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One node of a storage tree: a section (children, no value) or a key
// (a value at `offset` of `length` bytes in the file, normally no children).
// Created with one reference; addChildren() hands that reference to the parent,
// and releasing an entry releases its whole subtree.
class ASStorageEntry : public ASObject {
public:
    static constexpr size_t kNameSize = 128;

    explicit ASStorageEntry(ASStorageEntry* parent = nullptr);
    ~ASStorageEntry() override;

    // Points at the whole 128-byte name field, which is always NUL-terminated.
    const char* name() const { return m_name; }
    // Copies at most 127 characters and the NUL; the rest of the field keeps
    // what it held (zero for a fresh entry).
    void setName(const char* name);
    // Copies a whole 128-byte name field as it lies in a file. A field without
    // any NUL gets one in its last byte, so name() is always a C string.
    void setNameField(const char* field);

    uint64_t offset() const { return m_offset; }
    void setOffset(uint64_t offset) { m_offset = offset; }
    uint64_t length() const { return m_length; }
    void setLength(uint64_t length) { m_length = length; }

    // Borrowed; null for the root.
    ASStorageEntry* parent() const { return m_parent; }

    // Appends `child` and takes over the caller's reference; the child's
    // parent becomes this entry.
    void addChildren(ASStorageEntry* child);

    size_t childCount() const { return m_children.size(); }
    // Borrowed.
    ASStorageEntry* childAt(size_t index) const { return m_children[index]; }
    // First direct child of that name (names compared up to 512 characters),
    // borrowed; null when there is none.
    ASStorageEntry* childNamed(const char* name) const;

    ASStorageEntry(const ASStorageEntry&) = delete;
    ASStorageEntry& operator=(const ASStorageEntry&) = delete;

private:
    ASStorageEntry* m_parent;
    char m_name[kNameSize];
    uint64_t m_offset;
    uint64_t m_length;
    std::vector<ASStorageEntry*> m_children;
};
