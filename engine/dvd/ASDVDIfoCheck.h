#pragma once

#include <cstdint>
#include <vector>

#include <dvdread/dvd_reader.h>

// libdvdread 6.1 trusts the lengths an IFO gives. Some tables (title search,
// cell addresses, VOBU map) it reads in one piece as long as their header
// says: a length near 4 GiB overflows its read buffer's size and it writes
// past the buffer. A program chain whose command table runs past the file
// makes it free that table twice. This checks, before the engine lets
// libdvdread read an IFO's tables, that each such table and program chain
// ends within its file, in the IFO and in its backup (libdvdread falls back
// to the backup when the IFO fails).
//
// Made and used on the loader's thread while it opens the disc.
class ASDVDIfoCheck {
public:
    // Byte offsets, in an IFO's first sector, of the address of a table.
    static constexpr unsigned kFirstPlayProgramChain = 0x84;
    static constexpr unsigned kTitleSearchTable = 0xC4;
    static constexpr unsigned kManagerMenus = 0xC8;
    static constexpr unsigned kMenuCellAddresses = 0xD8;
    static constexpr unsigned kMenuVOBUMap = 0xDC;

    // Checks the IFO and the backup of title set `titleSet` (0: the video
    // manager, VIDEO_TS.IFO) on the opened disc `reader` (borrowed).
    ASDVDIfoCheck(dvd_reader_t* reader, int titleSet);

    // Whether the table (or program chains) the IFO addresses at `pointer`
    // can be read safely; a table the IFO does not have can.
    bool Fits(unsigned pointer) const;
    // Whether every table and program chain of the IFO can.
    bool AllFit() const { return !m_tooLarge && m_oversized.empty(); }

private:
    void checkFile(dvd_reader_t* reader, int titleSet, dvd_read_domain_t domain);
    void checkBytes(const std::vector<uint8_t>& ifo, int titleSet);
    void noteOversized(unsigned pointer);

    std::vector<unsigned> m_oversized;
    // An IFO too large to be checked is read for nothing.
    bool m_tooLarge = false;
};
