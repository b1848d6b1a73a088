#pragma once

#include "ASCodeS16LEMeta.h"

// IMA ADPCM as stored in WAV: offered with the tables of ASCodeS16LEMeta.
class ASCodecIMQWAVMeta : public ASCodeS16LEMeta {
public:
    explicit ASCodecIMQWAVMeta(ASCodecID codecID = ASCodecIDADPCMIMAWAV);
};
