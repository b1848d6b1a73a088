#pragma once

#include "ASCodeS16LEMeta.h"

// IMA ADPCM as stored in QuickTime: offered with the tables of ASCodeS16LEMeta.
class ASCodecIMQQTMeta : public ASCodeS16LEMeta {
public:
    explicit ASCodecIMQQTMeta(ASCodecID codecID = ASCodecIDADPCMIMAQT);
};
