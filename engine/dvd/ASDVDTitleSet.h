#pragma once

#include <cstdint>
#include <vector>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_types.h>

class ASDVDContextPrivate;
class ASDVDTitle;

// One video title set of an opened disc: its IFO (title table, program
// chains, cells, VOBU map, stream attributes) and the titles kept for it.
// Owned by the disc (ASDVDContextPrivate); keeps one reference to each kept
// title and drops them when deleted.
class ASDVDTitleSet {
public:
    // Reads the IFO of title set `number` (1-based) from the disc (borrowed).
    ASDVDTitleSet(ASDVDContextPrivate* disc, int number);
    ~ASDVDTitleSet();
    ASDVDTitleSet(const ASDVDTitleSet&) = delete;
    ASDVDTitleSet& operator=(const ASDVDTitleSet&) = delete;

    // The IFO and its title, program-chain and attribute tables were read.
    bool IsValid() const;
    int GetNumber() const { return m_number; }
    ASDVDContextPrivate* GetDisc() const { return m_disc; }
    ifo_handle_t* GetIFO() const { return m_ifo; }

    // Titles (TTUs) of the set.
    int GetTitleCount() const;
    // Program chain `number` (1-based) of the set's title domain, or null.
    // Borrowed.
    const pgc_t* GetProgramChain(int number) const;
    // The distinct program-chain numbers that title `index` (0-based) plays,
    // in the order of its parts.
    std::vector<int> GetTitleProgramChains(int index) const;
    // Parts of title `index`, 0 when the title is missing.
    int GetChapterCount(int index) const;
    // The start sectors of the title VOBUs, ascending. Borrowed; empty when
    // the IFO has no map.
    const std::vector<uint32_t>& GetVOBUStarts() const { return m_vobuStarts; }
    bool IsPAL() const;

    // Opens the set's title VOBs for reading (caller closes with
    // DVDCloseFile), or null.
    dvd_file_t* OpenTitleFile() const;

    // Titles kept by the loader; the set takes a reference.
    void AddKeptTitle(ASDVDTitle* title);
    const std::vector<ASDVDTitle*>& GetKeptTitles() const { return m_keptTitles; }

private:
    ASDVDContextPrivate* m_disc;
    int m_number;
    ifo_handle_t* m_ifo = nullptr;
    std::vector<uint32_t> m_vobuStarts;
    std::vector<ASDVDTitle*> m_keptTitles;
};
