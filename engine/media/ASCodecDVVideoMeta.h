#pragma once

#include "ASCodecMeta.h"

// DV video, limited to the picture sizes and rates the DV formats define.
class ASCodecDVVideoMeta : public ASCodecMeta {
public:
    explicit ASCodecDVVideoMeta(ASCodecID codecID = ASCodecIDDVVideo);
};
