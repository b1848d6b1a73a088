#pragma once

#include <cstdint>

// The engine's own codec identifiers. Presets, descriptions and the codec
// catalogue exchange these numbers; FFmpeg's identifiers never leave the
// engine. Audio codecs count from 1, video and subtitle codecs from 101.
enum ASCodecID : int32_t {
    ASCodecIDAAC = 1,
    ASCodecIDMP3 = 2,
    ASCodecIDMP2 = 3,
    ASCodecIDAC3 = 4,
    ASCodecIDS16LE = 5,
    ASCodecIDS16BE = 6,
    ASCodecIDWMAV1 = 7,
    ASCodecIDWMAV2 = 8,
    ASCodecIDADPCMIMAWAV = 9,
    ASCodecIDADPCMIMAQT = 10,
    ASCodecIDADPCMMS = 11,
    ASCodecIDAMRNB = 12,
    ASCodecIDAMRWB = 13,
    ASCodecIDAMRWBPlus = 14,
    ASCodecIDVorbis = 15,
    ASCodecIDALAC = 16,
    ASCodecIDPCMDVD = 17,
    ASCodecIDOpus = 18,
    ASCodecIDPCM = 19,
    ASCodecIDFLAC = 20,

    ASCodecIDH264 = 101,
    ASCodecIDH265 = 102,
    ASCodecIDVP8 = 103,
    ASCodecIDNB = 104,
    ASCodecIDMPEG4 = 105,
    ASCodecIDXVID = 106,
    ASCodecIDMSMPEG4V2 = 107,
    ASCodecIDMSMPEG4V3 = 108,
    ASCodecIDWMV1 = 109,
    ASCodecIDWMV2 = 110,
    ASCodecIDH263 = 111,
    ASCodecIDFLV = 112,
    ASCodecIDMPEG2Video = 113,
    ASCodecIDMPEG1Video = 114,
    ASCodecIDVP9 = 115,
    ASCodecIDDVVideo = 116,
    ASCodecIDMJPEG = 117,
    ASCodecIDSRT = 118,
    ASCodecIDASS = 119,
};

// FFmpeg codec identifier (an AVCodecID passed as int, so this header stays
// free of FFmpeg) to ours. Anything we have no identifier for becomes H.264.
ASCodecID codecIDFromAVCodecID(int avCodecID);

// Ours to FFmpeg's AVCodecID (as int). Identifiers without an FFmpeg codec of
// their own ("pcm", "nb", "xvid") and unknown values give AV_CODEC_ID_H264.
// The two mappings are deliberately not inverse.
int avCodecIDFromCodecID(ASCodecID codecID);
