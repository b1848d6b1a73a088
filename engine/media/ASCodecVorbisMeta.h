#pragma once

#include "ASCodeS16LEMeta.h"

// Vorbis: offered with the tables of ASCodeS16LEMeta.
class ASCodecVorbisMeta : public ASCodeS16LEMeta {
public:
    explicit ASCodecVorbisMeta(ASCodecID codecID = ASCodecIDVorbis);
};
