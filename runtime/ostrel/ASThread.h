#pragma once

#include <atomic>
#include <mutex>
#include <thread>

// Worker-thread base. start() runs excute(param) on a new thread.
// Subclasses end their excute loops through flags of their own and then call
// waitUtilExit(), also from their destructors (before their members go).
class ASThread {
public:
    ASThread() = default;
    ASThread(const ASThread&) = delete;
    ASThread& operator=(const ASThread&) = delete;
    // Joins a thread still running; subclasses must have stopped it before.
    virtual ~ASThread();

    // True when the new thread runs; false when one already runs or none could be made.
    bool start(void* param);
    // Blocks until excute has returned; returns at once when no thread runs.
    // Safe to call from the worker thread itself (it then returns at once).
    void waitUtilExit();
    // True from start() until excute has returned.
    bool isRunning() const { return m_running.load(); }

protected:
    // Runs on the worker thread.
    virtual void excute(void* param) = 0;

private:
    mutable std::mutex m_mutex;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
};
