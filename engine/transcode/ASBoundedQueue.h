#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

// A small queue between two stages of a conversion, one thread sending and
// one receiving. It holds at most `capacity` units: each item costs what its
// sender says (a picture more than a packet), so memory stays bounded
// whatever mix of items flows. An item larger than the whole capacity still
// passes when the queue is empty.
//
// send() waits for room, receive() for an item. close() ends the stream:
// the receiver still gets what was sent, then kEnded. abort() drops what is
// queued and ends both sides at once. Items are move-only owners (smart
// pointers); dropped items free themselves.
//
// Thread-safe; any number of threads may call any method.
template <typename Item>
class ASBoundedQueue {
public:
    enum Received {
        kItem,
        // Nothing came within the wait.
        kEmpty,
        // Closed and everything handed out, or aborted.
        kEnded,
    };

    explicit ASBoundedQueue(size_t capacity)
        : m_capacity(capacity)
    {
    }
    ASBoundedQueue(const ASBoundedQueue&) = delete;
    ASBoundedQueue& operator=(const ASBoundedQueue&) = delete;

    // Waits for room, then queues `item`. False (and `item` dropped) once
    // the queue is closed or aborted.
    bool send(Item item, size_t cost = 1)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_roomChanged.wait(lock, [&] { return m_closed || m_used == 0 || m_used + cost <= m_capacity; });
        if (m_closed)
            return false;
        m_items.push_back(Entry{ std::move(item), cost });
        m_used += cost;
        m_itemsChanged.notify_all();
        return true;
    }

    // Whether an item of `cost` would be queued without waiting.
    bool hasRoomFor(size_t cost) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return !m_closed && (m_used == 0 || m_used + cost <= m_capacity);
    }

    // Waits at most `timeout` for an item.
    Received receive(Item* item, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_itemsChanged.wait_for(lock, timeout, [&] { return !m_items.empty() || m_closed; });
        return takeLocked(item);
    }

    // Waits for an item however long it takes.
    Received receive(Item* item)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_itemsChanged.wait(lock, [&] { return !m_items.empty() || m_closed; });
        return takeLocked(item);
    }

    // No more items: the receiver gets the queued ones, then kEnded.
    void close()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
        m_itemsChanged.notify_all();
        m_roomChanged.notify_all();
    }

    // Closes the queue and drops everything still in it.
    void abort()
    {
        std::deque<Entry> dropped;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
            dropped.swap(m_items);
            m_used = 0;
            m_itemsChanged.notify_all();
            m_roomChanged.notify_all();
        }
    }

private:
    struct Entry {
        Item item;
        size_t cost;
    };

    Received takeLocked(Item* item)
    {
        if (m_items.empty())
            return m_closed ? kEnded : kEmpty;
        *item = std::move(m_items.front().item);
        m_used -= m_items.front().cost;
        m_items.pop_front();
        m_roomChanged.notify_all();
        return kItem;
    }

    const size_t m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_itemsChanged;
    std::condition_variable m_roomChanged;
    std::deque<Entry> m_items;
    size_t m_used = 0;
    bool m_closed = false;
};
