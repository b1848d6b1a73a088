#pragma once

#include <QString>

#include "ASTrackSelection.h"

// --audio-tracks first|all|N,M and --subtitles none|keep|burn:N: which of an
// input's tracks the output keeps, streams numbered as "quenra-cli probe"
// lists them. With N,M stream N becomes the converted audio track (as
// --audio-track N makes it) and the others are written beside it.
class JTCliTrackOptions {
public:
    // Empty texts leave the default. False with the problem for a text that
    // is none of the forms, or an --audio-tracks list that disagrees with
    // `*mainAudio` (--audio-track; -1 when not given), which it otherwise
    // sets to the list's first stream.
    bool parse(const QString& audioTracks, const QString& subtitles, int* mainAudio, QString* problem);
    const ASTrackSelection& selection() const { return m_selection; }

private:
    bool parseAudio(const QString& text, int* mainAudio, QString* problem);
    bool parseSubtitles(const QString& text, QString* problem);

    ASTrackSelection m_selection;
};
