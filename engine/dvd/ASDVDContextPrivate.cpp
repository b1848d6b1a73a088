#include "ASDVDContextPrivate.h"

#include <cstdarg>
#include <cstdio>

#include <sys/stat.h>

#include <dvdread/ifo_read.h>

#include "ASDVDTitleSet.h"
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
    fprintf(stderr, "INFO, loaded dvd %s at path %s.\n", m_volumeName.c_str(), m_path.c_str());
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
    const size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos)
        return "unknown";
    return path.substr(slash);
}

void ASDVDContextPrivate::readManagerTables()
{
    // Each table is optional for reading titles; a disc missing one still plays.
    if (!ifoRead_C_ADT(m_vmg))
        fprintf(stderr, "Warning, failed to read vmgm_c_adt.\n");
    if (!ifoRead_PGCI_UT(m_vmg))
        fprintf(stderr, "Warning, failed to read vmgm_pgci_ut.\n");
    if (!ifoRead_VOBU_ADMAP(m_vmg))
        fprintf(stderr, "Warning, failed to read vmgm_vobu_admap.\n");
    if (!ifoRead_TT_SRPT(m_vmg))
        fprintf(stderr, "Warning, failed to read vmgm_tt_srpt.\n");
    if (!ifoRead_FP_PGC(m_vmg))
        fprintf(stderr, "Warning, failed to read vmgm_fp_pgc.\n");
    if (!ifoRead_PTL_MAIT(m_vmg))
        fprintf(stderr, "Warning, failed to read vmgm_ptl_malt.\n");
    if (!ifoRead_VTS_ATRT(m_vmg))
        fprintf(stderr, "Warning, failed to read vmgm_vts_atrt.\n");
    if (!ifoRead_TXTDT_MGI(m_vmg))
        fprintf(stderr, "Warning, failed to read vmgm_txtdt_mgi.\n");
}
