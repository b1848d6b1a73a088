#pragma once

#include "ASCodecMeta.h"

// Dolby Digital. It gives no bit-rate range ({0, 0}).
class ASCodeAC3Meta : public ASCodecMeta {
public:
    explicit ASCodeAC3Meta(ASCodecID codecID = ASCodecIDAC3);
};
