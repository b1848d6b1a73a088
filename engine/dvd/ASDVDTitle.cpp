/*
 * Presents a DVD title as an ASIOSource. The constructor opens the title set's file behind an
 * ASDVDCache and keeps the playable cells. buildTimeline maps those cells to 90 kHz spans with
 * VOBU sector lists, and FindStreamInfo builds streams from the IFO, checked against the packs
 * present. Reading walks the timeline a VOBU at a time, splits packs with ASDVDPackParser,
 * restamps the pieces onto the title timeline and runs them through FFmpeg parsers into queues
 * that getPacketAtIndex drains. A seek picks a cell and VOBU, then restartReading clears every
 * queue and parser. Stream index 0 is video, followed by the audio streams and then the
 * sub-pictures.
 */
#include "ASDVDTitle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <dvdread/nav_read.h>

#include "ASDVDCache.h"
#include "ASDVDContextPrivate.h"
#include "ASDVDLanguage.h"
#include "ASDVDPackParser.h"
#include "ASDVDTitleSet.h"
#include "ASLog.h"
#include "ASMetadata.h"
#include "ASTimebase.h"
#include "ASVideoFrame.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace {

// These serve both as Stream::kind values and as indices into m_parsers, matching the 0, 1 and 2
// returned by ASDVDPackParser::KindOfKey.
constexpr int kVideo = 0;
constexpr int kAudio = 1;
constexpr int kSubpicture = 2;
// The time base of every stream, since packets keep the disc's own 90 kHz clock.
const AVRational kClockBase = {1, 90000};
// How far into a title the streams are looked for: about 2 MB, several VOBUs.
constexpr uint32_t kProbeSectors = 1024;
// Sectors read at a time when a VOBU is delivered.
constexpr uint32_t kReadChunk = 64;
// A next-VOBU offset equal to this after masking ends the pointer walk in interleavedVOBUs.
constexpr uint32_t kEndOfCell = 0x3fffffff;
// In seconds; IsValidate rejects titles no longer than this.
const int64_t kMinimumDuration = 10;
// How far (90 kHz) reading may run ahead of the pictures handed out, to
// find a sub-picture muxed after the pictures it belongs to.
constexpr int64_t kSubpictureReadAhead = 90000 * 3 / 2;
// The largest stretch searched for a navigation pack when the map has none.
constexpr uint32_t kNavigationSearch = 1024;
// How far (90 kHz) a packet's stamp may lie outside its VOBU's times: sound
// is muxed up to about a second ahead of the pictures it plays with.
constexpr int64_t kStampSlack = 2 * 90000;
// A damaged title that gave less than this (90 kHz) since its start gave
// nothing worth a file.
constexpr int64_t kReadableMinimum = 3 * 90000;

// Two decimal digits packed into a byte: 0x59 gives 5*10 + 9 = 59.
int fromBCD(uint8_t value) { return (value >> 4) * 10 + (value & 0x0f); }

// These convert between ASTimebase ticks and the 90 kHz clock. They multiply before dividing, so
// the integer division loses as little as possible.
int64_t ticksToClock(int64_t ticks) { return ticks * 90000 / ASTimebase; }

int64_t clockToTicks(int64_t clock) { return clock * ASTimebase / 90000; }

// Converts a palette entry holding Y, Cr and Cb in its three low bytes into 0xRRGGBB with the
// full-range BT.601 equations. Each channel is rounded and clamped to 0-255, and a grey entry with
// Cr = Cb = 128 gives R = G = B = Y.
unsigned int paletteToRGB(uint32_t yCrCb)
{
    const double y = (yCrCb >> 16) & 0xff;
    const double cr = ((yCrCb >> 8) & 0xff) - 128.0;
    const double cb = (yCrCb & 0xff) - 128.0;
    auto clamp = [](double v) { return static_cast<unsigned int>(std::min(255.0, std::max(0.0, v + 0.5))); };
    return (clamp(y + 1.402 * cr) << 16) | (clamp(y - 0.344136 * cb - 0.714136 * cr) << 8) | clamp(y + 1.772 * cb);
}

}  // namespace

ASDVDTitle::ASDVDTitle(ASDVDTitleSet* titleSet, int index) : m_titleSet(titleSet), m_index(index)
{
    // The name is set before any early return, so log lines and metadata can always use it. Index
    // 0 of set 2 reads "title 1 in set 2".
    snprintf(m_sourceName, sizeof(m_sourceName), "title %d in set %d", index + 1, titleSet ? titleSet->GetNumber() : 0);
    // With no title set or disc the title stays empty, with no file and no chains, so IsValidate
    // later fails.
    if (!titleSet || !titleSet->GetDisc())
        return;
    m_file = titleSet->OpenTitleFile();
    // The cache is given the disc's read lock, the same mutex the destructor holds while closing
    // the file.
    if (m_file)
        m_cache.reset(new ASDVDCache(m_file, &titleSet->GetDisc()->readLock()));
    // Before buildTimeline has run the timeline is empty, so this moveTo only resets the entry,
    // the VOBU index and the sector.
    buildProgramChains();
    if (!m_programChains.empty())
        moveTo(0, 0);
}

ASDVDTitle::~ASDVDTitle()
{
    // Queued packets and parsers are freed before the cache and the file. The file is closed under
    // the disc's read lock, so DVDCloseFile never overlaps a read by another title of the same
    // disc.
    clearAllStreamPacketVector();
    dropVideoPackets(0);
    for (Parser& parser : m_parsers)
        closeParser(parser);
    for (Stream& stream : m_streams)
        avcodec_parameters_free(&stream.parameters);
    m_cache.reset();
    if (m_file) {
        std::lock_guard<std::mutex> lock(m_titleSet->GetDisc()->readLock());
        DVDCloseFile(m_file);
    }
    if (m_thumbnail)
        m_thumbnail->release();
    if (m_metadata)
        m_metadata->release();
}

// --- Program chains and cells ------------------------------------------------

void ASDVDTitle::buildProgramChains()
{
    // Collects, for each program chain of the title, the 1-based numbers of the cells worth
    // playing. sectors bounds the cells to the opened file; with no cache it is 0 and every cell
    // is rejected.
    const unsigned sectors = m_cache ? m_cache->SectorCount() : 0;
    // Holds the sector ranges already taken by any chain of this title, so a cell replayed in the
    // same chain or a later one is kept only once.
    std::vector<std::pair<uint32_t, uint32_t>> played;
    for (int number : m_titleSet->GetTitleProgramChains(m_index)) {
        ProgramChain chain;
        chain.number = number;
        chain.pgc = m_titleSet->GetProgramChain(number);
        for (int c = 0; chain.pgc && chain.pgc->cell_playback && c < chain.pgc->nr_of_cells; ++c) {
            const cell_playback_t& cell = chain.pgc->cell_playback[c];
            // Other angles of an angle block show the same scene.
            if (cell.block_type == BLOCK_TYPE_ANGLE_BLOCK && cell.block_mode != BLOCK_MODE_FIRST_CELL)
                continue;
            // Cells whose sector fields contradict each other, or that reach past the file, are
            // dropped.
            if (cell.first_sector > cell.last_sector || cell.last_vobu_start_sector < cell.first_sector ||
                cell.last_vobu_start_sector > cell.last_sector || cell.last_sector >= sectors)
                continue;
            const std::pair<uint32_t, uint32_t> range(cell.first_sector, cell.last_sector);
            if (std::find(played.begin(), played.end(), range) != played.end())
                continue;
            played.push_back(range);
            // Stored 1-based, as the DVD numbers cells, so every user indexes cell_playback with
            // cell - 1.
            chain.cells.push_back(c + 1);
        }
        // A chain with no usable cells is left out entirely. If every chain is, m_programChains
        // stays empty and the title is invalid.
        if (chain.cells.empty()) {
            ASLog::error("dvd", this, "Invalidate pgc %d at titleset %d\n", number, m_titleSet->GetNumber());
            continue;
        }
        m_programChains.push_back(chain);
    }
}

// The IFO stores hours, minutes, seconds and frames in BCD, and the top two bits of frame_u pick
// the rate: 1 means 25 fps, anything else 30000/1001. For example, frame_u 0x52 at 00:01:30 gives
// rate code 1 and frame 12, so 90 + 12/25 = 90.48 s.
int64_t ASDVDTitle::PlaybackTimeToTicks(const dvd_time_t& time)
{
    const int rateCode = time.frame_u >> 6;
    const double rate = rateCode == 1 ? 25.0 : 30000.0 / 1001.0;
    const double seconds = fromBCD(time.hour) * 3600.0 + fromBCD(time.minute) * 60.0 + fromBCD(time.second) +
                           fromBCD(time.frame_u & 0x3f) / rate;
    return static_cast<int64_t>(seconds * ASTimebase);
}

