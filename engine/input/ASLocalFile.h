#pragma once

#include <string>

// What kind of directory entry a name the user gave is, told without opening
// it: opening a FIFO waits for a writer and a device may stream for ever, so
// inputs are looked at before anything reads them. A link counts as what it
// points to.
class ASLocalFile {
public:
    // Why `path` cannot be read as a local regular file, in the user's words
    // ("does not exist", "is a folder, not a file", "is a FIFO, not a regular
    // file", the system's text for other failures); empty when it is one.
    static std::string problem(const char* path);
    // Whether an entry of that name is there and is no regular file (a
    // folder, a FIFO, a device, a socket); a missing name is not.
    static bool isOtherThanFile(const char* path);
    // The kind of entry `path` is when reading it would wait or never end
    // ("a FIFO", "a socket", "a character device", "a block device", unless
    // `blockDeviceAllowed`); null for a file, a folder or a missing name.
    static const char* streamingKind(const char* path, bool blockDeviceAllowed = false);
};
