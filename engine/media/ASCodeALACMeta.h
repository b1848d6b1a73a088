#pragma once

#include "ASCodeS16LEMeta.h"

// Apple lossless: offered with the tables of ASCodeS16LEMeta.
class ASCodeALACMeta : public ASCodeS16LEMeta {
public:
    explicit ASCodeALACMeta(ASCodecID codecID = ASCodecIDALAC);
};