// Reads a single sector and decodes it only when it has both navigation packets. PCI and DSI each
// start past a 6-byte PES header and one sub-stream byte, at 38+7 = 0x2d and 1024+7 = 0x407.
bool ASDVDTitle::readNavigation(uint32_t sector, Navigation* navigation)
{
    if (!m_cache)
        return false;
    uint8_t pack[ASDVDCache::kSectorSize];
    if (m_cache->ReadSectors(sector, 1, pack) != 1 || !ASDVDPackParser::IsNavigationPack(pack))
        return false;
    pci_t pci;
    dsi_t dsi;
    navRead_PCI(&pci, pack + 0x2d);
    navRead_DSI(&dsi, pack + 0x407);
    navigation->startPts = pci.pci_gi.vobu_s_ptm;
    navigation->endPts = pci.pci_gi.vobu_e_ptm;
    // vobu_ea is the VOBU's last sector counted from its first; readNextVOBU adds 1 to turn it
    // into a sector count.
    navigation->vobuEnd = dsi.dsi_gi.vobu_ea;
    navigation->nextVOBU = dsi.vobu_sri.next_vobu;
    navigation->vobId = dsi.dsi_gi.vobu_vob_idn;
    navigation->cellId = dsi.dsi_gi.vobu_c_idn;
    return true;
}

// Follows each navigation pack's next-VOBU offset from the cell's first sector, collecting the
// VOBU starts of an interleaved cell whose VOBUs have others in between. The walk stops at an
// unreadable pack, at an end or zero offset, or at the cell's last VOBU.
std::vector<uint32_t> ASDVDTitle::interleavedVOBUs(const cell_playback_t& cell, bool* complete)
{
    std::vector<uint32_t> vobus;
    uint32_t sector = cell.first_sector;
    while (sector <= cell.last_sector) {
        Navigation navigation;
        if (!readNavigation(sector, &navigation))
            break;
        vobus.push_back(sector);
        // Only the low 30 bits are the forward offset in sectors; the top two bits are dropped.
        const uint32_t next = navigation.nextVOBU & 0x3fffffff;
        // A pointer that does not lead forward would repeat VOBUs.
        if (next == kEndOfCell || next == 0 || sector >= cell.last_vobu_start_sector)
            break;
        sector += next;
    }
    // Only a walk that reached the cell's last VOBU found them all.
    *complete = !vobus.empty() && vobus.back() == cell.last_vobu_start_sector;
    return vobus;
}

// The VOBUs of an angle's cell found without the pointers between them: those
// of the title set's VOBU map whose navigation pack names this cell.
std::vector<uint32_t> ASDVDTitle::cellVOBUsById(const ProgramChain& chain, int cellNumber)
{
    // Without cell positions there is no VOB and cell ID to match, so nothing is found.
    std::vector<uint32_t> vobus;
    if (!chain.pgc->cell_position)
        return vobus;
    const cell_playback_t& cell = chain.pgc->cell_playback[cellNumber - 1];
    const cell_position_t& position = chain.pgc->cell_position[cellNumber - 1];
    const std::vector<uint32_t>& starts = m_titleSet->GetVOBUStarts();
    // lower_bound needs the title set's VOBU map sorted ascending. Each candidate costs one sector
    // read.
    for (auto it = std::lower_bound(starts.begin(), starts.end(), cell.first_sector);
         it != starts.end() && *it <= cell.last_vobu_start_sector; ++it) {
        Navigation navigation;
        if (readNavigation(*it, &navigation) && navigation.vobId == position.vob_id_nr &&
            navigation.cellId == position.cell_nr)
            vobus.push_back(*it);
    }
    return vobus;
}

// Appends one cell to the timeline with its sectors and its 90 kHz start and end. The times come
// from the navigation packs of the cell's first and last VOBU. When only one pack is readable the
// other end is derived from the IFO playback time, and when neither is, the cell is placed right
// after the previous entry.
void ASDVDTitle::addTimelineEntry(const ProgramChain& chain, int cellNumber)
{
    const cell_playback_t& cell = chain.pgc->cell_playback[cellNumber - 1];
    ASDVDCellTimeline::Entry entry;
    entry.programChain = chain.number;
    entry.cell = cellNumber;
    entry.interleaved = cell.interleaved;
    entry.firstSector = cell.first_sector;
    entry.lastSector = cell.last_sector;
    entry.lastVOBUStart = cell.last_vobu_start_sector;
    entry.sectorCount = cell.last_sector - cell.first_sector + 1;
    Navigation first, last;
    const bool hasStart = readNavigation(cell.first_sector, &first);
    const bool hasEnd = readNavigation(cell.last_vobu_start_sector, &last);
    // The IFO length in 90 kHz units: a 30 s cell gives 2700000.
    const int64_t length = ticksToClock(PlaybackTimeToTicks(cell.playback_time));
    if (hasStart && hasEnd) {
        entry.start = first.startPts;
        entry.end = last.endPts;
    } else if (hasStart) {
        entry.start = first.startPts;
        entry.end = entry.start + length;
    } else if (hasEnd) {
        entry.end = last.endPts;
        // A last-pack end of 1000000 with a length of 900000 gives a start of 100000.
        entry.start = entry.end - length;
    } else {
        ASLog::error("dvd", this,
                     "Warning, the nav packet at cell %d is bad sector %u and %u.May be lead to mismatch audio. \n",
                     cellNumber, cell.first_sector, cell.last_vobu_start_sector);
        // Following the previous entry's end leaves no gap on the timeline; the first entry starts
        // at 0.
        entry.start = m_timeline.IsEmpty() ? 0 : m_timeline.At(m_timeline.Count() - 1).end;
        entry.end = entry.start + length;
    }
    // One readable pack in any cell makes the whole timeline usable for IsValidate.
    if (hasStart || hasEnd)
        m_timelineUsable = true;
    // Interleaved cells need an explicit VOBU list because their sectors are not contiguous. When
    // the pointer walk stops early, the VOBU-map scan is also tried, and the longer of the two
    // lists is kept.
    if (entry.interleaved) {
        bool complete = false;
        entry.vobus = interleavedVOBUs(cell, &complete);
        if (!complete) {
            std::vector<uint32_t> found = cellVOBUsById(chain, cellNumber);
            complete = !found.empty() && found.back() == cell.last_vobu_start_sector;
            if (found.size() > entry.vobus.size())
                entry.vobus = std::move(found);
        }
        // When this stays false, readNextVOBU counts damage on reaching the end of the list.
        entry.vobusComplete = complete;
        if (!complete)
            ASLog::error("dvd", this,
                         "Found interleaved cell %d in pgc %d, but can't build interleaved vobus list, some bad sectors "
                         "were found, this may be lead to audio out of sync video.\n",
                         cellNumber, chain.number);
    }
    m_timeline.Append(std::move(entry));
}

// The timeline is built once, under m_lock. m_timelineBuilt is set first, so later calls never
// append cells again and only return whether any cell had a readable navigation pack.
bool ASDVDTitle::buildTimeline()
{
    ASCriticalSectionLocker locker(m_lock);
    if (m_timelineBuilt)
        return m_timelineUsable;
    m_timelineBuilt = true;
    for (const ProgramChain& chain : m_programChains) {
        for (int cell : chain.cells)
            addTimelineEntry(chain, cell);
    }
    return m_timelineUsable;
}

// Uses the timeline's duration, and sums the chains' IFO playback times only when no cell reached
// the timeline.
int64_t ASDVDTitle::durationTicks()
{
    buildTimeline();
    if (!m_timeline.IsEmpty())
        return clockToTicks(m_timeline.Duration());
    int64_t total = 0;
    for (const ProgramChain& chain : m_programChains)
        total += PlaybackTimeToTicks(chain.pgc->playback_time);
    return total;
}

// A title is valid when it has chains, each chain has a timeline entry, some cell had a readable
// navigation pack, and it lasts more than kMinimumDuration seconds. A 10.0 s title fails and a
// 10.5 s title passes.
bool ASDVDTitle::IsValidate()
{
    const int set = m_titleSet ? m_titleSet->GetNumber() : 0;
    if (m_programChains.empty())
        return false;
    buildTimeline();
    for (const ProgramChain& chain : m_programChains) {
        bool navigable = false;
        for (const ASDVDCellTimeline::Entry& entry : m_timeline.Entries())
            navigable = navigable || entry.programChain == chain.number;
        // The usable flag covers the whole title, so when it is false the first chain is the one
        // reported.
        if (!navigable || !m_timelineUsable) {
            ASLog::error("dvd", this, "titleset %d title %d, pgc %d is unseekable.\n", set, m_index + 1, chain.number);
            return false;
        }
    }
    if (durationTicks() > kMinimumDuration * ASTimebase)
        return true;
    ASLog::error("dvd", this, "titleset %d title %d too short(low than 10s).\n", set, m_index + 1);
    return false;
}

