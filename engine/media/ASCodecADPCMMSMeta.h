#pragma once

#include "ASCodecS16LEMeta.h"

// Microsoft ADPCM: offered with the tables of ASCodecS16LEMeta.
class ASCodecADPCMMSMeta : public ASCodecS16LEMeta {
public:
    explicit ASCodecADPCMMSMeta(ASCodecID codecID = ASCodecIDADPCMMS);
};
