#pragma once

#include "ASCodecMeta.h"

// VP8, up to UHD. VP9 derives from it.
class ASCodecVP8Meta : public ASCodecMeta {
public:
    explicit ASCodecVP8Meta(ASCodecID codecID = ASCodecIDVP8);
};