// Sums the IFO time of q's cells whose sector range also appears in p, and divides that sum by
// each chain's total time. For example, q has cells of 40 s and 20 s and p shares the 40 s one;
// with totals of 50 s for p and 60 s for q this gives ratioP 0.8 and ratioQ 0.667. Equal chain
// numbers share nothing, and a null chain or zero total gives 0.
void ASDVDTitle::SharedPlaybackRatios(int p, const pgc_t* chainP, int q, const pgc_t* chainQ, double* ratioP,
                                      double* ratioQ)
{
    *ratioP = 0.0;
    *ratioQ = 0.0;
    if (!chainP || !chainQ)
        return;
    int64_t shared = 0;
    if (p != q) {
        for (int j = 0; chainQ->cell_playback && j < chainQ->nr_of_cells; ++j) {
            const cell_playback_t& cq = chainQ->cell_playback[j];
            for (int i = 0; chainP->cell_playback && i < chainP->nr_of_cells; ++i) {
                const cell_playback_t& cp = chainP->cell_playback[i];
                if (cp.first_sector == cq.first_sector && cp.last_sector == cq.last_sector) {
                    shared += PlaybackTimeToTicks(cq.playback_time);
                    // Stops at the first match, so each cell of q is counted at most once.
                    break;
                }
            }
        }
    }
    const int64_t timeP = PlaybackTimeToTicks(chainP->playback_time);
    const int64_t timeQ = PlaybackTimeToTicks(chainQ->playback_time);
    *ratioP = timeP > 0 ? static_cast<double>(shared) / timeP : 0.0;
    *ratioQ = timeQ > 0 ? static_cast<double>(shared) / timeQ : 0.0;
}

// Titles count as equal only when they are in the same title set with the same number of chains,
// and each pair of chains at the same position shares at least 85% of both their playback times.
// The ratios 0.8 and 0.667 from the example above make titles unequal.
bool ASDVDTitle::IsEqualTo(const ASDVDTitle* other) const
{
    if (!other || other->m_titleSet != m_titleSet || other->m_programChains.size() != m_programChains.size())
        return false;
    for (size_t i = 0; i < m_programChains.size(); ++i) {
        const ProgramChain& p = m_programChains[i];
        const ProgramChain& q = other->m_programChains[i];
        double ratioP = 0.0, ratioQ = 0.0;
        SharedPlaybackRatios(p.number, p.pgc, q.number, q.pgc, &ratioP, &ratioQ);
        ASLog::error("dvd", this, "Pgc %d duplicate pgc %d %.3f, %.3f \n", p.number, q.number, ratioP, ratioQ);
        if (ratioP < 0.85 || ratioQ < 0.85)
            return false;
    }
    return true;
}

// --- Streams -----------------------------------------------------------------

void ASDVDTitle::addVideoStream()
{
    // Video parameters come from the title set's attributes alone. picture_size picks a width of
    // 720, 704, 352 or 352, code 3 halves the height, and PAL gives 576 lines against 480.
    const vtsi_mat_t* mat = m_titleSet->GetIFO()->vtsi_mat;
    m_videoAttr = mat->vts_video_attr;
    Stream stream;
    stream.kind = kVideo;
    stream.key = ASDVDPackParser::kVideoKey;
    AVCodecParameters* par = avcodec_parameters_alloc();
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_id = m_videoAttr.mpeg_version == 0 ? AV_CODEC_ID_MPEG1VIDEO : AV_CODEC_ID_MPEG2VIDEO;
    static const int widths[] = {720, 704, 352, 352};
    const bool pal = m_titleSet->IsPAL();
    par->width = widths[m_videoAttr.picture_size & 3];
    par->height = (pal ? 576 : 480) / (m_videoAttr.picture_size == 3 ? 2 : 1);
    par->format = AV_PIX_FMT_YUV420P;
    // Display aspect code 3 means 16:9 and anything else 4:3. The sample aspect is
    // DAR*height/width, so 16:9 at 720x576 gives 16*576 / (9*720) = 9216/6480, which reduces to
    // 64:45.
    const int darNum = m_videoAttr.display_aspect_ratio == 3 ? 16 : 4;
    const int darDen = m_videoAttr.display_aspect_ratio == 3 ? 9 : 3;
    av_reduce(&par->sample_aspect_ratio.num, &par->sample_aspect_ratio.den, int64_t(darNum) * par->height,
              int64_t(darDen) * par->width, 1 << 16);
    // The Stream now holds the parameters; they are freed by FindStreamInfo's rebuild or by the
    // destructor.
    stream.parameters = par;
    m_streams.push_back(stream);
}

void ASDVDTitle::addAudioStreams(const pgc_t* chain)
{
    const vtsi_mat_t* mat = m_titleSet->GetIFO()->vtsi_mat;
    // At most eight streams. Only those the chain enables with bit 15 of audio_control are added,
    // and bits 8-10 give the sub-stream number that goes into the key.
    for (int i = 0; i < 8 && i < mat->nr_of_vts_audio_streams; ++i) {
        if (!(chain->audio_control[i] & 0x8000))
            continue;
        const audio_attr_t& attr = mat->vts_audio_attr[i];
        const int number = (chain->audio_control[i] >> 8) & 7;
        Stream stream;
        stream.kind = kAudio;
        AVCodecID codec = AV_CODEC_ID_NONE;
        // Format codes 0, 2 or 3, 4 and 6 map to AC-3, MPEG audio, LPCM and DTS, with keys in the
        // ranges ASDVDPackParser produces; any other format is skipped. AC-3 with number 1 gets
        // key 0x181.
        switch (attr.audio_format) {
        case 0: codec = AV_CODEC_ID_AC3; stream.key = 0x180 + number; break;
        case 2:
        case 3: codec = AV_CODEC_ID_MP2; stream.key = 0xC0 + number; break;
        case 4: codec = AV_CODEC_ID_PCM_DVD; stream.key = 0x1A0 + number; break;
        case 6: codec = AV_CODEC_ID_DTS; stream.key = 0x188 + number; break;
        default: continue;
        }
        // The code is kept as the 16-bit number for ASDVDLanguage lookups, and also split high
        // byte first into the two letters that getStreamLanguage returns.
        stream.language = attr.lang_code;
        stream.languagePresent = attr.lang_type == 1;
        stream.languageText[0] = static_cast<char>(attr.lang_code >> 8);
        stream.languageText[1] = static_cast<char>(attr.lang_code & 0xff);
        // The IFO stores the channel count minus one, so 5 means six channels.
        stream.channels = attr.channels + 1;
        AVCodecParameters* par = avcodec_parameters_alloc();
        par->codec_type = AVMEDIA_TYPE_AUDIO;
        par->codec_id = codec;
        par->sample_rate = attr.sample_frequency == 1 ? 96000 : 48000;
        av_channel_layout_default(&par->ch_layout, stream.channels);
        if (codec == AV_CODEC_ID_PCM_DVD)
            par->bits_per_coded_sample = 16 + 4 * std::min<int>(attr.quantization, 2);
        stream.parameters = par;
        m_streams.push_back(stream);
    }
}

void ASDVDTitle::addSubpictureStreams(const pgc_t* chain)
{
    const vtsi_mat_t* mat = m_titleSet->GetIFO()->vtsi_mat;
    // Needs addVideoStream to have run, so that front() is the video stream whose picture size the
    // sub-pictures copy.
    const AVCodecParameters* video = m_streams.front().parameters;
    const bool wide = m_videoAttr.display_aspect_ratio == 3;
    // Up to 32 streams, each enabled by bit 31 of subp_control. The sub-stream number is in bits
    // 24-28 for 4:3 video and bits 16-20 for wide video. Control 0x83020000 on a 16:9 title gives
    // key 0x122, and on a 4:3 title 0x123.
    for (int i = 0; i < 32 && i < mat->nr_of_vts_subp_streams; ++i) {
        const uint32_t control = chain->subp_control[i];
        if (!(control & 0x80000000u))
            continue;
        const subp_attr_t& attr = mat->vts_subp_attr[i];
        Stream stream;
        stream.kind = kSubpicture;
        stream.key = 0x120 + static_cast<int>((wide ? control >> 16 : control >> 24) & 0x1f);
        stream.language = attr.lang_code;
        stream.languagePresent = attr.type == 1;
        stream.languageText[0] = static_cast<char>(attr.lang_code >> 8);
        stream.languageText[1] = static_cast<char>(attr.lang_code & 0xff);
        AVCodecParameters* par = avcodec_parameters_alloc();
        par->codec_type = AVMEDIA_TYPE_SUBTITLE;
        par->codec_id = AV_CODEC_ID_DVD_SUBTITLE;
        par->width = video->width;
        par->height = video->height;
        stream.parameters = par;
        m_streams.push_back(stream);
    }
}

