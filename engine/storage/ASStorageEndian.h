/*
 * Encodes and decodes little-endian integer fields with shifts, byte by byte, so the result does
 * not depend on host byte order or alignment.
 */
#pragma once

#include <cstdint>

// Storage files are little-endian whatever the machine.
namespace ASStorageEndian {

inline void putU64(char* out, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<char>(value >> (8 * i));
}

inline void putI32(char* out, int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>(bits >> (8 * i));
}

inline uint64_t getU64(const char* in)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value |= static_cast<uint64_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    return value;
}

inline uint32_t getU32(const char* in)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    return value;
}

} // namespace ASStorageEndian
