/*
 * start and waitUntilExit share the mutex that guards m_thread; a thread that has finished but is
 * not yet joined still makes start refuse.
 */
#include "ASThread.h"

#include <system_error>

ASThread::~ASThread() { waitUntilExit(); }

bool ASThread::start(void* param)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.joinable())
        return false;
    try {
        m_running = true;
        m_thread = std::thread([this, param] {
            execute(param);
            m_running = false;
        });
    } catch (const std::system_error&) {
        m_running = false;
        return false;
    }
    return true;
}

void ASThread::waitUntilExit()
{
    std::thread finished;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread.joinable())
            return;
        if (m_thread.get_id() == std::this_thread::get_id())
            return;
        // The join runs outside the lock; a concurrent caller finds nothing joinable and returns
        // at once.
        finished = std::move(m_thread);
    }
    finished.join();
}