// Converts all 16 colours. m_hasPalette stays false when every entry is zero, that is when the
// chain defines no palette.
void ASDVDTitle::readPalette(const pgc_t* chain)
{
    bool any = false;
    for (int i = 0; i < 16; ++i) {
        m_palette[i] = paletteToRGB(chain->palette[i]);
        any = any || chain->palette[i] != 0;
    }
    m_hasPalette = any;
}

// Reads sector by sector from each timeline entry's first sector, recording every video, audio and
// sub-picture key it sees and whether any such piece was scrambled. A failed read ends that entry
// and moves on to the next.
void ASDVDTitle::probeStreams(std::vector<int>* keys, bool* scrambled)
{
    uint8_t pack[ASDVDCache::kSectorSize];
    std::vector<ASDVDPackParser::Piece> pieces;
    uint32_t budget = kProbeSectors;
    for (const ASDVDCellTimeline::Entry& entry : m_timeline.Entries()) {
        // The budget of kProbeSectors is shared by all entries: a first cell of 300 sectors leaves
        // 724 for the following ones.
        for (uint32_t sector = entry.firstSector; sector <= entry.lastSector && budget > 0; ++sector, --budget) {
            if (m_cache->ReadSectors(sector, 1, pack) != 1)
                break;
            ASDVDPackParser::Parse(pack, &pieces);
            for (const ASDVDPackParser::Piece& piece : pieces) {
                if (ASDVDPackParser::KindOfKey(piece.key) < 0)
                    continue;
                *scrambled = *scrambled || piece.scrambled;
                if (std::find(keys->begin(), keys->end(), piece.key) == keys->end())
                    keys->push_back(piece.key);
            }
        }
        if (budget == 0)
            break;
    }
}

// A success is remembered and returned at once afterwards, while a failed call rebuilds the
// streams on the next try. Streams come from the IFO and the first chain, then are checked against
// the probed keys.
bool ASDVDTitle::FindStreamInfo()
{
    ASCriticalSectionLocker locker(m_lock);
    if (m_streamsFound)
        return true;
    const int set = m_titleSet ? m_titleSet->GetNumber() : 0;
    if (m_programChains.empty() || !m_cache) {
        ASLog::error("dvd", this, "titleset %d title %d can't find video stream.\n", set, m_index + 1);
        return false;
    }
    buildTimeline();
    const pgc_t* chain = m_programChains.front().pgc;
    // Frees the streams of an earlier attempt, so a retry does not add them twice.
    for (Stream& stream : m_streams)
        avcodec_parameters_free(&stream.parameters);
    m_streams.clear();
    addVideoStream();
    addAudioStreams(chain);
    std::vector<int> keys;
    bool scrambled = false;
    probeStreams(&keys, &scrambled);
    // Any scrambled piece within the probe rejects the title and marks it encrypted, which the
    // loader turns into its message.
    if (scrambled) {
        noteEncrypted();
        return false;
    }
    // Drop audio streams the IFO announces but the title never carries.
    for (auto it = m_streams.begin(); it != m_streams.end();) {
        if (it->kind == kAudio && std::find(keys.begin(), keys.end(), it->key) == keys.end()) {
            avcodec_parameters_free(&it->parameters);
            it = m_streams.erase(it);
        } else {
            ++it;
        }
    }
    // Video is always stream 0 from addVideoStream, so it is checked against the probe here
    // instead of being filtered.
    if (std::find(keys.begin(), keys.end(), ASDVDPackParser::kVideoKey) == keys.end()) {
        ASLog::error("dvd", this, "titleset %d title %d can't find video stream.\n", set, m_index + 1);
        return false;
    }
    // After the filter only video and audio remain, so the audio count is the size minus one.
    m_audioCount = static_cast<int>(m_streams.size()) - 1;
    if (m_audioCount == 0) {
        ASLog::error("dvd", this, "titleset %d title %d can't find audio stream.\n", set, m_index + 1);
        return false;
    }
    // Sub-pictures are added without probing and after audio, so their indices follow the audio
    // streams.
    addSubpictureStreams(chain);
    m_subpictureCount = static_cast<int>(m_streams.size()) - 1 - m_audioCount;
    readPalette(chain);
    m_streamsFound = true;
    return true;
}

// exchange makes the log line appear once per title, however many scrambled packs follow.
void ASDVDTitle::noteEncrypted()
{
    if (!m_encrypted.exchange(true))
        ASLog::error("dvd", this, "titleset %d title %d: this DVD is encrypted and cannot be read without libdvdcss\n",
                     m_titleSet ? m_titleSet->GetNumber() : 0, m_index + 1);
}

// Null for any index past the streams, including (unsigned)-1, which callers use to mean no
// stream.
const ASDVDTitle::Stream* ASDVDTitle::streamAt(unsigned stream) const
{
    return stream < m_streams.size() ? &m_streams[stream] : nullptr;
}

// --- Reading -------------------------------------------------------------------

void ASDVDTitle::moveTo(int entry, uint32_t sector)
{
    // With a VOBU list, the index picks the last VOBU starting at or before sector, so vobus {100,
    // 180, 260} and sector 200 give index 1. A sector outside the cell falls back to the cell's
    // first sector.
    m_entry = entry;
    m_vobuIndex = 0;
    m_sector = sector;
    if (m_timeline.IsEmpty() || entry >= m_timeline.Count())
        return;
    const ASDVDCellTimeline::Entry& e = m_timeline.At(entry);
    if (!e.vobus.empty()) {
        const auto it = std::upper_bound(e.vobus.begin(), e.vobus.end(), sector);
        m_vobuIndex = it == e.vobus.begin() ? 0 : static_cast<size_t>(it - e.vobus.begin() - 1);
    }
    if (m_sector < e.firstSector || m_sector > e.lastSector)
        m_sector = e.firstSector;
}

// Past the last entry m_sector is left unchanged, and readNextVOBU then ends the read.
void ASDVDTitle::advanceEntry()
{
    ++m_entry;
    m_vobuIndex = 0;
    if (m_entry < m_timeline.Count())
        m_sector = m_timeline.At(m_entry).firstSector;
}

// With a VOBU list, reports the next VOBU to be read; otherwise it reports the plain sector
// cursor.
uint32_t ASDVDTitle::GetReadingSector() const
{
    ASCriticalSectionLocker locker(m_lock);
    if (m_entry < m_timeline.Count()) {
        const ASDVDCellTimeline::Entry& e = m_timeline.At(m_entry);
        if (!e.vobus.empty() && m_vobuIndex < e.vobus.size())
            return e.vobus[m_vobuIndex];
    }
    return m_sector;
}

// Reads one VOBU of the current cell, routes all its packs and returns true. Cells that are used
// up, out of range or unreadable are skipped. Once the timeline is exhausted it sets m_readEnded
// and returns false.
bool ASDVDTitle::readNextVOBU()
{
    while (m_cache && m_entry < m_timeline.Count()) {
        const ASDVDCellTimeline::Entry& e = m_timeline.At(m_entry);
        uint32_t sector = m_sector;
        if (!e.vobus.empty()) {
            // Reaching the end of a VOBU list moves on to the next cell, and a list known to be
            // incomplete counts as damage.
            if (m_vobuIndex >= e.vobus.size()) {
                if (!e.vobusComplete)
                    noteDamage();
                advanceEntry();
                continue;
            }
            sector = e.vobus[m_vobuIndex];
        }
        // A cursor that has left the cell, as after a contiguous cell's last VOBU, ends that cell.
        if (sector < e.firstSector || sector > e.lastSector) {
            advanceEntry();
            continue;
        }
        // The buffer holds one chunk of kReadChunk sectors. The first sector is read alone so its
        // navigation pack can give the VOBU's length.
        m_buffer.resize(ASDVDCache::kSectorSize * kReadChunk);
        if (m_cache->ReadSectors(sector, 1, m_buffer.data()) != 1) {
            // A sector that cannot be read ends its cell, not the title.
            noteDamage();
            advanceEntry();
            continue;
        }
        uint32_t count = 1;
        Navigation navigation;
        const bool navigated = ASDVDPackParser::IsNavigationPack(m_buffer.data()) && readNavigation(sector, &navigation);
        const int entry = m_entry;
        const ClockSpan span = vobuSpan(entry, navigated ? &navigation : nullptr);
        // Without a navigation pack only this one sector is read, and a sector that is not a pack
        // at all counts as damage.
        if (navigated) {
            // The VOBU spans vobu_ea + 1 sectors, cut off at the cell's end and never fewer than
            // 1. With vobu_ea 99 at sector 1000 in a cell ending at 1050 this gives 51.
            count = std::max<uint32_t>(1, std::min<uint32_t>(navigation.vobuEnd + 1, e.lastSector - sector + 1));
            // m_vobuPosition only moves forward; it tags the video packets of this VOBU with their
            // place on the timeline.
            m_vobuPosition = std::max(m_vobuPosition, m_timeline.ToTimeline(entry, span.start));
        } else if (!ASDVDPackParser::IsPack(m_buffer.data())) {
            noteDamage();
        }
        routePack(m_buffer.data(), entry, span);
        uint32_t done = 1;
        // The rest is read in chunks of up to kReadChunk sectors into the same buffer, and each
        // chunk is routed before the next overwrites it. A short read ends the VOBU and counts as
        // damage.
        while (done < count) {
            const uint32_t chunk = std::min(kReadChunk, count - done);
            const unsigned got = m_cache->ReadSectors(sector + done, chunk, m_buffer.data());
            for (unsigned i = 0; i < got; ++i)
                routePack(m_buffer.data() + static_cast<size_t>(i) * ASDVDCache::kSectorSize, entry, span);
            if (got < chunk) {
                noteDamage();
                break;
            }
            done += chunk;
        }
        // Moves only when a navigated VOBU was read whole, so readFailure can tell how far the
        // disc could really be read.
        if (navigated && done >= count)
            m_readablePosition = std::max(m_readablePosition, m_timeline.ToTimeline(entry, span.end));
        // Listed cells advance by VOBU index and contiguous ones by sector count.
        if (!e.vobus.empty())
            ++m_vobuIndex;
        else
            m_sector = sector + count;
        return true;
    }
    m_readEnded = true;
    return false;
}

