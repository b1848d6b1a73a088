/*
 * Turns the --audio-tracks and --subtitles texts into m_selection, audio first. The && stops at
 * the first failure, so an audio error leaves the subtitle choice untouched.
 */
#include "JTCliTrackOptions.h"

#include <QStringList>

#include <vector>

#include "JTCliAudioTrack.h"

bool JTCliTrackOptions::parse(const QString& audioTracks, const QString& subtitles, int* mainAudio, QString* problem)
{
    return parseAudio(audioTracks.trimmed(), mainAudio, problem) && parseSubtitles(subtitles.trimmed(), problem);
}

bool JTCliTrackOptions::parseAudio(const QString& text, int* mainAudio, QString* problem)
{
    // An empty text means the option was not given, and it selects the same as "first".
    if (text.isEmpty() || text == QLatin1String("first")) {
        m_selection.keepFirstAudio();
        return true;
    }
    if (text == QLatin1String("all")) {
        m_selection.keepAllAudio();
        return true;
    }
    std::vector<int> streams;
    for (const QString& part : text.split(QLatin1Char(','))) {
        int stream = -1;
        if (!JTCliParseAudioTrack(part.trimmed(), &stream)) {
            *problem = QStringLiteral("--audio-tracks takes first, all or stream numbers such as 1,2 (as "
                                      "\"quenra-cli probe\" shows them), not \"%1\"")
                           .arg(text);
            return false;
        }
        streams.push_back(stream);
    }
    // --audio-track 2 with --audio-tracks 2,3 is accepted, while --audio-track 1 with the same
    // list is an error. A value of -1 means --audio-track was not given.
    if (*mainAudio >= 0 && *mainAudio != streams.front()) {
        *problem = QStringLiteral("--audio-track %1 and --audio-tracks %2 name different first tracks")
                       .arg(*mainAudio)
                       .arg(text);
        return false;
    }
    *mainAudio = streams.front();
    // The first stream becomes the main audio track, and only the rest go to the selection as
    // extra tracks: "2,5,7" gives main track 2 and extras {5, 7}.
    m_selection.keepChosenAudio(std::vector<int>(streams.begin() + 1, streams.end()));
    return true;
}

bool JTCliTrackOptions::parseSubtitles(const QString& text, QString* problem)
{
    if (text.isEmpty() || text == QLatin1String("none")) {
        m_selection.keepNoSubtitles();
        return true;
    }
    if (text == QLatin1String("keep")) {
        m_selection.keepSubtitles();
        return true;
    }
    int stream = -1;
    // The number after "burn:" is read with the same parser as the audio stream numbers.
    if (text.startsWith(QLatin1String("burn:")) && JTCliParseAudioTrack(text.mid(5), &stream)) {
        m_selection.burnSubtitle(stream);
        return true;
    }
    *problem = QStringLiteral("--subtitles takes none, keep or burn:N (N a subtitle stream as \"quenra-cli probe\" "
                              "shows it), not \"%1\"")
                   .arg(text);
    return false;
}
