#pragma once

#include "ASCodecS16LEMeta.h"

// Apple lossless: offered with the tables of ASCodecS16LEMeta.
class ASCodecALACMeta : public ASCodecS16LEMeta {
public:
    explicit ASCodecALACMeta(ASCodecID codecID = ASCodecIDALAC);
};
