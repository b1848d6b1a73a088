#include "ASObject.h"

ASObject::ASObject() : m_refCount(1) {}

ASObject::ASObject(const ASObject&) : m_refCount(1) {}

ASObject& ASObject::operator=(const ASObject&) { return *this; }

ASObject::~ASObject() = default;

void ASObject::retain() const { m_refCount.fetch_add(1, std::memory_order_relaxed); }

void ASObject::release() const
{
    // acq_rel so that every write made by other holders is visible to the destructor.
    if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

int ASObject::retainCount() const { return m_refCount.load(std::memory_order_relaxed); }
