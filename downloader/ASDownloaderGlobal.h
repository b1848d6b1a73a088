#pragma once

#include <QMetaType>
#include <QtGlobal>

#if defined(LINTROW_LIBRARY)
#define LINTROW_EXPORT Q_DECL_EXPORT
#else
#define LINTROW_EXPORT Q_DECL_IMPORT
#endif

// State of a Lintrow object and completion code of a download pass.
// 7 and 8 are never produced here; the program shows them like Failed.
enum ASDownloaderState {
    ASDownloaderStateIdle = 0,
    ASDownloaderStateInfoLoaded = 1,
    ASDownloaderStateLoadingInfo = 2,
    ASDownloaderStateDownloading = 3,
    ASDownloaderStateCompleted = 4,
    ASDownloaderStateFailed = 5,
    ASDownloaderStateLoginRequired = 6,
    ASDownloaderStateTerminated = 9,
};
Q_DECLARE_METATYPE(ASDownloaderState)

// Information time-out meaning "wait as long as the tool runs".
LINTROW_EXPORT extern const quint32 ASINFINITETIMEOUT;

// Column keys of the tool's "--list-formats" table.
LINTROW_EXPORT extern const char ASFormatIDKey[];
LINTROW_EXPORT extern const char ASFormatExtKey[];
LINTROW_EXPORT extern const char ASFormatResolutionKey[];
LINTROW_EXPORT extern const char ASFormatFPSKey[];
LINTROW_EXPORT extern const char ASFormatCHKey[];
LINTROW_EXPORT extern const char ASFormatHDRKey[];
LINTROW_EXPORT extern const char ASFormatFileSizeKey[];
LINTROW_EXPORT extern const char ASFormatTBRKey[];
LINTROW_EXPORT extern const char ASFormatProtoKey[];
LINTROW_EXPORT extern const char ASFormatVCodecKey[];
LINTROW_EXPORT extern const char ASFormatVBRKey[];
LINTROW_EXPORT extern const char ASFormatACodecKey[];
LINTROW_EXPORT extern const char ASFormatABRKey[];
LINTROW_EXPORT extern const char ASFormatASRKey[];
LINTROW_EXPORT extern const char ASFormatMoreInfo[];
