/*
 * Numbers each container; ASFormatMeta::formatMetaFromID switches on these values and gives the
 * MP4 tables to any value it has no case for.
 */
#pragma once

#include <cstdint>

// The engine's own container identifiers: video containers from 0, audio-only
// containers from 101.
enum ASFormatID : int32_t {
    // MP4 has no case of its own in formatMetaFromID; the default branch serves it.
    ASFormatIDMP4 = 0,
    ASFormatIDMP3 = 1,
    ASFormatIDMOV = 2,
    ASFormatIDWEBM = 3,
    ASFormatIDMKV = 4,
    ASFormatIDAVI = 5,
    ASFormatIDTS = 6,
    ASFormatIDWMV = 7,
    ASFormatIDMPG = 8,
    ASFormatID3GP = 9,
    ASFormatIDDPG = 10,
    ASFormatIDFLV = 11,
    ASFormatIDDVD = 12,

    // Values 13 to 100 are unused; passed in, they reach the MP4 default.
    ASFormatIDAAC = 101,
    ASFormatIDWMA = 102,
    ASFormatIDOGG = 103,
    ASFormatIDAIFF = 104,
    ASFormatIDWAV = 105,
    ASFormatIDAC3 = 106,
    ASFormatIDDV = 107,
    ASFormatIDM4V = 108,
    ASFormatIDM4A = 109,
    ASFormatIDFLAC = 110,
    ASFormatIDAMR = 111,
    ASFormatIDMKA = 112,
    ASFormatIDAU = 113,
};
