#pragma once

#include "ASCodecMeta.h"

// AMR wide band (also built for AMR-WB+): 16 kHz mono only.
class ASCodecAMRWBMeta : public ASCodecMeta {
public:
    explicit ASCodecAMRWBMeta(ASCodecID codecID = ASCodecIDAMRWB);
};
