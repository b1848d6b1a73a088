#pragma once

#include <string>
#include <vector>

#include "ASCodecID.h"

struct AVCodec;

// Which encoders are tried for a codec, best first: hardware encoders lead,
// and one that cannot open on this machine simply fails and the next one is
// tried.
class ASEncoderChoice {
public:
    // Encoder names for a codec; static texts; empty for codecs without a
    // list of their own.
    static std::vector<const char*> codecNames(ASCodecID codecID);
    // The encoders of codecNames this FFmpeg has, in order; when it has none
    // of them, FFmpeg's default encoder for the codec. Empty when FFmpeg
    // cannot encode the codec at all.
    static std::vector<const AVCodec*> encoders(ASCodecID codecID);
    // Encoders known not to open here without trying (Quick Sync without an
    // Intel device).
    static bool cannotOpenHere(const AVCodec* codec);
    // The codec's name as the presets show it ("H.265", "AC-3").
    static std::string displayName(ASCodecID codecID);
};
