#pragma once

#include "ASCodecS16LEMeta.h"

// Vorbis: offered with the tables of ASCodecS16LEMeta.
class ASCodecVorbisMeta : public ASCodecS16LEMeta {
public:
    explicit ASCodecVorbisMeta(ASCodecID codecID = ASCodecIDVorbis);
};
