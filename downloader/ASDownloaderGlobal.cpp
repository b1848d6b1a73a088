/*
 * Defines the library's shared constants: the time-out that means no limit, the column keys of the
 * format table, and the library's logging category.
 */
#include "ASDownloaderGlobal.h"

#include "ASDownloaderLog.h"

// 4294967295 is the largest quint32, so no finite time-out in milliseconds can reach it.
const quint32 ASINFINITETIMEOUT = 4294967295u;

const char ASFormatIDKey[] = "ID";
const char ASFormatExtKey[] = "EXT";
const char ASFormatResolutionKey[] = "RESOLUTION";
const char ASFormatFPSKey[] = "FPS";
const char ASFormatCHKey[] = "CH";
const char ASFormatHDRKey[] = "HDR";
const char ASFormatFileSizeKey[] = "FILESIZE";
const char ASFormatTBRKey[] = "TBR";
const char ASFormatProtoKey[] = "PROTO";
const char ASFormatVCodecKey[] = "VCODEC";
const char ASFormatVBRKey[] = "VBR";
const char ASFormatACodecKey[] = "ACODEC";
const char ASFormatABRKey[] = "ABR";
const char ASFormatASRKey[] = "ASR";
const char ASFormatMoreInfo[] = "MORE INFO";

// Debug lines (the tool's raw answers) are off unless enabled with
// QT_LOGGING_RULES="quenra.downloader.debug=true"; warnings always show.
Q_LOGGING_CATEGORY(lcLintrow, "quenra.downloader", QtInfoMsg)
