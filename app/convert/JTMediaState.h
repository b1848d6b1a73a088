#pragma once

#include <cstdint>

// Where a media item stands in the conversion list. No other value is ever
// assigned.
enum JTMediaState : int32_t {
    JTMediaStateReady = 0,
    JTMediaStateWaiting = 1,
    JTMediaStateConverting = 2,
    JTMediaStatePaused = 4,
    JTMediaStateCompleted = 6,
    JTMediaStateFailed = 7,
};
