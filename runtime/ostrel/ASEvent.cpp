/*
 * setEvent sets a flag under the mutex and wakes all waiters; waitEvent waits for it, with
 * negative times counting as zero, and clears it on either outcome.
 */
#include "ASEvent.h"

#include <chrono>

void ASEvent::setEvent()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_signaled = true;
    }
    m_condition.notify_all();
}

int ASEvent::waitEvent(long milliseconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const bool woken = m_condition.wait_for(lock, std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds),
                                            [this] { return m_signaled; });
    m_signaled = false;
    return woken ? kSignaled : kTimedOut;
}
