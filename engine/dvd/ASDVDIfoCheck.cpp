#include "ASDVDIfoCheck.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

constexpr uint64_t kSector = 2048;
// IFOs are a few hundred kilobytes; anything far larger is not read at all.
constexpr uint64_t kLargestIfo = 16 * 1024 * 1024;
constexpr uint64_t kProgramChainSize = 0xEC;

struct Table {
    // Where the IFO's first sector gives the table's sector.
    unsigned pointer;
    // Where the table's header gives its last byte (relative to its start).
    unsigned lastByte;
    // The header's size: a table cannot end before it.
    unsigned header;
};

// The tables of each kind of IFO that libdvdread reads by their claimed length.
const Table kManagerTables[] = {{ASDVDIfoCheck::kTitleSearchTable, 4, 8},
                                {ASDVDIfoCheck::kMenuCellAddresses, 4, 8},
                                {ASDVDIfoCheck::kMenuVOBUMap, 0, 4}};
const Table kTitleSetTables[] = {{0xC8, 4, 8},
                                 {ASDVDIfoCheck::kMenuCellAddresses, 4, 8},
                                 {ASDVDIfoCheck::kMenuVOBUMap, 0, 4},
                                 {0xE0, 4, 8},
                                 {0xE4, 0, 4}};
// Where a title set's IFO addresses its titles' program chains and its menus'.
constexpr unsigned kTitleProgramChains = 0xCC;
constexpr unsigned kTitleSetMenus = 0xD0;

// Reads big-endian numbers out of an IFO held in memory; past its end, 0.
class Bytes {
public:
    explicit Bytes(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    uint64_t size() const { return m_bytes.size(); }
    uint32_t number(uint64_t at, int width) const
    {
        uint32_t value = 0;
        for (int i = 0; i < width; ++i)
            value = value << 8 | (at + i < m_bytes.size() ? m_bytes[at + i] : 0);
        return value;
    }

private:
    const std::vector<uint8_t>& m_bytes;
};

// Whether the program chain at byte `at` and the four tables it addresses
// (commands, program map, cell playback, cell positions) lie in the file.
bool programChainFits(const Bytes& ifo, uint64_t at)
{
    if (at + kProgramChainSize > ifo.size())
        return true;  // not read at all
    const uint64_t programs = ifo.number(at + 2, 1);
    const uint64_t cells = ifo.number(at + 3, 1);
    auto fits = [&](unsigned offsetAt, uint64_t length) {
        const uint64_t offset = ifo.number(at + offsetAt, 2);
        return offset == 0 || at + offset + length <= ifo.size();
    };
    const uint64_t commandTable = at + ifo.number(at + 0xE4, 2);
    const uint64_t commands = ifo.number(commandTable, 2) + ifo.number(commandTable + 2, 2) +
                              ifo.number(commandTable + 4, 2);
    return fits(0xE4, 8) && fits(0xE4, 8 + commands * 8) && fits(0xE6, programs) && fits(0xE8, cells * 24) &&
           fits(0xEA, cells * 4);
}

// Whether every program chain of the table of program chains at byte `at`
// fits; `checked` keeps a table read twice from being walked twice.
bool programChainTableFits(const Bytes& ifo, uint64_t at, std::set<uint64_t>* checked)
{
    if (at == 0 || !checked->insert(at).second)
        return true;
    const uint64_t count = ifo.number(at, 2);
    for (uint64_t i = 0; i < count && at + 8 + 8 * (i + 1) <= ifo.size(); ++i) {
        if (!programChainFits(ifo, at + ifo.number(at + 8 + 8 * i + 4, 4)))
            return false;
    }
    return true;
}

// The same for a menu table: language units, each with program chains.
bool menuTableFits(const Bytes& ifo, uint64_t at, std::set<uint64_t>* checked)
{
    if (at == 0)
        return true;
    const uint64_t count = ifo.number(at, 2);
    for (uint64_t i = 0; i < count && at + 8 + 8 * (i + 1) <= ifo.size(); ++i) {
        if (!programChainTableFits(ifo, at + ifo.number(at + 8 + 8 * i + 4, 4), checked))
            return false;
    }
    return true;
}

bool readWhole(dvd_file_t* file, uint64_t size, std::vector<uint8_t>* bytes)
{
    bytes->resize(size);
    constexpr uint64_t kPiece = 64 * kSector;
    if (DVDFileSeek(file, 0) != 0)
        return false;
    for (uint64_t done = 0; done < size; done += kPiece) {
        const size_t piece = static_cast<size_t>(std::min(kPiece, size - done));
        if (DVDReadBytes(file, bytes->data() + done, piece) != static_cast<ssize_t>(piece))
            return false;
    }
    return true;
}

}  // namespace

