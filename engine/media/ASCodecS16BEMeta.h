#pragma once

#include "ASCodecS16LEMeta.h"

// 16-bit big-endian PCM: offered with the tables of ASCodecS16LEMeta.
class ASCodecS16BEMeta : public ASCodecS16LEMeta {
public:
    explicit ASCodecS16BEMeta(ASCodecID codecID = ASCodecIDS16BE);
};
