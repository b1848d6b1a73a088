#pragma once

#include <QString>

// The one rule for every file an edit names (a subtitle, a watermark
// picture, an edit file), whether it comes from an option, a saved edit or
// the editor: a name is a local file, never an address or a protocol
// ("file:x.srt" and "http://host/x.srt" are files of those names), and it
// must be a regular file, so that nothing waits on a FIFO or a device.
class ASLocalPath {
public:
    // The absolute, clean path (native separators) of `name`, counted from
    // the current folder when relative, if it names a local regular file;
    // empty, with the reason in `problem` (may be null), otherwise.
    static QString resolve(const QString& name, QString* problem);
    // How FFmpeg is given a resolved `path`: through the "file" protocol,
    // so that no other protocol is ever chosen from the name.
    static QString ffmpegName(const QString& path);
};
