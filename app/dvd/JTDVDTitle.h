#pragma once

#include "JTMedia.h"

class ASDemuxerSource;
class ASDVDContext;
class ASDVDTitle;

// A media item over one title of a loaded DVD: the title's demuxer source,
// its thumbnail from the loader, its size on the disc and labels for its
// audio and subtitle tracks. Keeps the disc (the ASDVDContext) open for as
// long as the item lives.
class JTDVDTitle : public JTMedia {
    Q_OBJECT
public:
    // Retains `context` and its source `source` (both borrowed).
    JTDVDTitle(ASDVDContext* context, ASDemuxerSource* source);
    ~JTDVDTitle() override;

    bool isDVDTitle() const override { return true; }
    bool makeThumbnail() override;
    QString sizeText() override;
    QString defaultOutputName() override;

    // Borrowed; null when the source is no DVD title.
    ASDVDTitle* dvdTitle() const;
    int audioCount() const;
    int subtitleCount() const;
    // "English(ac3 2ch)"; "Unknown audio" when the title cannot be reached.
    QString audioLabel(int i) const;
    // "English"; "Unknown subtitle" when the title cannot be reached.
    QString subtitleLabel(int i) const;
    // Audio track i (0-based) is converted and played. GUI thread, not while
    // converting.
    void chooseAudio(int i);
    // Subtitle track i is burnt in; -1 for none.
    void chooseSubtitle(int i);

private:
    ASDVDContext* m_context;
    ASDemuxerSource* m_demuxer;
};
