#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

// Small helpers for the engine's fixed-size text buffers and for lists whose
// index accessors must stay safe when handed an index off the list.
namespace ASFixedBuffers {

// Fills the whole buffer (stored texts keep all of it) and always leaves it terminated.
inline void copyText(char* buffer, size_t size, const char* text)
{
    std::memset(buffer, 0, size);
    if (text)
        std::strncpy(buffer, text, size - 1);
}

// The entry at index, or null when the index is off the list (borrowed).
template <typename T>
T* entryAt(const std::vector<T*>& list, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return nullptr;
    return list[static_cast<size_t>(index)];
}

} // namespace ASFixedBuffers
