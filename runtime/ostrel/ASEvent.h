#pragma once

#include <condition_variable>
#include <mutex>

// An interruptible pause: waitEvent(ms) returns when setEvent() is called or
// the time has passed. The event resets itself when a wait consumes it, so a
// setEvent() made while nobody waits cuts the next wait short.
class ASEvent {
public:
    static constexpr int kSignaled = 0;
    static constexpr int kTimedOut = 1;

    ASEvent() = default;
    ASEvent(const ASEvent&) = delete;
    ASEvent& operator=(const ASEvent&) = delete;

    void setEvent();
    // Returns kSignaled when woken by setEvent(), kTimedOut otherwise.
    int waitEvent(long milliseconds);

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_signaled = false;
};
