#pragma once

#include <cstdint>

// The range a user-typed bit rate or picture size must lie in, lower bound
// then upper bound. {0, 0} means the codec gives no range.
struct ASSizeDescription {
    int64_t lower;
    int64_t upper;
};
