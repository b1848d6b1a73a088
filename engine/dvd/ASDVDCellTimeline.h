#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The cell timestamp table of a title and the one continuous time line made
// from it. Each entry is a cell the title plays, in playing order, with the
// presentation times (90 kHz) its first and last VOBU carry. Cells need not
// continue each other's clock (each may start again near 0); the time line
// puts them end to end, so entry i starts where entry i-1 ended.
//
// Plain data; the owner guards it.
class ASDVDCellTimeline {
public:
    struct Entry {
        int programChain = 0;
        int cell = 0;
        bool interleaved = false;
        uint32_t firstSector = 0;
        uint32_t lastSector = 0;
        uint32_t lastVOBUStart = 0;
        uint32_t sectorCount = 0;
        bool discontinuity = false;
        // 90 kHz, the cell's own clock.
        int64_t start = 0;
        int64_t end = 0;
        // 90 kHz on the title's time line.
        int64_t base = 0;
        // The VOBU starts of an interleaved (multi-angle) cell, this angle's
        // only; empty for other cells.
        std::vector<uint32_t> vobus;
        // False when some of those VOBUs could not be found.
        bool vobusComplete = true;
    };

    // Appends an entry; fills its discontinuity flag and base.
    void Append(Entry entry);
    void Clear() { m_entries.clear(); }
    bool IsEmpty() const { return m_entries.empty(); }
    int Count() const { return static_cast<int>(m_entries.size()); }
    const Entry& At(int i) const { return m_entries[static_cast<size_t>(i)]; }
    const std::vector<Entry>& Entries() const { return m_entries; }

    // Length of the time line, 90 kHz.
    int64_t Duration() const;
    // Length of the entries of one program chain, 90 kHz.
    int64_t ProgramChainDuration(int programChain) const;
    // `pts` (the clock of entry `entry`) on the title's time line.
    int64_t ToTimeline(int entry, int64_t pts) const;
    // The entry playing at `time` (90 kHz on the time line): the last one
    // when past the end; -1 when empty.
    int EntryAt(int64_t time) const;
    // Time line position `time` on the clock of entry `entry`.
    int64_t ToCellClock(int entry, int64_t time) const;

    // Difference a - b of two 33-bit MPEG clock values, in -2^32 .. 2^32.
    static int64_t ClockDifference(int64_t a, int64_t b);

private:
    std::vector<Entry> m_entries;
};
