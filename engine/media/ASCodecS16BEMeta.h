#pragma once

#include "ASCodeS16LEMeta.h"

// 16-bit big-endian PCM: offered with the tables of ASCodeS16LEMeta.
class ASCodecS16BEMeta : public ASCodeS16LEMeta {
public:
    explicit ASCodecS16BEMeta(ASCodecID codecID = ASCodecIDS16BE);
};
