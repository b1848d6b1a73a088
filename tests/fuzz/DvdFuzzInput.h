#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The layout of a DVD fuzzer input: a disc folder of one title set in one
// byte string. Two little-endian 32-bit lengths, of VIDEO_TS.IFO and of
// VTS_01_0.IFO, then the bytes of those two files, then those of
// VTS_01_1.VOB up to the end. Lengths past the end are cut to what is there.
namespace dvdfuzz {

struct DiscFiles {
    std::string managerIfo;
    std::string titleSetIfo;
    std::string titleVob;
};

inline uint32_t readLength(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

inline DiscFiles unpack(const uint8_t* data, size_t size)
{
    DiscFiles files;
    if (size < 8)
        return files;
    size_t at = 8;
    auto take = [&](size_t wanted) {
        const size_t count = wanted < size - at ? wanted : size - at;
        std::string bytes(reinterpret_cast<const char*>(data) + at, count);
        at += count;
        return bytes;
    };
    files.managerIfo = take(readLength(data));
    files.titleSetIfo = take(readLength(data + 4));
    files.titleVob = take(size - at);
    return files;
}

inline std::string pack(const DiscFiles& files)
{
    std::string bytes;
    for (uint32_t length : {uint32_t(files.managerIfo.size()), uint32_t(files.titleSetIfo.size())}) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>(length >> shift));
    }
    return bytes + files.managerIfo + files.titleSetIfo + files.titleVob;
}

}  // namespace dvdfuzz
