/*
 * Implements the in-memory channel as a zero-filled vector that grows in fixed steps, with one
 * position that seek sets freely and that reads and writes both advance.
 */
#include "ASStorageMemoryIO.h"

#include <cstring>

ASStorageMemoryIO::ASStorageMemoryIO()
    : m_position(0),
      m_buffer(kInitialCapacity, '\0'),
      m_capacity(kInitialCapacity),
      m_growthStep(kGrowthStep)
{
}

ASStorageMemoryIO::~ASStorageMemoryIO() = default;

void ASStorageMemoryIO::seek(uint64_t position) { m_position = position; }

uint64_t ASStorageMemoryIO::length() { return m_capacity; }

uint64_t ASStorageMemoryIO::currentPos() { return m_position; }

void ASStorageMemoryIO::writeBytes(const char* data, uint64_t n)
{
    // The start is checked against the cap first, and n is compared with the room left instead of
    // being added, so position plus n cannot wrap around 64 bits.
    if (m_position > kMaxCapacity || n > kMaxCapacity - m_position)
        return;
    const uint64_t end = m_position + n;
    if (end > m_capacity) {
        // Whole steps, computed rather than looped, so a far seek cannot spin.
        const uint64_t steps = (end - m_capacity + m_growthStep - 1) / m_growthStep;
        m_capacity += steps * m_growthStep;
        m_buffer.resize(m_capacity, '\0');
    }
    if (n)
        memcpy(m_buffer.data() + m_position, data, n);
    m_position = end;
}

uint64_t ASStorageMemoryIO::readBytes(char* data, uint64_t n)
{
    // The bound is tested by subtraction, so a position far past the capacity or a huge n gives
    // false instead of overflowing.
    const bool fits = m_position <= m_capacity && n <= m_capacity - m_position;
    if (fits && n)
        memcpy(data, m_buffer.data() + m_position, n);
    m_position += n;
    return fits ? n : 0;
}

void ASStorageMemoryIO::readEntry(ASStorageEntry*, uint64_t tableOffset) { seek(tableOffset); }

void ASStorageMemoryIO::writeEntry(ASStorageEntry*) {}

void ASStorageMemoryIO::flush() {}
