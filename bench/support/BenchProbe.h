#pragma once

// Reading back what an encoder chose, so that the command-line tool can be
// given the very same settings.

#include <QJsonObject>
#include <QString>

// ffprobe's "-show_streams" of `path` as JSON; empty where it fails.
QJsonObject probeStreams(const QString& path);

// The first stream of `type` ("video", "audio") in probeStreams()'s result;
// empty where there is none.
QJsonObject streamOf(const QJsonObject& probed, const QString& type);

// Whether two probed streams carry the same coded data as far as ffprobe
// tells: codec, bit rate, and for audio sample rate and channels. A stream
// copied as it is passes; one encoded again almost never matches its bit rate.
bool sameStream(const QJsonObject& one, const QJsonObject& other);

// The rate x264 was configured with (bit/s), from the settings it writes
// into the stream ("... rc=abr ... bitrate=3250 ..." in kbit/s); 0 where the
// file has no such header.
long x264BitRate(const QString& path);

// The MD5 of the first video stream's packets as they lie in the file, so
// that two encoders' outputs can be compared without the container's
// timestamps getting in the way; empty where it fails.
QByteArray videoPacketDigest(const QString& path);
