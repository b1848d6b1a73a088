/*
 * Caches blocks of kBlockSectors sectors from a libdvdread file in a map of shared buffers, with a
 * worker thread that reads ahead. ReadSectors copies from cached or newly read blocks and then
 * posts the sector after the last one copied as the read-ahead target. The worker wakes, reads up
 * to kReadAheadBlocks uncached blocks from that point, and stops early on a newer request or on
 * quit. The lock passed in serializes every libdvdread call on the file; m_blocksLock guards only
 * the map, which storeBlock caps at kCapacityBlocks.
 */
#include "ASDVDCache.h"

#include <algorithm>
#include <cstring>

ASDVDCache::ASDVDCache(dvd_file_t* file, std::mutex* readLock) : m_file(file), m_readLock(readLock)
{
    if (m_file) {
        std::lock_guard<std::mutex> lock(*m_readLock);
        const ssize_t blocks = DVDFileSize(m_file);
        // A negative size from DVDFileSize becomes 0 sectors, which turns readBlock and read-ahead
        // into no-ops.
        m_sectorCount = blocks > 0 ? static_cast<unsigned>(blocks) : 0;
    }
}

ASDVDCache::~ASDVDCache()
{
    // Quit is set before the wake so the worker sees it as soon as it runs. The destructor then
    // waits for the worker to exit.
    m_quit = true;
    m_wake.setEvent();
    waitUntilExit();
}

ASDVDCache::Block ASDVDCache::cachedBlock(unsigned block)
{
    std::lock_guard<std::mutex> lock(m_blocksLock);
    auto found = m_blocks.find(block);
    return found == m_blocks.end() ? Block() : found->second;
}

void ASDVDCache::storeBlock(unsigned block, const Block& data)
{
    std::lock_guard<std::mutex> lock(m_blocksLock);
    m_blocks[block] = data;
    // Keep what lies just behind the reader (a seek back a little, the nav
    // pack read twice) and drop the block furthest from it.
    const unsigned reading = m_wanted.load() / kBlockSectors;
    while (m_blocks.size() > kCapacityBlocks) {
        auto furthest = m_blocks.begin();
        unsigned distance = 0;
        for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it) {
            // Blocks ahead of the reader count their block distance; blocks behind count four
            // times theirs. Reading at block 10, blocks 9 and 14 both score 4, block 20 scores 10
            // and block 6 scores 16, so block 6 is dropped first. With >=, a tie drops the later
            // block in map order.
            const unsigned d = it->first > reading ? it->first - reading : (reading - it->first) * 4;
            if (d >= distance) {
                distance = d;
                furthest = it;
            }
        }
        m_blocks.erase(furthest);
    }
}

ASDVDCache::Block ASDVDCache::readBlock(unsigned block)
{
    const unsigned first = block * kBlockSectors;
    if (!m_file || first >= m_sectorCount)
        return Block();
    // The last block holds only the sectors that remain, m_sectorCount minus first.
    const unsigned count = std::min(kBlockSectors, m_sectorCount - first);
    auto data = std::make_shared<std::vector<unsigned char>>(static_cast<size_t>(count) * kSectorSize);
    ssize_t read = 0;
    {
        std::lock_guard<std::mutex> lock(*m_readLock);
        // Only the shared read lock is held during the disc read, so lookups in the map are not
        // blocked by it.
        read = DVDReadBlocks(m_file, static_cast<int>(first), count, data->data());
    }
    if (read <= 0)
        return Block();
    // DVDReadBlocks returns the number of sectors read, so a short read leaves a smaller buffer.
    data->resize(static_cast<size_t>(read) * kSectorSize);
    Block result = data;
    storeBlock(block, result);
    return result;
}

ASDVDCache::Block ASDVDCache::blockAt(unsigned block)
{
    if (Block cached = cachedBlock(block))
        return cached;
    return readBlock(block);
}

unsigned ASDVDCache::ReadSectors(unsigned sector, unsigned count, unsigned char* out)
{
    unsigned copied = 0;
    while (copied < count) {
        const unsigned current = sector + copied;
        const unsigned block = current / kBlockSectors;
        const Block data = blockAt(block);
        const unsigned offset = current - block * kBlockSectors;
        // A null block counts as zero sectors, which ends the copy.
        const unsigned available = data ? static_cast<unsigned>(data->size() / kSectorSize) : 0;
        if (offset >= available)
            break;
        const unsigned take = std::min(available - offset, count - copied);
        memcpy(out + static_cast<size_t>(copied) * kSectorSize, data->data() + static_cast<size_t>(offset) * kSectorSize,
               static_cast<size_t>(take) * kSectorSize);
        copied += take;
        // A short block means the end of the file or a partial read, so the next block is not
        // tried.
        if (available < kBlockSectors)
            break;
    }
    // Read-ahead starts only after some progress, at the first sector not yet handed out.
    if (copied > 0)
        AsyncReadDVDToCache(sector + copied);
    return copied;
}

void ASDVDCache::AsyncReadDVDToCache(unsigned sector)
{
    if (!m_file || sector >= m_sectorCount)
        return;
    // The target is stored before the flag is raised, so a worker that sees the flag also reads
    // the new target.
    m_wanted = sector;
    m_requested = true;
    // exchange lets only the first request start the worker.
    if (!m_started.exchange(true))
        start(nullptr);
    m_wake.setEvent();
}

void ASDVDCache::execute(void*)
{
    while (!m_quit) {
        // Clearing the flag with exchange handles each request once. With no request, the worker
        // waits on the event with a limit of 100, then checks quit again.
        if (!m_requested.exchange(false)) {
            m_wake.waitEvent(100);
            continue;
        }
        const unsigned first = m_wanted.load() / kBlockSectors;
        // A new request ends this pass, and the outer loop then starts over from the new target.
        for (unsigned block = first; block < first + kReadAheadBlocks && !m_quit && !m_requested; ++block) {
            // A failed or past-the-end read ends the read-ahead.
            if (!cachedBlock(block) && !readBlock(block))
                break;
        }
    }
}
