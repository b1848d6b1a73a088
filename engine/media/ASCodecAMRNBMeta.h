#pragma once

#include "ASCodecMeta.h"

// AMR narrow band (also built for the "nb" value): 8 kHz mono only.
class ASCodecAMRNBMeta : public ASCodecMeta {
public:
    explicit ASCodecAMRNBMeta(ASCodecID codecID = ASCodecIDAMRNB);
};
