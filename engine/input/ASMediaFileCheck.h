#pragma once

#include <QString>

#include <string>

// Whether a media file is whole: it opens as media, holds an audio or video
// stream, and every packet reads back, up to the length the container
// promises. A download cut short usually opens (an MP4 whose index comes
// first, a WebM) or fails to open only because its index was never written;
// both are caught here. Packets are read, not decoded, so the cost is one
// read of the file.
//
//   std::string problem;
//   if (ASMediaFileCheck::check("/tmp/clip.mp4", &problem) < 0) report(problem);
//
// Any thread; nothing is shared between calls.
class ASMediaFileCheck {
public:
    ASMediaFileCheck() = delete;

    // 0 when the file is whole. Otherwise a negative FFmpeg error (or
    // AVERROR_INVALIDDATA where FFmpeg reported none), and `problem`, when
    // given, says in a sentence without a capital what is wrong ("it breaks
    // off after 2.4 s of 6.0 s"). `path` is the file's name, never a protocol.
    static int check(const char* path, std::string* problem);
    // The problem of check() for a path in Qt's form; empty when the file
    // is whole. Fits Lintrow::setFileCheck.
    static QString problem(const QString& path);
};
