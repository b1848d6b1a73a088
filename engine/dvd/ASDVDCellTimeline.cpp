/*
 * Builds a title's single time line out of cells that each carry their own 90 kHz clock. Append
 * chains the entries end to end through their base. The conversions move between a cell's clock
 * and the time line through that base, taking every difference modulo the 33-bit clock.
 */
#include "ASDVDCellTimeline.h"

namespace {

constexpr int64_t kClockWrap = int64_t(1) << 33;

}  // namespace

int64_t ASDVDCellTimeline::ClockDifference(int64_t a, int64_t b)
{
    // Wraps across the clock's rollover: a = 5 and b = 2^33 - 5 give (10 - 2^33) % 2^33, still
    // negative, plus 2^33 = 10.
    int64_t d = (a - b) % kClockWrap;
    if (d < 0)
        d += kClockWrap;
    if (d >= kClockWrap / 2)
        d -= kClockWrap;
    return d;
}

void ASDVDCellTimeline::Append(Entry entry)
{
    if (m_entries.empty()) {
        entry.discontinuity = true;
        entry.base = 0;
    } else {
        const Entry& previous = m_entries.back();
        entry.discontinuity = entry.start != previous.end;
        // Each base is the previous entry's base plus its length, so entries sit end to end even
        // when their clocks jump.
        entry.base = previous.base + ClockDifference(previous.end, previous.start);
    }
    m_entries.push_back(std::move(entry));
}

int64_t ASDVDCellTimeline::Duration() const
{
    if (m_entries.empty())
        return 0;
    const Entry& last = m_entries.back();
    return last.base + ClockDifference(last.end, last.start);
}

int64_t ASDVDCellTimeline::ProgramChainDuration(int programChain) const
{
    int64_t total = 0;
    for (const Entry& entry : m_entries) {
        if (entry.programChain == programChain)
            total += ClockDifference(entry.end, entry.start);
    }
    return total;
}

int64_t ASDVDCellTimeline::ToTimeline(int entry, int64_t pts) const
{
    const Entry& e = m_entries[static_cast<size_t>(entry)];
    return e.base + ClockDifference(pts, e.start);
}

int ASDVDCellTimeline::EntryAt(int64_t time) const
{
    if (m_entries.empty())
        return -1;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        // Each entry covers [base, base + length); a time past every entry falls through to the
        // last one.
        if (time < e.base + ClockDifference(e.end, e.start))
            return static_cast<int>(i);
    }
    return static_cast<int>(m_entries.size()) - 1;
}

int64_t ASDVDCellTimeline::ToCellClock(int entry, int64_t time) const
{
    const Entry& e = m_entries[static_cast<size_t>(entry)];
    return (e.start + (time - e.base)) % kClockWrap;
}
