#pragma once

#include <atomic>

// Reference-counted base of nearly every engine object.
// A new object holds one reference owned by its creator; release() destroys
// the object through its virtual destructor when the last reference goes.
// The count is atomic: frames and sources are shared across threads.
class ASObject {
public:
    ASObject();
    // A copy is a new object with a count of its own (one reference).
    ASObject(const ASObject&);
    // Assignment copies nothing of the count: each object keeps its holders.
    ASObject& operator=(const ASObject&);
    virtual ~ASObject();

    void retain() const;
    // Drops one reference; the object must not be touched afterwards.
    void release() const;

    // For diagnostics and tests only.
    int retainCount() const;

private:
    mutable std::atomic<int> m_refCount;
};
