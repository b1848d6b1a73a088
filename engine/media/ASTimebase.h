#pragma once

#include <cstdint>

// The engine's time unit in ticks per second: every engine timestamp and
// duration is in microseconds unless a stream time base is named.
extern const int64_t ASTimebase;
