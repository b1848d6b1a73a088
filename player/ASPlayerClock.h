#pragma once

#include <chrono>
#include <mutex>

class ASFrame;

// The playback clock in ticks on the monotonic system clock. The player's
// thread anchors it at a frame time, runs and pauses it, and (with an audio
// device) re-anchors it to the sound actually played. Safe on any thread.
class ASPlayerClock {
public:
    // Sets the position; a running clock goes on from there.
    void setPosition(long long ticks);
    void setRunning(bool running);
    bool isRunning() const;
    long long position() const;

    // A frame's time in ticks, computed in integers from its pts (or best-
    // effort timestamp) and time base; 0 without either.
    static long long ticksOf(const ASFrame* frame);

private:
    using Clock = std::chrono::steady_clock;
    long long positionLocked(Clock::time_point now) const;

    mutable std::mutex m_mutex;
    long long m_anchorTicks = 0;
    Clock::time_point m_anchorTime = Clock::now();
    bool m_running = false;
};