// Returns the VOBU's own PTS range when its times are ordered and lie within kStampSlack of the
// cell's span; otherwise it returns the whole cell's span. A VOBU ending more than two seconds
// past its cell's end therefore gets the cell's span.
ASDVDTitle::ClockSpan ASDVDTitle::vobuSpan(int entry, const Navigation* navigation) const
{
    const ASDVDCellTimeline::Entry& e = m_timeline.At(entry);
    const ClockSpan cell{e.start, e.end};
    if (!navigation)
        return cell;
    const ClockSpan vobu{navigation->startPts, navigation->endPts};
    // A navigation pack whose times leave its cell vouches for nothing.
    const bool inside = ASDVDCellTimeline::ClockDifference(vobu.end, vobu.start) >= 0 &&
                        ASDVDCellTimeline::ClockDifference(vobu.start, cell.start) >= -kStampSlack &&
                        ASDVDCellTimeline::ClockDifference(vobu.end, cell.end) <= kStampSlack;
    return inside ? vobu : cell;
}

// Accepts a stamp only within kStampSlack of the span. A missing stamp or one further off becomes
// AV_NOPTS_VALUE and is never placed on the timeline.
int64_t ASDVDTitle::stampOnTimeline(int64_t pts, int entry, const ClockSpan& span) const
{
    if (pts < 0 || ASDVDCellTimeline::ClockDifference(pts, span.start) < -kStampSlack ||
        ASDVDCellTimeline::ClockDifference(pts, span.end) > kStampSlack)
        return AV_NOPTS_VALUE;
    return m_timeline.ToTimeline(entry, pts);
}

// Hands each piece to the parser whose key matches it, and pieces of unselected streams are
// dropped. A scrambled piece on a selected stream abandons the rest of the pack and marks the
// title encrypted, after which getPacketAtIndex reads no more.
void ASDVDTitle::routePack(const uint8_t* pack, int entry, const ClockSpan& span)
{
    std::vector<ASDVDPackParser::Piece> pieces;
    ASDVDPackParser::Parse(pack, &pieces);
    for (const ASDVDPackParser::Piece& piece : pieces) {
        for (Parser& parser : m_parsers) {
            if (parser.stream < 0 || parser.key != piece.key)
                continue;
            if (piece.scrambled) {
                noteEncrypted();
                return;
            }
            const uint8_t* data = piece.data;
            int size = piece.size;
            if (!parser.aligned && piece.firstAccess != -1) {
                // After a seek, start with the first whole audio frame: the
                // tail of an earlier one would take its timestamp.
                if (piece.firstAccess < 0 || piece.firstAccess >= size)
                    continue;
                data += piece.firstAccess;
                size -= piece.firstAccess;
            }
            // Set by the first piece that gets through; later pieces pass whole, frame tails
            // included, until the next reset.
            parser.aligned = true;
            int64_t pts = AV_NOPTS_VALUE;
            int64_t dts = AV_NOPTS_VALUE;
            if (&parser == &m_parsers[kSubpicture]) {
                // A sub-picture is muxed as far ahead of its showing as its
                // author chose, and is only ever shown over pictures: its
                // stamps are taken as they are.
                pts = piece.pts >= 0 ? m_timeline.ToTimeline(entry, piece.pts) : AV_NOPTS_VALUE;
                dts = piece.dts >= 0 ? m_timeline.ToTimeline(entry, piece.dts) : AV_NOPTS_VALUE;
            } else {
                pts = stampOnTimeline(piece.pts, entry, span);
                // A DTS is kept only when the PTS passed, so no packet carries a DTS without a
                // PTS.
                dts = pts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : stampOnTimeline(piece.dts, entry, span);
                // A stream whose stamps are all damaged still needs one to
                // start from after a reset: its VOBU's own time.
                if (pts == AV_NOPTS_VALUE && piece.pts >= 0 && parser.waitTimestamp)
                    pts = m_timeline.ToTimeline(entry, span.start);
            }
            feedParser(parser, data, size, pts, dts);
        }
    }
}

// Turns payloads into packets of the parser's stream. Codecs without an FFmpeg parser get one
// packet per payload, and the others are cut into frames by av_parser_parse2. Null data flushes
// what the parser still holds.
void ASDVDTitle::feedParser(Parser& parser, const uint8_t* data, int size, int64_t pts, int64_t dts)
{
    if (!parser.parser) {
        // No parser for this codec (LPCM): each PES payload is one packet.
        if (!data || size <= 0)
            return;
        AVPacket* packet = av_packet_alloc();
        if (!packet || av_new_packet(packet, size) < 0) {
            av_packet_free(&packet);
            return;
        }
        memcpy(packet->data, data, static_cast<size_t>(size));
        packet->pts = pts;
        packet->dts = dts;
        packet->stream_index = parser.stream;
        // Unlike the parser path, unstamped packets are still delivered here; the flag simply
        // clears at the first stamped one.
        parser.waitTimestamp = parser.waitTimestamp && pts == AV_NOPTS_VALUE;
        deliver(parser, packet);
        return;
    }
    const bool flushing = !data;
    do {
        uint8_t* out = nullptr;
        int outSize = 0;
        // While flushing, a zero-length input asks the parser to emit what it has buffered.
        const int used = av_parser_parse2(parser.parser, parser.context, &out, &outSize, data, flushing ? 0 : size, pts,
                                          dts, 0);
        // The stamps go only with the first call for a payload, so the parser cannot attach them
        // to a later frame cut from the same data.
        pts = dts = AV_NOPTS_VALUE;
        if (used < 0)
            return;
        if (!flushing) {
            data += used;
            size -= used;
        }
        // After a reset, frames the parser could not stamp are dropped until one carries a PTS, so
        // each stream restarts from a timed frame.
        if (outSize > 0 && parser.waitTimestamp && parser.parser->pts == AV_NOPTS_VALUE)
            continue;
        if (outSize > 0) {
            parser.waitTimestamp = false;
            AVPacket* packet = av_packet_alloc();
            if (!packet || av_new_packet(packet, outSize) < 0) {
                av_packet_free(&packet);
                return;
            }
            memcpy(packet->data, out, static_cast<size_t>(outSize));
            packet->pts = parser.parser->pts;
            packet->dts = parser.parser->dts;
            // A parser may hand the one stamp it was given to the frame
            // after as well, when no other came between them.
            if (packet->pts != AV_NOPTS_VALUE && packet->pts == parser.lastPts)
                packet->pts = packet->dts = AV_NOPTS_VALUE;
            else if (packet->pts != AV_NOPTS_VALUE)
                parser.lastPts = packet->pts;
            if (parser.parser->key_frame == 1)
                packet->flags |= AV_PKT_FLAG_KEY;
            packet->stream_index = parser.stream;
            deliver(parser, packet);
        } else if (used == 0 || flushing) {
            // No output and nothing consumed means the parser needs more data, and a flush ends
            // once it yields nothing more.
            return;
        }
    } while (flushing || size > 0);
}

// Audio and sub-picture packets go into the per-stream queues through attachPacketAtIndex. Video
// goes to m_videoPackets tagged with the position of the VOBU it came from, so getPacketAtIndex
// can measure how far reading has run ahead of the pictures already taken.
void ASDVDTitle::deliver(const Parser& parser, AVPacket* packet)
{
    if (&parser != &m_parsers[kVideo]) {
        attachPacketAtIndex(static_cast<unsigned>(parser.stream), packet);
        return;
    }
    // m_readPts is the furthest VOBU position that has produced a picture.
    m_readPts = std::max(m_readPts, m_vobuPosition);
    m_videoPackets.push_back({packet, m_vobuPosition});
}

