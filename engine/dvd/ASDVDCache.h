#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <dvdread/dvd_reader.h>

#include "ASEvent.h"
#include "ASThread.h"

// Read-ahead of the sectors of one title's VOBs. The reader asks for sectors
// with ReadSectors(); what it gets from the cache costs no disc access, and
// each read asks the background task (AsyncReadDVDToCache) to fetch the
// blocks that follow, so a demuxer reading straight on rarely waits for the
// disc. Blocks far behind the reading position are dropped.
//
// Created by a title over its open VOB file (borrowed; the title closes it
// after deleting the cache) and the disc's read lock (borrowed). The thread
// starts on the first read-ahead request and ends in the destructor.
class ASDVDCache : public ASThread {
public:
    static constexpr unsigned kSectorSize = 2048;
    static constexpr unsigned kBlockSectors = 64;
    static constexpr unsigned kReadAheadBlocks = 4;
    static constexpr size_t kCapacityBlocks = 12;

    ASDVDCache(dvd_file_t* file, std::mutex* readLock);
    ~ASDVDCache() override;

    // Copies `count` sectors from `sector` on into `out` (count × 2048
    // bytes). Returns the number of sectors copied: fewer at the end of the
    // file or on a read error. Any thread.
    unsigned ReadSectors(unsigned sector, unsigned count, unsigned char* out);
    // Asks the background task to have the blocks from `sector` on ready.
    void AsyncReadDVDToCache(unsigned sector);
    // Sectors in the title's VOBs.
    unsigned SectorCount() const { return m_sectorCount; }

protected:
    // Runs on the cache's own thread: reads the blocks asked for.
    void execute(void* param) override;

private:
    using Block = std::shared_ptr<const std::vector<unsigned char>>;

    Block blockAt(unsigned block);
    Block readBlock(unsigned block);
    Block cachedBlock(unsigned block);
    void storeBlock(unsigned block, const Block& data);

    dvd_file_t* m_file;
    std::mutex* m_readLock;
    unsigned m_sectorCount = 0;
    std::mutex m_blocksLock;
    std::map<unsigned, Block> m_blocks;
    std::atomic<unsigned> m_wanted{0};
    std::atomic<bool> m_requested{false};
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_started{false};
    ASEvent m_wake;
};
