#pragma once

#include <functional>

// Freeing some resources takes a while: an encoder's threads are joined only
// after the pictures they hold are finished. Work of that kind is handed to
// one background thread, so that the thread giving the resources up (a
// conversion that is abandoned, the GUI thread dropping an item) goes on at
// once. The work must not need the caller's thread or anything the caller
// frees afterwards.
class ASDisposer {
public:
    ASDisposer() = delete;

    // Queues `work` and returns at once. Any thread.
    static void dispose(std::function<void()> work);
    // Waits until everything queued before the call has run, at most
    // `timeoutMs` milliseconds; true when it has. Any thread but the
    // disposer's own.
    static bool drain(long timeoutMs);
};
