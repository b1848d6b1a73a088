#include "ASDVDContextPrivate.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <filesystem>

#include <sys/stat.h>

#include <dvdread/ifo_read.h>

#include "ASDVDIfoCheck.h"
#include "ASDVDTitleSet.h"
#include "ASLocalFile.h"
#include "ASLog.h"

namespace {

// libdvdread's own messages (the missing-CSS banner among them) go through
// the log sink like every other engine line, so a program decides whether
// they reach the terminal.
void logDvdRead(void* object, dvd_logger_level_t level, const char* format, va_list args)
{
    char text[1024];
    vsnprintf(text, sizeof text, format, args);
    const ASLogLevel ours = level == DVD_LOGGER_LEVEL_ERROR ? ASLogLevel::Error
        : level == DVD_LOGGER_LEVEL_WARN                    ? ASLogLevel::Warning
        : level == DVD_LOGGER_LEVEL_DEBUG                   ? ASLogLevel::Debug
                                                            : ASLogLevel::Info;
    ASLog::write(ours, "dvdread", object, ASLogStream::Error, "libdvdread: %s\n", text);
}

const dvd_logger_cb kDvdReadLogger = { logDvdRead };

// libdvdread frees a table it could not read but may leave the handle
// pointing at the freed memory (6.1 does so for the title search table of a
// cut VIDEO_TS.IFO), and ifoClose would free it a second time. A table that
// failed, or that is not read because it does not fit its file, is
// forgotten here instead.
template <typename Table>
bool readTable(ifo_handle_t* ifo, int (*read)(ifo_handle_t*), Table* ifo_handle_t::*table, bool fits = true)
{
    if (fits && read(ifo))
        return true;
    ifo->*table = nullptr;
    return false;
}

namespace fs = std::filesystem;

// The names libdvdread opens in a disc folder: VIDEO_TS itself, VIDEO_TS.*
// and VTS_*, in either case.
bool isDiscEntryName(std::string name)
{
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name.rfind("VIDEO_TS", 0) == 0 || name.rfind("VTS_", 0) == 0;
}

// The first disc entry of `folder` that is not a regular file or folder,
// as "VIDEO_TS/VTS_01_1.VOB is a FIFO"; empty when there is none.
std::string refusedEntry(const fs::path& folder, const std::string& shownFolder)
{
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!isDiscEntryName(name))
            continue;
        if (const char* kind = ASLocalFile::streamingKind(it->path().string().c_str()))
            return shownFolder + name + " is " + kind + ", not a regular file";
    }
    return {};
}


} // namespace

ASDVDContextPrivate::ASDVDContextPrivate(const std::string& path) : m_path(path) {}

ASDVDContextPrivate::~ASDVDContextPrivate()
{
    // Title sets close their files and IFOs, which need the reader.
    for (ASDVDTitleSet* titleSet : m_titleSets)
        delete titleSet;
    m_titleSets.clear();
    if (m_vmg)
        ifoClose(m_vmg);
    if (m_reader)
        DVDClose(m_reader);
}

bool ASDVDContextPrivate::Open()
{
    // libdvdread leaks a little on a path that does not exist.
    struct stat info;
    if (m_path.empty() || stat(m_path.c_str(), &info) != 0)
        return false;
    m_openProblem = InputProblem(m_path);
    if (!m_openProblem.empty())
        return false;
    m_reader = DVDOpen2(this, &kDvdReadLogger, m_path.c_str());
    if (!m_reader)
        return false;
    readVolumeName();
    m_vmg = ifoOpenVMGI(m_reader);
    if (!m_vmg)
        return false;
    readManagerTables();
    const int count = m_vmg->vmgi_mat ? m_vmg->vmgi_mat->vmg_nr_of_title_sets : 0;
    for (int number = 1; number <= count && number <= 99; ++number) {
        auto* titleSet = new ASDVDTitleSet(this, number);
        if (titleSet->IsValid())
            m_titleSets.push_back(titleSet);
        else
            delete titleSet;
    }
    ASLog::error("dvd", this, "INFO, loaded dvd %s at path %s.\n", m_volumeName.c_str(), m_path.c_str());
    return IsOpened();
}

bool ASDVDContextPrivate::IsOpened() const { return m_reader && m_vmg && !m_titleSets.empty(); }

int ASDVDContextPrivate::GetTitleCount() const
{
    int total = 0;
    for (const ASDVDTitleSet* titleSet : m_titleSets)
        total += titleSet->GetTitleCount();
    return total;
}