// The queue must not be empty. The packet leaves the queue and is not freed here, and
// m_videoTakenPts advances to the picture's VOBU position.
const AVPacket* ASDVDTitle::takeVideoPacket()
{
    const QueuedPicture picture = m_videoPackets.front();
    m_videoPackets.pop_front();
    m_videoTakenPts = std::max(m_videoTakenPts, picture.position);
    return picture.packet;
}

// Frees every queued picture and puts both positions at position, so the sub-picture read-ahead
// window starts out empty.
void ASDVDTitle::dropVideoPackets(int64_t position)
{
    for (QueuedPicture& picture : m_videoPackets)
        av_packet_free(&picture.packet);
    m_videoPackets.clear();
    m_readPts = position;
    m_videoTakenPts = position;
}

// Clears every queue and rebuilds the parsers for the same streams, with waitTimestamp set and
// aligned cleared, so packets from before a seek never mix with those after. All positions move to
// position, on the 90 kHz timeline.
void ASDVDTitle::restartReading(int64_t position)
{
    dropVideoPackets(position);
    clearAllStreamPacketVector();
    for (Parser& parser : m_parsers)
        resetParser(parser, parser.stream);
    m_vobuPosition = position;
    m_startPosition = position;
    m_readablePosition = position;
    m_damaged = false;
    m_readEnded = false;
    m_flushed = false;
    videoEnded = false;
    audioEnded = false;
    attachSeekPacket();
}

// Empty unless damage was met and less than kReadableMinimum was read whole since the last
// restart. With a start of 0 and readable data up to 225000 the text says 2.5 s; reaching 270000
// gives no text.
std::string ASDVDTitle::readFailure()
{
    ASCriticalSectionLocker locker(m_lock);
    if (!m_damaged || m_readablePosition - m_startPosition >= kReadableMinimum)
        return {};
    char text[160];
    snprintf(text, sizeof text, "the disc could not be read beyond %.1f s of this title (damaged or missing sectors)",
             static_cast<double>(m_readablePosition) / 90000.0);
    return text;
}

// Only parsers backed by an FFmpeg parser buffer data, so streams that pass payloads through whole
// have nothing to flush.
void ASDVDTitle::flushParsers()
{
    for (Parser& parser : m_parsers) {
        if (parser.stream >= 0 && parser.parser)
            feedParser(parser, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE);
    }
}

// Returns the slot to its empty state. Stream -1 marks it unselected, so routePack sends it
// nothing.
void ASDVDTitle::closeParser(Parser& parser)
{
    if (parser.parser)
        av_parser_close(parser.parser);
    parser.parser = nullptr;
    avcodec_free_context(&parser.context);
    parser.stream = -1;
    parser.key = 0;
    parser.waitTimestamp = true;
    parser.aligned = false;
    parser.lastPts = INT64_MIN;
}

// An index that is not a stream leaves the slot closed. A codec with no FFmpeg parser leaves
// parser null, and feedParser then passes payloads through whole.
void ASDVDTitle::resetParser(Parser& parser, int stream)
{
    closeParser(parser);
    const Stream* info = stream >= 0 ? streamAt(static_cast<unsigned>(stream)) : nullptr;
    if (!info)
        return;
    parser.stream = stream;
    parser.key = info->key;
    parser.parser = av_parser_init(info->parameters->codec_id);
    if (parser.parser) {
        parser.context = avcodec_alloc_context3(nullptr);
        if (parser.context)
            avcodec_parameters_to_context(parser.context, info->parameters);
    }
}

ASDVDTitle::Parser* ASDVDTitle::parserForStream(unsigned stream)
{
    for (Parser& parser : m_parsers) {
        if (parser.stream >= 0 && static_cast<unsigned>(parser.stream) == stream)
            return &parser;
    }
    return nullptr;
}

// Returns a queued packet when the stream has one; otherwise it reads VOBUs until one appears.
// When the timeline ends, the parsers are flushed once and what that yields is returned, and later
// calls return null.
const AVPacket* ASDVDTitle::getPacketAtIndex(unsigned stream)
{
    ASCriticalSectionLocker locker(m_lock);
    if (const AVPacket* queued = takeQueuedPacketAtIndex(stream))
        return queued;
    const Parser* parser = parserForStream(stream);
    if (!parser) {
        ASLog::error("dvd", this, "Stream index %u wasn't opened.\n", stream);
        return nullptr;
    }
    // Sub-pictures come with the video and audio around them, though often a
    // little after the pictures they belong to: read on for them only a
    // little, or everything else would pile up.
    if (parser == &m_parsers[kSubpicture]) {
        // The read-ahead is measured from the latest picture taken to the furthest VOBU that
        // produced pictures. With 1.5 s or more already queued, the sub-picture gets nothing this
        // time.
        if (m_encrypted || m_readPts - m_videoTakenPts >= kSubpictureReadAhead)
            return nullptr;
        // At most one VOBU is read per sub-picture call.
        readNextVOBU();
        return takeQueuedPacketAtIndex(stream);
    }
    const bool video = parser == &m_parsers[kVideo];
    for (;;) {
        // Video is served from m_videoPackets first, and each readNextVOBU adds whatever pictures
        // that VOBU held.
        if (video && !m_videoPackets.empty())
            return takeVideoPacket();
        if (m_encrypted)
            return nullptr;
        if (!readNextVOBU()) {
            if (m_flushed)
                return nullptr;
            m_flushed = true;
            flushParsers();
            if (video)
                return m_videoPackets.empty() ? nullptr : takeVideoPacket();
            return takeQueuedPacketAtIndex(stream);
        }
        // For video the loop comes back to the picture queue; other streams return as soon as
        // their own queue has a packet.
        if (!video) {
            if (const AVPacket* packet = takeQueuedPacketAtIndex(stream))
                return packet;
        }
    }
}

// An index past the streams counts as ended. Audio and video use their own flags, a sub-picture
// stream ends with the reading itself, and any unselected stream never reports an end.
bool ASDVDTitle::streamHasDecodeEnd(unsigned stream)
{
    if (stream >= getNumberOfStream())
        return true;
    const int index = static_cast<int>(stream);
    if (index == getCurrentAudioStream())
        return audioEnded;
    if (index == getCurrentVideoStream())
        return videoEnded;
    if (index == getCurrentSubtitleStream())
        return m_readEnded;
    return false;
}

// --- Positioning ---------------------------------------------------------------

std::vector<uint32_t> ASDVDTitle::entryVOBUs(int entry) const
{
    // Returns the cell's own list when it has one. Otherwise it takes the title set's VOBU starts
    // from the cell's first sector up to its last VOBU start, which is empty when the map has none
    // there.
    const ASDVDCellTimeline::Entry& e = m_timeline.At(entry);
    if (!e.vobus.empty())
        return e.vobus;
    const std::vector<uint32_t>& starts = m_titleSet->GetVOBUStarts();
    std::vector<uint32_t> vobus;
    auto it = std::lower_bound(starts.begin(), starts.end(), e.firstSector);
    for (; it != starts.end() && *it <= e.lastVOBUStart; ++it)
        vobus.push_back(*it);
    return vobus;
}

// Falls back to the cell's first sector when no VOBU starts at or before sector.
uint32_t ASDVDTitle::vobuAtOrBefore(int entry, uint32_t sector) const
{
    const ASDVDCellTimeline::Entry& e = m_timeline.At(entry);
    const std::vector<uint32_t> vobus = entryVOBUs(entry);
    auto it = std::upper_bound(vobus.begin(), vobus.end(), sector);
    if (it != vobus.begin())
        return *(it - 1);
    return e.firstSector;
}

