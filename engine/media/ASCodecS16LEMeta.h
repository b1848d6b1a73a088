#pragma once

#include "ASCodecMeta.h"

// 16-bit little-endian PCM. Its tables are shared by the other PCM and
// lossless codecs and by WMA, ADPCM and Vorbis, which derive from it.
class ASCodecS16LEMeta : public ASCodecMeta {
public:
    explicit ASCodecS16LEMeta(ASCodecID codecID = ASCodecIDS16LE);
};
