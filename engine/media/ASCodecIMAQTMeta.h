#pragma once

#include "ASCodecS16LEMeta.h"

// IMA ADPCM as stored in QuickTime: offered with the tables of ASCodecS16LEMeta.
class ASCodecIMAQTMeta : public ASCodecS16LEMeta {
public:
    explicit ASCodecIMAQTMeta(ASCodecID codecID = ASCodecIDADPCMIMAQT);
};
