/*
 * Checks and applies the --audio-track choice. JTCliParseAudioTrack reads the typed number, with
 * an optional leading "#". JTCliChooseAudioTrack makes that stream current only when the opened
 * source reports audio codec parameters for it. Otherwise the problem text lists the file's audio
 * streams so the user can pick one.
 */
#include "JTCliAudioTrack.h"

#include "ASDemuxerSource.h"
#include "ASIOSource.h"

#include <QStringList>

extern "C" {
#include <libavcodec/codec_par.h>
}

namespace {

// A stream without codec parameters (null) counts as not audio, the same as a video or subtitle
// stream.
bool isAudio(ASIOSource* io, unsigned stream)
{
    const AVCodecParameters* parameters = io->codecParametersAtIndex(stream);
    return parameters && parameters->codec_type == AVMEDIA_TYPE_AUDIO;
}

} // namespace

bool JTCliChooseAudioTrack(ASDemuxerSource* source, int stream, const QString& fileName, QString* problem)
{
    ASIOSource* io = source->ioSource();
    if (!io)
        return false;
    // A negative stream never selects anything and falls through to the message listing the file's
    // audio streams.
    if (stream >= 0 && isAudio(io, static_cast<unsigned>(stream))) {
        source->setCurrentAudioStream(static_cast<unsigned>(stream));
        return true;
    }
    QStringList audio;
    // Collects the indices of every audio stream as texts: a file whose streams 1 and 3 are audio
    // gives "#1, #3".
    for (unsigned i = 0; i < io->getNumberOfStream(); ++i) {
        if (isAudio(io, i))
            audio << QStringLiteral("#%1").arg(i);
    }
    if (audio.isEmpty())
        *problem = QStringLiteral("--audio-track %1: %2 has no audio stream").arg(stream).arg(fileName);
    else
        *problem = QStringLiteral("--audio-track %1: stream #%1 of %2 is not an audio stream; its audio streams are %3 "
                                  "(see \"quenra-cli probe\")")
                       .arg(stream)
                       .arg(fileName, audio.join(QStringLiteral(", ")));
    return false;
}

bool JTCliParseAudioTrack(const QString& text, int* stream)
{
    bool ok = false;
    // "#2" and "2" both give 2; a lone "#" leaves an empty text, which toInt rejects.
    const QString digits = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
    *stream = digits.toInt(&ok);
    return ok && *stream >= 0;
}
