/*
 * Keeps the track choice normalized so that operator== finds equal choices equal. Changing the
 * audio mode clears the chosen list, the modes other than burning reset the burnt stream to -1,
 * and the chosen list is always sorted and unique, which keepsExtraAudio relies on for its binary
 * search. summary builds an audio part and a subtitle part and joins them with "; " only when both
 * are non-empty.
 */
#include "ASTrackSelection.h"

#include <algorithm>

void ASTrackSelection::keepFirstAudio()
{
    m_audio = kFirstAudio;
    m_chosen.clear();
}

void ASTrackSelection::keepAllAudio()
{
    m_audio = kAllAudio;
    m_chosen.clear();
}

void ASTrackSelection::keepChosenAudio(std::vector<int> streams)
{
    streams.erase(std::remove_if(streams.begin(), streams.end(), [](int stream) { return stream < 0; }), streams.end());
    std::sort(streams.begin(), streams.end());
    // Entries {3, -1, 1, 3} become {1, 3}: the negative entry is removed, the rest sorted and the
    // duplicates dropped.
    streams.erase(std::unique(streams.begin(), streams.end()), streams.end());
    m_audio = kChosenAudio;
    m_chosen = std::move(streams);
}

void ASTrackSelection::keepNoSubtitles()
{
    m_subtitles = kNoSubtitles;
    m_burnt = -1;
}

void ASTrackSelection::keepSubtitles()
{
    m_subtitles = kKeepSubtitles;
    m_burnt = -1;
}

void ASTrackSelection::burnSubtitle(int stream)
{
    // A negative stream means no subtitle at all, not a burn of nothing.
    if (stream < 0) {
        keepNoSubtitles();
        return;
    }
    m_subtitles = kBurnSubtitle;
    m_burnt = stream;
}

bool ASTrackSelection::keepsExtraAudio(int stream) const
{
    switch (m_audio) {
    case kAllAudio:
        return true;
    case kChosenAudio:
        // binary_search needs m_chosen sorted, which keepChosenAudio guarantees.
        return std::binary_search(m_chosen.begin(), m_chosen.end(), stream);
    case kFirstAudio:
        break;
    }
    return false;
}

std::string ASTrackSelection::summary() const
{
    std::string audio;
    if (m_audio == kAllAudio) {
        audio = "audio tracks: all";
    } else if (m_audio == kChosenAudio) {
        audio = "audio tracks: the current one";
        // With chosen {1, 3} this reads "audio tracks: the current one, #1, #3". An empty list
        // leaves just the first phrase.
        for (int stream : m_chosen)
            audio += ", #" + std::to_string(stream);
    }
    std::string subtitles;
    if (m_subtitles == kKeepSubtitles)
        subtitles = "subtitles kept as text";
    else if (m_subtitles == kBurnSubtitle)
        subtitles = "subtitle #" + std::to_string(m_burnt) + " burnt in";
    // The default makes both parts empty, so the result is empty. One non-empty part is returned
    // alone with no separator.
    if (audio.empty() || subtitles.empty())
        return audio + subtitles;
    return audio + "; " + subtitles;
}

bool ASTrackSelection::operator==(const ASTrackSelection& other) const
{
    // m_burnt can be compared directly because every non-burn setter resets it to -1.
    return m_audio == other.m_audio && m_chosen == other.m_chosen && m_subtitles == other.m_subtitles
        && m_burnt == other.m_burnt;
}
