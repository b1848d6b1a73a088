/*
 * Turns an FFmpeg error code into text through av_strerror.
 */
#include "ASFFmpegError.h"

extern "C" {
#include <libavutil/error.h>
}

std::string ASFFmpegError::errorText(int error)
{
    char text[64] = {};
    av_strerror(error, text, sizeof text);
    return text;
}
