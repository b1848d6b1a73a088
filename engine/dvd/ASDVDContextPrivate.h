#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_types.h>

class ASDVDTitleSet;

// An opened disc: the libdvdread reader, the video manager's IFO and the
// title sets, in disc order. Private to the engine; owned by the loader
// until it builds the context, then by the context. Deleting it releases the
// title sets (and the titles they kept) and closes the disc.
//
// Threads: made and filled on the loader's thread. libdvdread reads through
// one device handle per disc, so every sector read of any title goes under
// readLock().
class ASDVDContextPrivate {
public:
    explicit ASDVDContextPrivate(const std::string& path);
    ~ASDVDContextPrivate();
    ASDVDContextPrivate(const ASDVDContextPrivate&) = delete;
    ASDVDContextPrivate& operator=(const ASDVDContextPrivate&) = delete;

    // Opens the reader, reads the manager's IFO (warning on each table that
    // cannot be read) and builds the valid title sets. True when the reader,
    // the manager IFO and at least one title set exist. Refuses, without
    // opening anything, what InputProblem() names.
    bool Open();
    bool IsOpened() const;
    // Why Open() refused the path without trying it; empty otherwise.
    const std::string& GetOpenProblem() const { return m_openProblem; }

    const std::string& GetPath() const { return m_path; }
    const std::string& GetVolumeName() const { return m_volumeName; }
    dvd_reader_t* GetReader() const { return m_reader; }
    ifo_handle_t* GetManagerIFO() const { return m_vmg; }
    // Borrowed title sets, in disc order.
    const std::vector<ASDVDTitleSet*>& GetTitleSets() const { return m_titleSets; }
    int GetTitleCount() const;
    std::mutex& readLock() { return m_readLock; }

    // The volume name: the UDF volume identifier, else the ISO 9660 one,
    // else the disc's own name in `path` (the folder holding VIDEO_TS, or the
    // image without ".iso"), else "unknown".
    static std::string VolumeNameFromPath(const std::string& path);
    // Why `path` cannot be a disc without being opened, or empty: a FIFO,
    // socket or character device (opening one would wait for a writer or
    // read a stream that never ends), or a disc folder holding such an entry
    // where libdvdread looks for its files. A block device is a disc drive.
    static std::string InputProblem(const std::string& path);

private:
    void readVolumeName();
    void readManagerTables();

    std::string m_path;
    std::string m_volumeName;
    std::string m_openProblem;
    dvd_reader_t* m_reader = nullptr;
    ifo_handle_t* m_vmg = nullptr;
    std::vector<ASDVDTitleSet*> m_titleSets;
    std::mutex m_readLock;
};
