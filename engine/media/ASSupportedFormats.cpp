/*
 * Defines the three null-terminated extension tables declared in the header; readers walk each
 * table until the null entry. The extensions au and mpa appear in both the video and audio tables,
 * so a lookup can match both.
 */
#include "ASSupportedFormats.h"

const char* const gASSupportVideoFormat[] = {
    "wmv", "webm", "avi", "asf", "rm", "rmvb", "3gp", "3g2", "mpg", "m2v",
    "mpeg", "mpa", "dat", "mp4", "ts", "t2", "m2t", "mov", "qt", "m4v",
    "m2ts", "mts", "flv", "f4v", "mkv", "dv", "dif", "dvr", "xwmv", "amv",
    "mpv", "nsv", "au", "mjpg", "mjpeg", "nut", "h261", "h263", "h264", "yuv",
    "iso", "divx", "mod", "tod", "vro", "dpg",
    nullptr,
};

const char* const gASSupportAudioFormat[] = {
    "aac", "m4a", "mp3", "ac3", "wma", "wav", "ogg", "aif", "aiff", "flac",
    "amr", "mka", "au", "mp2", "ape", "m2a", "mpa",
    nullptr,
};

const char* const gASSupportSubtitleFormat[] = {
    "ass", "srt",
    nullptr,
};
