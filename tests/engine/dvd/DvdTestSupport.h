/*
 * Loads a DVD through ASDVDLoader and waits for its end, so tests get an ASDVDContext without
 * handling the loader's callbacks themselves. The loader reports through RecordingDelegate's
 * callbacks. They record every event and progress step under the mutex, and on completion they
 * keep the context and wake the waiting load. loadContext then takes the context out of the
 * delegate and nulls the field, so the destructor does not release what the caller now owns.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ASDVDContext.h"
#include "ASDVDLoader.h"
#include "ASDVDLoaderDelegate.h"

// Records what a loader reports and waits for its end.
class RecordingDelegate : public ASDVDLoaderDelegate {
public:
    struct Progress {
        float fraction;
        std::string message;
    };

    // Releases a context that no caller took out of the delegate.
    ~RecordingDelegate()
    {
        if (context)
            context->release();
    }

    void loadStarted(ASDVDLoader*) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back("started");
    }
    void loadProgress(float fraction, const std::string& message, ASDVDLoader*) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back("progress");
        progress.push_back({fraction, message});
    }
    void loadCompleted(ASDVDContext* loaded, const std::string& text, ASDVDLoader*) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back("completed");
        context = loaded;
        message = text;
        completed = true;
        done.notify_all();
    }

    // Loads `path`; false when the loader did not complete within `seconds`.
    bool load(const std::string& path, int seconds = 120)
    {
        ASDVDLoader loader(this);
        loader.StartLoad(path);
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers a completion that came before the wait began, and spurious wakeups.
        const bool finished = done.wait_for(lock, std::chrono::seconds(seconds), [this] { return completed; });
        // The lock is dropped before joining the loader, so a callback that still takes the mutex
        // can run.
        lock.unlock();
        if (finished)
            loader.waitUntilExit();
        return finished;
    }

    std::mutex mutex;
    std::condition_variable done;
    bool completed = false;
    std::vector<std::string> events;
    std::vector<Progress> progress;
    ASDVDContext* context = nullptr;
    std::string message;
};

// Loads the disc at `path` and hands out its context (caller releases), or
// null with a test failure.
inline ASDVDContext* loadContext(const std::string& path)
{
    RecordingDelegate delegate;
    // An empty path fails at once, without starting a loader.
    if (path.empty() || !delegate.load(path)) {
        ADD_FAILURE() << "loading " << path << " did not complete";
        return nullptr;
    }
    ASDVDContext* context = delegate.context;
    // Ownership passes to the caller here.
    delegate.context = nullptr;
    if (!context)
        ADD_FAILURE() << "no DVD at " << path << ": " << delegate.message;
    return context;
}
