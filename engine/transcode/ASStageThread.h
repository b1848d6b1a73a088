#pragma once

#include <functional>
#include <utility>

#include "ASBoundedQueue.h"
#include "ASThread.h"

// One stage of a conversion on a thread of its own: takes the items sent to
// it, in order, and hands each to its handler. The queue before it is
// bounded, so a sender waits while the stage is behind.
//
// Create, start(), send() from one feeding thread, then finish() (everything
// sent is handled) or abort() (what is queued is dropped; the item in hand
// is finished). The destructor aborts a stage still running. The handler
// runs on the stage's thread and must not throw.
template <typename Item>
class ASStageThread final : public ASThread {
public:
    using Handler = std::function<void(Item&)>;

    ASStageThread(size_t capacity, Handler handler)
        : m_queue(capacity)
        , m_handler(std::move(handler))
    {
    }
    ~ASStageThread() override { abort(); }

    bool start() { return ASThread::start(nullptr); }
    // Waits for room; false (the item dropped) once the stage ends.
    bool send(Item item, size_t cost = 1) { return m_queue.send(std::move(item), cost); }
    // Handles everything sent so far, then ends the thread; returns when it
    // has. Feeding thread.
    void finish()
    {
        m_queue.close();
        waitUntilExit();
    }
    // Drops what is queued and ends the thread after the item in hand;
    // returns when it has.
    void abort()
    {
        m_queue.abort();
        waitUntilExit();
    }

protected:
    // The stage's own thread.
    void execute(void*) override
    {
        Item item;
        while (m_queue.receive(&item) == ASBoundedQueue<Item>::kItem) {
            m_handler(item);
            item = Item();
        }
    }

private:
    ASBoundedQueue<Item> m_queue;
    Handler m_handler;
};
