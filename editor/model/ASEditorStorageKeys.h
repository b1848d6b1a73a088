#pragma once

#include <QString>

#include <cstdint>

#include "ASStorage.h"

// Small helpers shared by the persisted editor classes: booleans as 0/1,
// signed values through the storage's 64-bit integers, Latin-1 texts in
// fixed-size fields.
namespace ASEditorStorageKeys {

inline void writeInt(ASStorage* storage, const char* key, int64_t value)
{
    storage->writeIntForKey(key, static_cast<uint64_t>(value));
}

// The stored value, or `fallback` when the key is absent. The storage hands
// back the low 32 bits, so values are taken as signed 32-bit numbers.
inline int32_t readInt(ASStorage* storage, const char* key, int32_t fallback)
{
    if (!storage->validKeyOfCurrentEntry(key))
        return fallback;
    return static_cast<int32_t>(static_cast<uint32_t>(storage->readIntForKey(key)));
}

inline bool readBool(ASStorage* storage, const char* key, bool fallback)
{
    return readInt(storage, key, fallback ? 1 : 0) != 0;
}

// Latin-1 text in a zero-filled field of `size` bytes (at most size - 1
// characters kept).
void writeFixedText(ASStorage* storage, const char* key, const QString& text, int size);
QString readFixedText(ASStorage* storage, const char* key, int size, const QString& fallback);

} // namespace ASEditorStorageKeys
