#include "ASDisposer.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// A thread with nothing to do for this long ends; the next work starts
// another, so an idle program keeps no thread for it.
constexpr auto kIdleExit = std::chrono::milliseconds(500);

// The background thread and its queue. The object lives until the process
// ends; its destructor runs what is still queued, so nothing is left half
// freed.
class DisposerThread {
public:
    ~DisposerThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void post(std::function<void()> work)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back(std::move(work));
            ++m_posted;
            if (!m_running) {
                // The previous thread has left its loop and only returns.
                if (m_thread.joinable())
                    m_thread.join();
                m_running = true;
                m_thread = std::thread([this] { run(); });
            }
        }
        m_wake.notify_all();
    }

    bool drain(long timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const uint64_t target = m_posted;
        return m_doneChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                      [this, target] { return m_done >= target; });
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait_for(lock, kIdleExit, [this] { return m_quit || !m_queue.empty(); });
            if (m_queue.empty()) {
                m_running = false;
                return;
            }
            std::function<void()> work = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            work();
            work = nullptr;
            lock.lock();
            ++m_done;
            m_doneChanged.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_doneChanged;
    std::deque<std::function<void()>> m_queue;
    uint64_t m_posted = 0;
    uint64_t m_done = 0;
    bool m_quit = false;
    bool m_running = false;
    std::thread m_thread;
};

DisposerThread& disposer()
{
    static DisposerThread instance;
    return instance;
}

} // namespace

void ASDisposer::dispose(std::function<void()> work)
{
    if (work)
        disposer().post(std::move(work));
}

bool ASDisposer::drain(long timeoutMs)
{
    return disposer().drain(timeoutMs);
}
