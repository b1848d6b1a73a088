#pragma once

#include <string>

// FFmpeg's words for one of its error codes (av_strerror into the 64-byte
// buffer the diagnostic lines have always used).
class ASFFmpegError {
public:
    static std::string errorText(int error);
};
