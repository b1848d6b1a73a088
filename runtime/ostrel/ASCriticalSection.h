#pragma once

#include <mutex>

// Mutual exclusion. Re-entrant: a thread may enter a section it already holds.
class ASCriticalSection {
public:
    ASCriticalSection() = default;
    ASCriticalSection(const ASCriticalSection&) = delete;
    ASCriticalSection& operator=(const ASCriticalSection&) = delete;

    void enterCriticalSection() { m_mutex.lock(); }
    void leaveCriticalSection() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

// Scoped holder for code of our own; enters on construction, leaves on destruction.
class ASCriticalSectionLocker {
public:
    explicit ASCriticalSectionLocker(ASCriticalSection& section) : m_section(section)
    {
        m_section.enterCriticalSection();
    }
    ~ASCriticalSectionLocker() { m_section.leaveCriticalSection(); }
    ASCriticalSectionLocker(const ASCriticalSectionLocker&) = delete;
    ASCriticalSectionLocker& operator=(const ASCriticalSectionLocker&) = delete;

private:
    ASCriticalSection& m_section;
};
