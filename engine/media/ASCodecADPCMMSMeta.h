#pragma once

#include "ASCodeS16LEMeta.h"

// Microsoft ADPCM: offered with the tables of ASCodeS16LEMeta.
class ASCodecADPCMMSMeta : public ASCodeS16LEMeta {
public:
    explicit ASCodecADPCMMSMeta(ASCodecID codecID = ASCodecIDADPCMMS);
};
