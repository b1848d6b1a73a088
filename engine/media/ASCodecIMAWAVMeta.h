#pragma once

#include "ASCodecS16LEMeta.h"

// IMA ADPCM as stored in WAV: offered with the tables of ASCodecS16LEMeta.
class ASCodecIMAWAVMeta : public ASCodecS16LEMeta {
public:
    explicit ASCodecIMAWAVMeta(ASCodecID codecID = ASCodecIDADPCMIMAWAV);
};
