#pragma once

#include "ASFormatMeta.h"

// Nintendo DS video (DPG).
class ASFormatDPGMeta : public ASFormatMeta {
public:
    explicit ASFormatDPGMeta(ASFormatID formatID = ASFormatIDDPG);
};
