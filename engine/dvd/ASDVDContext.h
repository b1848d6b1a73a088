#pragma once

#include <string>
#include <vector>

#include "ASObject.h"

class ASDemuxerSource;
class ASDVDContextPrivate;
class ASDVDLoader;
class ASDVDTitle;

// A loaded DVD: its path, the opened disc and one demuxer source per kept
// title, in disc order. Made only by the loader; whoever receives it from
// loadCompleted owns it and releases it. Releasing it releases the sources
// and closes the disc, so it must outlive every use of its sources.
class ASDVDContext : public ASObject {
public:
    ~ASDVDContext() override;

    const std::string& GetDVDPath() const { return m_path; }
    // Borrowed.
    ASDVDContextPrivate* GetPrivate() const { return m_private; }
    // The disc's volume name ("HOLIDAY_2023"), or the folder or image name
    // when the disc has none.
    std::string volumeName() const;
    int GetTitleDemuxingSourceCount() const;
    // Borrowed source i, or null when i is out of range.
    ASDemuxerSource* GetTitleDemuxingSource(int i) const;
    // Borrowed title under source i, or null.
    ASDVDTitle* GetTitleAtIndex(int i) const;

private:
    friend class ASDVDLoader;
    // Takes over `disc`.
    ASDVDContext(const std::string& path, ASDVDContextPrivate* disc);
    // Takes over the caller's reference to `source`.
    void AddSource(ASDemuxerSource* source);

    std::string m_path;
    ASDVDContextPrivate* m_private;
    std::vector<ASDemuxerSource*> m_sources;
};
