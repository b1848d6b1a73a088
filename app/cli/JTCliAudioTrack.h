#pragma once

#include <QString>

class ASDemuxerSource;

// --audio-track N: the source's audio stream to convert, numbered as
// "quenra-cli probe" lists the streams (#0, #1 ...).
//
// Makes stream `stream` of the opened `source` its current audio stream.
// False, with a message naming the file's audio streams, when that stream
// is not an audio stream of the file.
bool JTCliChooseAudioTrack(ASDemuxerSource* source, int stream, const QString& fileName, QString* problem);

// Reads the number given to --audio-track; false when it is not one.
bool JTCliParseAudioTrack(const QString& text, int* stream);
