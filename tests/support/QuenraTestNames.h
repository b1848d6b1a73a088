#pragma once

#include <cstdint>
#include <string>

// Pieces of readable names for parameterised test cases. A generated name
// may hold only letters, digits and '_'.
namespace quenratest {

// "42", "minus6"; the lowest int64_t (FFmpeg's "no timestamp") is "none".
inline std::string nameNumber(int64_t value)
{
    if (value == INT64_MIN)
        return "none";
    return value < 0 ? "minus" + std::to_string(-value) : std::to_string(value);
}

} // namespace quenratest
