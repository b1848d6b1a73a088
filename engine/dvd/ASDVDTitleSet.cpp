#include "ASDVDTitleSet.h"

#include <algorithm>

#include <dvdread/ifo_read.h>

#include "ASDVDContextPrivate.h"
#include "ASDVDIfoCheck.h"
#include "ASDVDTitle.h"
#include "ASLog.h"

ASDVDTitleSet::ASDVDTitleSet(ASDVDContextPrivate* disc, int number) : m_disc(disc), m_number(number)
{
    if (!disc || !disc->GetReader())
        return;
    // libdvdread would read a table running past its file past its buffer.
    if (!ASDVDIfoCheck(disc->GetReader(), number).AllFit()) {
        ASLog::error("dvd", this, "Warning, the IFO of titleset %d has tables running past its end.\n", number);
        return;
    }
    m_ifo = ifoOpen(disc->GetReader(), number);
    if (!m_ifo || !m_ifo->vts_vobu_admap)
        return;
    const vobu_admap_t* map = m_ifo->vts_vobu_admap;
    if (map->last_byte + 1 > VOBU_ADMAP_SIZE) {
        const uint32_t count = (map->last_byte + 1 - VOBU_ADMAP_SIZE) / 4;
        m_vobuStarts.assign(map->vobu_start_sectors, map->vobu_start_sectors + count);
        std::sort(m_vobuStarts.begin(), m_vobuStarts.end());
    }
}

ASDVDTitleSet::~ASDVDTitleSet()
{
    for (ASDVDTitle* title : m_keptTitles)
        title->release();
    m_keptTitles.clear();
    if (m_ifo)
        ifoClose(m_ifo);
}

bool ASDVDTitleSet::IsValid() const
{
    return m_ifo && m_ifo->vtsi_mat && m_ifo->vts_ptt_srpt && m_ifo->vts_pgcit && m_ifo->vts_ptt_srpt->title;
}

int ASDVDTitleSet::GetTitleCount() const { return IsValid() ? m_ifo->vts_ptt_srpt->nr_of_srpts : 0; }

const pgc_t* ASDVDTitleSet::GetProgramChain(int number) const
{
    if (!IsValid() || number < 1 || number > m_ifo->vts_pgcit->nr_of_pgci_srp || !m_ifo->vts_pgcit->pgci_srp)
        return nullptr;
    return m_ifo->vts_pgcit->pgci_srp[number - 1].pgc;
}

std::vector<int> ASDVDTitleSet::GetTitleProgramChains(int index) const
{
    std::vector<int> chains;
    if (index < 0 || index >= GetTitleCount())
        return chains;
    const ttu_t& title = m_ifo->vts_ptt_srpt->title[index];
    for (int part = 0; title.ptt && part < title.nr_of_ptts; ++part) {
        const int number = title.ptt[part].pgcn;
        if (std::find(chains.begin(), chains.end(), number) == chains.end())
            chains.push_back(number);
    }
    return chains;
}

int ASDVDTitleSet::GetChapterCount(int index) const
{
    if (index < 0 || index >= GetTitleCount())
        return 0;
    return m_ifo->vts_ptt_srpt->title[index].nr_of_ptts;
}

bool ASDVDTitleSet::IsPAL() const { return IsValid() && m_ifo->vtsi_mat->vts_video_attr.video_format == 1; }

dvd_file_t* ASDVDTitleSet::OpenTitleFile() const
{
    if (!m_disc || !m_disc->GetReader())
        return nullptr;
    std::lock_guard<std::mutex> lock(m_disc->readLock());
    return DVDOpenFile(m_disc->GetReader(), m_number, DVD_READ_TITLE_VOBS);
}

void ASDVDTitleSet::AddKeptTitle(ASDVDTitle* title)
{
    if (!title)
        return;
    title->retain();
    m_keptTitles.push_back(title);
}