void ASDVDContextPrivate::readVolumeName()
{
    char name[33] = {};
    if (DVDUDFVolumeInfo(m_reader, name, sizeof(name), nullptr, 0) == 0 && name[0]) {
        m_volumeName = name;
        return;
    }
    char isoName[33] = {};
    if (DVDISOVolumeInfo(m_reader, isoName, sizeof(isoName), nullptr, 0) == 0 && isoName[0]) {
        m_volumeName = isoName;
        // ISO 9660 pads the identifier with blanks.
        while (!m_volumeName.empty() && m_volumeName.back() == ' ')
            m_volumeName.pop_back();
        if (!m_volumeName.empty())
            return;
    }
    m_volumeName = VolumeNameFromPath(m_path);
}

std::string ASDVDContextPrivate::VolumeNameFromPath(const std::string& path)
{
    // "/discs/Holiday/", "/discs/Holiday/VIDEO_TS" and "Holiday.iso" are all
    // the disc "Holiday".
    std::string name = fs::path(path).lexically_normal().generic_string();
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    fs::path entry(name);
    std::string last = entry.filename().string();
    if ((last == "VIDEO_TS" || last == "video_ts") && entry.has_parent_path() && entry.parent_path() != entry.root_path())
        last = entry.parent_path().filename().string();
    const std::string stem = fs::path(last).stem().string();
    const std::string extension = fs::path(last).extension().string();
    if (!stem.empty() && (extension == ".iso" || extension == ".ISO"))
        last = stem;
    return last.empty() || last == "/" ? "unknown" : last;
}

std::string ASDVDContextPrivate::InputProblem(const std::string& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error)
        return {};
    if (const char* kind = ASLocalFile::streamingKind(path.c_str(), true))
        return std::string("it is ") + kind + ", not a DVD folder, image or disc device";
    if (status.type() != fs::file_type::directory)
        return {};
    std::string problem = refusedEntry(path, "");
    for (const char* folder : {"VIDEO_TS", "video_ts"}) {
        if (problem.empty() && fs::is_directory(fs::path(path) / folder, error))
            problem = refusedEntry(fs::path(path) / folder, std::string(folder) + "/");
    }
    return problem;
}

void ASDVDContextPrivate::readManagerTables()
{
    // Each table is optional for reading titles; a disc missing one still
    // plays. One that runs past its file is not read at all.
    const ASDVDIfoCheck check(m_reader, 0);
    if (!readTable(m_vmg, ifoRead_C_ADT, &ifo_handle_t::menu_c_adt, check.Fits(ASDVDIfoCheck::kMenuCellAddresses)))
        ASLog::error("dvd", this, "Warning, failed to read vmgm_c_adt.\n");
    if (!readTable(m_vmg, ifoRead_PGCI_UT, &ifo_handle_t::pgci_ut, check.Fits(ASDVDIfoCheck::kManagerMenus)))
        ASLog::error("dvd", this, "Warning, failed to read vmgm_pgci_ut.\n");
    if (!readTable(m_vmg, ifoRead_VOBU_ADMAP, &ifo_handle_t::menu_vobu_admap, check.Fits(ASDVDIfoCheck::kMenuVOBUMap)))
        ASLog::error("dvd", this, "Warning, failed to read vmgm_vobu_admap.\n");
    if (!readTable(m_vmg, ifoRead_TT_SRPT, &ifo_handle_t::tt_srpt, check.Fits(ASDVDIfoCheck::kTitleSearchTable)))
        ASLog::error("dvd", this, "Warning, failed to read vmgm_tt_srpt.\n");
    if (!readTable(m_vmg, ifoRead_FP_PGC, &ifo_handle_t::first_play_pgc,
                   check.Fits(ASDVDIfoCheck::kFirstPlayProgramChain)))
        ASLog::error("dvd", this, "Warning, failed to read vmgm_fp_pgc.\n");
    if (!readTable(m_vmg, ifoRead_PTL_MAIT, &ifo_handle_t::ptl_mait))
        ASLog::error("dvd", this, "Warning, failed to read vmgm_ptl_malt.\n");
    if (!readTable(m_vmg, ifoRead_VTS_ATRT, &ifo_handle_t::vts_atrt))
        ASLog::error("dvd", this, "Warning, failed to read vmgm_vts_atrt.\n");
    if (!readTable(m_vmg, ifoRead_TXTDT_MGI, &ifo_handle_t::txtdt_mgi))
        ASLog::error("dvd", this, "Warning, failed to read vmgm_txtdt_mgi.\n");
}