uint32_t ASDVDTitle::vobuForTime(int entry, int64_t clock)
{
    const ASDVDCellTimeline::Entry& e = m_timeline.At(entry);
    const std::vector<uint32_t> vobus = entryVOBUs(entry);
    if (vobus.empty()) {
        // No map: guess by the share of the cell's time, then find the
        // navigation pack from there on.
        const int64_t length = std::max<int64_t>(1, ASDVDCellTimeline::ClockDifference(e.end, e.start));
        const int64_t into = std::max<int64_t>(0, ASDVDCellTimeline::ClockDifference(clock, e.start));
        // A cell of 1000 sectors over 900000 clock units, sought 450000 in, guesses its first
        // sector plus 500.
        uint32_t sector = e.firstSector + static_cast<uint32_t>(std::min<int64_t>(into, length) * e.sectorCount / length);
        // Searches forward from the guess, within the cell and up to kNavigationSearch sectors,
        // for a navigation pack; when none is found it falls back to the cell's start.
        for (uint32_t s = sector; s <= e.lastSector && s < sector + kNavigationSearch; ++s) {
            Navigation navigation;
            if (readNavigation(s, &navigation))
                return s;
        }
        return e.firstSector;
    }
    // The last VOBU starting at or before the time: its first picture is a
    // key frame no later than the target.
    size_t low = 0, high = vobus.size();
    // Binary search on the navigation packs' start times, with low always treated as at or before
    // the target. An unreadable pack counts as later. Starts of 0, 45000, 90000 and 135000 with
    // clock 100000 settle on index 2.
    while (high - low > 1) {
        const size_t middle = (low + high) / 2;
        Navigation navigation;
        if (!readNavigation(vobus[middle], &navigation)) {
            high = middle;
            continue;
        }
        if (ASDVDCellTimeline::ClockDifference(navigation.startPts, clock) <= 0)
            low = middle;
        else
            high = middle;
    }
    return vobus[low];
}

// time is in ASTimebase ticks, and negative times are logged and clamped to 0. The entry holding
// the time is found on the 90 kHz clock and reading moves to the VOBU at or before it, while the
// restart positions are set to the requested time itself.
bool ASDVDTitle::seekTo(int64_t time)
{
    ASCriticalSectionLocker locker(m_lock);
    if (time < 0) {
        ASLog::error("dvd", this, "Error timestamp %lld to seek \n", static_cast<long long>(time));
        time = 0;
    }
    buildTimeline();
    const int64_t clock = ticksToClock(time);
    const int entry = m_timeline.EntryAt(clock);
    // A time outside every entry keeps the old position, but the queues and parsers still restart.
    if (entry >= 0)
        moveTo(entry, vobuForTime(entry, m_timeline.ToCellClock(entry, clock)));
    restartReading(clock);
    // Returns true in every case, even when no entry held the time.
    return true;
}

// Picks a thumbnail sector from a cell's sector range and its length in ticks. Cells under 20 s
// take (first+last)/2 and cells under 40 s take (first+last)/4. Longer cells take first plus the
// sectors per second times 20, so sectors 1000-61000 over 300 s give 1000 + 60000/300*20 = 5000.
uint32_t ASDVDTitle::ThumbnailSector(uint32_t first, uint32_t last, int64_t duration)
{
    const int64_t span = 20 * ASTimebase;
    if (duration < span)
        return (first + last) / 2;
    if (duration < 2 * span)
        return (first + last) / 4;
    const int64_t seconds = std::max<int64_t>(1, duration / ASTimebase);
    return static_cast<uint32_t>(first + (last - first) / seconds * 20);
}

// Looks only at the first chain's cells, taking the first that lasts at least 20 s and otherwise
// the longest. ThumbnailSector's result is clamped into the cell and moved back to a VOBU start.
// When there is no VOBU information at all, a navigation pack is searched forward from the target
// instead.
bool ASDVDTitle::SeekToGetBestThumbnail()
{
    ASCriticalSectionLocker locker(m_lock);
    buildTimeline();
    if (m_programChains.empty() || m_timeline.IsEmpty())
        return false;
    const int chain = m_programChains.front().number;
    const int64_t span = 20 * ASTimebase;
    int chosen = -1;
    int64_t longest = -1;
    for (int i = 0; i < m_timeline.Count(); ++i) {
        const ASDVDCellTimeline::Entry& e = m_timeline.At(i);
        if (e.programChain != chain)
            continue;
        const int64_t length = clockToTicks(ASDVDCellTimeline::ClockDifference(e.end, e.start));
        if (length >= span) {
            chosen = i;
            break;
        }
        if (length > longest) {
            longest = length;
            chosen = i;
        }
    }
    if (chosen < 0)
        return false;
    const ASDVDCellTimeline::Entry& e = m_timeline.At(chosen);
    const int64_t length = clockToTicks(ASDVDCellTimeline::ClockDifference(e.end, e.start));
    const uint32_t target = std::min(std::max(ThumbnailSector(e.firstSector, e.lastSector, length), e.firstSector),
                                     e.lastSector);
    uint32_t sector = vobuAtOrBefore(chosen, target);
    if (m_titleSet->GetVOBUStarts().empty() && e.vobus.empty()) {
        for (uint32_t s = target; s <= e.lastSector && s < target + kNavigationSearch; ++s) {
            Navigation navigation;
            if (readNavigation(s, &navigation)) {
                sector = s;
                break;
            }
        }
    }
    moveTo(chosen, sector);
    restartReading(e.base);
    return true;
}

// --- Stream selection and description -------------------------------------------

int ASDVDTitle::openIOSource(bool)
{
    // Returns -1 when no streams are found. Otherwise it selects video 0, the first audio stream
    // (index 1) and no sub-picture, and builds a parser for each selected stream.
    if (!FindStreamInfo())
        return -1;
    setCurrentVideoStream(0);
    setCurrentAudioStream(m_audioCount > 0 ? 1u : static_cast<unsigned>(-1));
    setCurrentSubtitleStream(static_cast<unsigned>(-1));
    return 0;
}

// An index that is not a video stream selects none (-1 as unsigned) and leaves the slot closed.
// Queued pictures are dropped at the current read position, so pictures from two parsers never
// mix.
void ASDVDTitle::setCurrentVideoStream(unsigned stream)
{
    ASCriticalSectionLocker locker(m_lock);
    const Stream* info = streamAt(stream);
    const int index = info && info->kind == kVideo ? static_cast<int>(stream) : -1;
    ASIOSource::setCurrentVideoStream(static_cast<unsigned>(index));
    dropVideoPackets(m_readPts);
    resetParser(m_parsers[kVideo], index);
}

// Only the audio parser is rebuilt, and packets already queued under the old index are not cleared
// here.
void ASDVDTitle::setCurrentAudioStream(unsigned stream)
{
    ASCriticalSectionLocker locker(m_lock);
    const Stream* info = streamAt(stream);
    const int index = info && info->kind == kAudio ? static_cast<int>(stream) : -1;
    ASIOSource::setCurrentAudioStream(static_cast<unsigned>(index));
    resetParser(m_parsers[kAudio], index);
}

void ASDVDTitle::setCurrentSubtitleStream(unsigned stream)
{
    ASCriticalSectionLocker locker(m_lock);
    const Stream* info = streamAt(stream);
    const int index = info && info->kind == kSubpicture ? static_cast<int>(stream) : -1;
    ASIOSource::setCurrentSubtitleStream(static_cast<unsigned>(index));
    resetParser(m_parsers[kSubpicture], index);
}

// Borrowed; the title keeps them and frees them in its destructor.
AVCodecParameters* ASDVDTitle::codecParametersAtIndex(unsigned stream)
{
    const Stream* info = streamAt(stream);
    return info ? info->parameters : nullptr;
}

AVCodecParameters* ASDVDTitle::getVideoCodecParameters()
{
    const int stream = getCurrentVideoStream();
    return stream >= 0 ? codecParametersAtIndex(static_cast<unsigned>(stream)) : nullptr;
}

AVCodecParameters* ASDVDTitle::getAudioCodecParameters()
{
    const int stream = getCurrentAudioStream();
    return stream >= 0 ? codecParametersAtIndex(static_cast<unsigned>(stream)) : nullptr;
}

AVCodecParameters* ASDVDTitle::getSubtitleCodecParameters()
{
    const int stream = getCurrentSubtitleStream();
    return stream >= 0 ? codecParametersAtIndex(static_cast<unsigned>(stream)) : nullptr;
}

// Returns a new decoder context owned by the caller, filled from the stream's parameters and using
// the 90 kHz packet time base. It is null for a non-stream index or when no decoder or context can
// be made, and a missing decoder is logged only for sub-pictures.
AVCodecContext* ASDVDTitle::newContext(int stream) const
{
    const Stream* info = stream >= 0 ? streamAt(static_cast<unsigned>(stream)) : nullptr;
    if (!info)
        return nullptr;
    const AVCodec* decoder = avcodec_find_decoder(info->parameters->codec_id);
    const char* typeName = av_get_media_type_string(info->parameters->codec_type);
    if (!decoder) {
        if (info->kind == kSubpicture)
            ASLog::error("dvd", this, "Failed to find %s codec\n", typeName ? typeName : "unknown");
        return nullptr;
    }
    AVCodecContext* context = avcodec_alloc_context3(decoder);
    if (!context) {
        ASLog::error("dvd", this, "Failed to allocate the %s codec context\n", typeName ? typeName : "unknown");
        return nullptr;
    }
    if (avcodec_parameters_to_context(context, info->parameters) < 0) {
        ASLog::error("dvd", this, "Failed to copy %s codec parameters to decoder context\n", typeName ? typeName : "unknown");
        avcodec_free_context(&context);
        return nullptr;
    }
    context->pkt_timebase = kClockBase;
    return context;
}

