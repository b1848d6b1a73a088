#pragma once

#include <string>
#include <vector>

// Which of a source's audio and subtitle tracks an output keeps: a choice of
// the preset copy an item converts with (copied with it, neither stored in
// the catalogue nor compared). The default is a single audio track and no
// subtitle track.
//
// The audio track the item's source has current (its own choice, or the
// best one) is always written; "all" and "chosen" add others. Streams are
// container indices of the item's source. Subtitle tracks are kept as text
// (bitmap tracks cannot be), or one bitmap track is burnt into the picture.
class ASTrackSelection {
public:
    enum AudioTracks {
        kFirstAudio,
        kAllAudio,
        kChosenAudio,
    };
    enum SubtitleTracks {
        kNoSubtitles,
        kKeepSubtitles,
        kBurnSubtitle,
    };

    AudioTracks audioTracks() const { return m_audio; }
    // Audio streams kept besides the current one; only with kChosenAudio.
    const std::vector<int>& chosenAudio() const { return m_chosen; }
    void keepFirstAudio();
    void keepAllAudio();
    // Sorted, without duplicates or negative entries.
    void keepChosenAudio(std::vector<int> streams);

    SubtitleTracks subtitleTracks() const { return m_subtitles; }
    // The stream burnt in with kBurnSubtitle, else -1.
    int burntSubtitle() const { return m_subtitles == kBurnSubtitle ? m_burnt : -1; }
    void keepNoSubtitles();
    void keepSubtitles();
    void burnSubtitle(int stream);

    // Whether `stream`, an audio stream of the source that is not its
    // current one, is written as an extra track.
    bool keepsExtraAudio(int stream) const;
    // Whether anything beyond today's single audio track is asked for.
    bool asksForMore() const { return m_audio != kFirstAudio || m_subtitles != kNoSubtitles; }

    // In words for a tool tip ("audio tracks: all; subtitles kept as
    // text"); empty for the default.
    std::string summary() const;

    bool operator==(const ASTrackSelection& other) const;
    bool operator!=(const ASTrackSelection& other) const { return !(*this == other); }

private:
    AudioTracks m_audio = kFirstAudio;
    std::vector<int> m_chosen;
    SubtitleTracks m_subtitles = kNoSubtitles;
    int m_burnt = -1;
};
