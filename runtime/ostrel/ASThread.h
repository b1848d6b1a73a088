#pragma once

#include <atomic>
#include <mutex>
#include <thread>

// Worker-thread base. start() runs execute(param) on a new thread.
// Subclasses end their execute loops through flags of their own and then call
// waitUntilExit(), also from their destructors (before their members go).
class ASThread {
public:
    ASThread() = default;
    ASThread(const ASThread&) = delete;
    ASThread& operator=(const ASThread&) = delete;
    // Joins a thread still running; subclasses must have stopped it before.
    virtual ~ASThread();

    // True when the new thread runs; false when one already runs or none could be made.
    bool start(void* param);
    // Blocks until execute has returned; returns at once when no thread runs.
    // Safe to call from the worker thread itself (it then returns at once).
    void waitUntilExit();
    // True from start() until execute has returned.
    bool isRunning() const { return m_running.load(); }

protected:
    // Runs on the worker thread.
    virtual void execute(void* param) = 0;

private:
    mutable std::mutex m_mutex;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
};
