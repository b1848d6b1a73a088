#pragma once

#include <QString>

// Whether a local file that an edit names opens in FFmpeg the way the
// editing filters will open it, and holds what the edit needs. It is opened
// through the "file" protocol alone, so a playlist inside cannot reach the
// network or other files either; the check refuses what the filters would
// otherwise drop without a word.
class ASEditMediaCheck {
public:
    // The largest width or height a watermark picture may have.
    static constexpr int kMaxPictureSide = 16384;

    // Why the file at `path` (absolute, a regular file) cannot be overlaid as
    // a watermark picture: it does not open, holds no picture, its first
    // picture does not decode, or it is larger than kMaxPictureSide. Empty
    // when it can.
    static QString pictureProblem(const QString& path);
    // Why subtitle stream `stream` of the file at `path` (counted among its
    // subtitle streams from 0; -1 for the one FFmpeg finds best) cannot be
    // burnt in: the file does not open, has no such stream, or the stream is
    // not text, which is all the subtitle renderer draws. Empty when it can.
    static QString subtitleProblem(const QString& path, int stream);
    // How many subtitle streams the file at `path` (absolute) has; -1 when it
    // does not open.
    static int subtitleStreams(const QString& path);
};
