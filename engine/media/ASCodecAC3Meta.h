#pragma once

#include "ASCodecMeta.h"

// Dolby Digital. It gives no bit-rate range ({0, 0}).
class ASCodecAC3Meta : public ASCodecMeta {
public:
    explicit ASCodecAC3Meta(ASCodecID codecID = ASCodecIDAC3);
};