AVCodecContext* ASDVDTitle::getVideoCodecContext() { return newContext(getCurrentVideoStream()); }

AVCodecContext* ASDVDTitle::getAudioCodecContext() { return newContext(getCurrentAudioStream()); }

AVCodecContext* ASDVDTitle::getSubtitleCodecContext() { return newContext(getCurrentSubtitleStream()); }

const AVCodec* ASDVDTitle::getVideoCodecDecoder()
{
    const AVCodecParameters* par = getVideoCodecParameters();
    return par ? avcodec_find_decoder(par->codec_id) : nullptr;
}

const AVCodec* ASDVDTitle::getAudioCodecDecoder()
{
    const AVCodecParameters* par = getAudioCodecParameters();
    return par ? avcodec_find_decoder(par->codec_id) : nullptr;
}

const AVCodec* ASDVDTitle::getSubtitleCodecDecoder()
{
    const AVCodecParameters* par = getSubtitleCodecParameters();
    return par ? avcodec_find_decoder(par->codec_id) : nullptr;
}

// Created once, on first use, holding the title's name; the title keeps the reference and releases
// it in its destructor.
ASMetadata* ASDVDTitle::metaData()
{
    ASCriticalSectionLocker locker(m_lock);
    if (!m_metadata) {
        m_metadata = new ASMetadata();
        m_metadata->metadataSetKey("title", m_sourceName);
    }
    return m_metadata;
}

int64_t ASDVDTitle::getFileDuration() { return durationTicks(); }

// Every valid index shares the same 90 kHz base, because packets keep the disc's clock.
const AVRational* ASDVDTitle::getTimeBase(unsigned stream)
{
    if (stream >= getNumberOfStream()) {
        ASLog::error("dvd", this, "Error stream index %d for title %s\n", static_cast<int>(stream), m_sourceName);
        return nullptr;
    }
    return &kClockBase;
}

int64_t ASDVDTitle::getStreamStartTime(unsigned) { return 0; }

// Taken from the first chain's time code, with PAL forcing 25. Together with getVideoFrameRateDen
// this gives either 25/1 or 30000/1001.
int ASDVDTitle::getVideoFrameRateNum()
{
    if (m_programChains.empty())
        return 0;
    const int code = m_programChains.front().pgc->playback_time.frame_u >> 6;
    return code == 1 || m_titleSet->IsPAL() ? 25 : 30000;
}

int ASDVDTitle::getVideoFrameRateDen()
{
    if (m_programChains.empty())
        return 0;
    const int code = m_programChains.front().pgc->playback_time.frame_u >> 6;
    return code == 1 || m_titleSet->IsPAL() ? 1 : 1001;
}

// Borrowed from the disc's path string; empty when the title has no disc.
const char* ASDVDTitle::sourceUrl() const
{
    return m_titleSet && m_titleSet->GetDisc() ? m_titleSet->GetDisc()->GetPath().c_str() : "";
}

// Video never has a language. Audio and sub-picture streams return their two letters only when the
// IFO marks the code present and its first letter is non-zero.
const char* ASDVDTitle::getStreamLanguage(unsigned stream)
{
    const Stream* info = streamAt(stream);
    if (!info || info->kind == kVideo || !info->languagePresent || !info->languageText[0])
        return nullptr;
    return info->languageText;
}

unsigned ASDVDTitle::getNumberOfStream() { return static_cast<unsigned>(m_streams.size()); }

unsigned ASDVDTitle::getNumberOfAudioStream() { return static_cast<unsigned>(m_audioCount); }

// One video stream exists whenever the title has any streams at all.
unsigned ASDVDTitle::getNumberOfVideoStream() { return m_streams.empty() ? 0 : 1; }

unsigned ASDVDTitle::getNumberOfSubpicStream() { return static_cast<unsigned>(m_subpictureCount); }

// Audio occupies indices 1 through m_audioCount. With 2 audio streams, index 2 is audio ordinal 1
// and index 3 is not audio.
int ASDVDTitle::audioIndex(unsigned stream) const
{
    if (stream < 1 || stream > static_cast<unsigned>(m_audioCount))
        return -1;
    return static_cast<int>(stream) - 1;
}

// AC-3 with three or more channels gets 15, other audio gets 1, and a non-audio index gets 0.
int ASDVDTitle::GetAudioGainValue(unsigned stream)
{
    if (audioIndex(stream) < 0)
        return 0;
    const Stream& info = m_streams[stream];
    return info.parameters->codec_id == AV_CODEC_ID_AC3 && info.channels >= 3 ? 15 : 1;
}

unsigned ASDVDTitle::convertVideoStreamIndexToAll(unsigned) { return 0; }

// Ordinals map onto the fixed layout: audio ordinal n is stream n + 1, and sub-picture ordinal n
// is stream n + 1 + m_audioCount. With 2 audio streams, sub-picture 0 is stream 3.
unsigned ASDVDTitle::convertAudioStreamIndexToAll(unsigned ordinal) { return ordinal + 1; }

unsigned ASDVDTitle::convertSubStreamIndexToAll(unsigned ordinal)
{
    return ordinal + 1 + static_cast<unsigned>(m_audioCount);
}

unsigned ASDVDTitle::convertAllIndexToVideoStream(unsigned stream) { return stream; }

unsigned ASDVDTitle::convertAllIndexToAudioStream(unsigned stream)
{
    // An index that is not audio is logged and returned unchanged, and the sub-picture converter
    // below does the same.
    if (audioIndex(stream) < 0) {
        ASLog::error("dvd", this, "error index %d of audio stream.\n", static_cast<int>(stream));
        return stream;
    }
    return stream - 1;
}

unsigned ASDVDTitle::convertAllIndexToSubStream(unsigned stream)
{
    const unsigned first = 1 + static_cast<unsigned>(m_audioCount);
    if (stream < first || stream >= first + static_cast<unsigned>(m_subpictureCount)) {
        ASLog::error("dvd", this, "error index %d of sub stream.\n", static_cast<int>(stream));
        return stream;
    }
    return stream - first;
}

// --- Descriptions for the title list --------------------------------------------

void ASDVDTitle::SetTitleThumbnail(ASVideoFrame* frame)
{
    // Retains the new frame before releasing the old one, so passing the current thumbnail again
    // keeps it alive; null clears it.
    if (frame)
        frame->retain();
    if (m_thumbnail)
        m_thumbnail->release();
    m_thumbnail = frame;
}

// Counts only the cells kept by buildProgramChains, kSectorSize bytes per sector.
int64_t ASDVDTitle::GetTitleSize() const
{
    int64_t sectors = 0;
    for (const ProgramChain& chain : m_programChains) {
        for (int cell : chain.cells) {
            const cell_playback_t& c = chain.pgc->cell_playback[cell - 1];
            sectors += c.last_sector - c.first_sector + 1;
        }
    }
    return sectors * ASDVDCache::kSectorSize;
}

int ASDVDTitle::GetChapterCount() const { return m_titleSet ? m_titleSet->GetChapterCount(m_index) : 0; }

// i is an audio ordinal (0 means stream 1), and an ordinal out of range gives "unknown".
std::string ASDVDTitle::GetAudioStreamCodecName(int i)
{
    if (i < 0 || i >= m_audioCount)
        return "unknown";
    const AVCodecID codec = m_streams[static_cast<size_t>(i) + 1].parameters->codec_id;
    if (codec == AV_CODEC_ID_NONE)
        return "none";
    return avcodec_get_name(codec);
}

// A code that is not marked present, or that is missing from ASDVDLanguage's table, gives
// "Unknown", while an ordinal out of range gives "unknown".
std::string ASDVDTitle::GetAudioStreamLanguageAtIndex(int i)
{
    if (i < 0 || i >= m_audioCount)
        return "unknown";
    const Stream& info = m_streams[static_cast<size_t>(i) + 1];
    const char* name = info.languagePresent ? ASDVDLanguage::NameForCode(info.language) : nullptr;
    return name ? name : "Unknown";
}

std::string ASDVDTitle::GetSubtitleLanguageAtIndex(int i)
{
    if (i < 0 || i >= m_subpictureCount)
        return "unknown";
    const Stream& info = m_streams[static_cast<size_t>(i) + 1 + static_cast<size_t>(m_audioCount)];
    const char* name = info.languagePresent ? ASDVDLanguage::NameForCode(info.language) : nullptr;
    return name ? name : "Unknown";
}

// An ordinal out of range reports one channel.
int ASDVDTitle::GetAudioStreamChannelAtIndex(int i)
{
    if (i < 0 || i >= m_audioCount)
        return 1;
    return m_streams[static_cast<size_t>(i) + 1].channels;
}