ASDVDIfoCheck::ASDVDIfoCheck(dvd_reader_t* reader, int titleSet)
{
    if (!reader)
        return;
    checkFile(reader, titleSet, DVD_READ_INFO_FILE);
    checkFile(reader, titleSet, DVD_READ_INFO_BACKUP_FILE);
}

bool ASDVDIfoCheck::Fits(unsigned pointer) const
{
    return !m_tooLarge && std::find(m_oversized.begin(), m_oversized.end(), pointer) == m_oversized.end();
}

void ASDVDIfoCheck::noteOversized(unsigned pointer)
{
    if (std::find(m_oversized.begin(), m_oversized.end(), pointer) == m_oversized.end())
        m_oversized.push_back(pointer);
}

void ASDVDIfoCheck::checkFile(dvd_reader_t* reader, int titleSet, dvd_read_domain_t domain)
{
    dvd_file_t* file = DVDOpenFile(reader, titleSet, domain);
    if (!file)
        return;
    const ssize_t blocks = DVDFileSize(file);
    const uint64_t size = blocks > 0 ? static_cast<uint64_t>(blocks) * kSector : 0;
    std::vector<uint8_t> ifo;
    const char* identifier = titleSet == 0 ? "DVDVIDEO-VMG" : "DVDVIDEO-VTS";
    if (size > kLargestIfo) {
        m_tooLarge = true;
    } else if (size >= kSector && readWhole(file, size, &ifo) && memcmp(ifo.data(), identifier, 12) == 0) {
        // A file without its identifier is not read for tables at all.
        checkBytes(ifo, titleSet);
    }
    DVDCloseFile(file);
}

void ASDVDIfoCheck::checkBytes(const std::vector<uint8_t>& bytes, int titleSet)
{
    const Bytes ifo(bytes);
    const Table* begin = titleSet == 0 ? std::begin(kManagerTables) : std::begin(kTitleSetTables);
    const Table* end = titleSet == 0 ? std::end(kManagerTables) : std::end(kTitleSetTables);
    for (const Table* table = begin; table != end; ++table) {
        const uint64_t start = ifo.number(table->pointer, 4) * kSector;
        // A table past the file's end cannot be read, and is not.
        if (start == 0 || start + table->header > ifo.size())
            continue;
        const uint64_t length = uint64_t(ifo.number(start + table->lastByte, 4)) + 1;
        if (length < table->header || start + length > ifo.size())
            noteOversized(table->pointer);
    }
    std::set<uint64_t> checked;
    if (titleSet == 0) {
        if (!programChainFits(ifo, ifo.number(kFirstPlayProgramChain, 4)))
            noteOversized(kFirstPlayProgramChain);
        if (!menuTableFits(ifo, ifo.number(kManagerMenus, 4) * kSector, &checked))
            noteOversized(kManagerMenus);
        return;
    }
    if (!programChainTableFits(ifo, ifo.number(kTitleProgramChains, 4) * kSector, &checked))
        noteOversized(kTitleProgramChains);
    if (!menuTableFits(ifo, ifo.number(kTitleSetMenus, 4) * kSector, &checked))
        noteOversized(kTitleSetMenus);
}
