#pragma once

#include "ASCodecMeta.h"

// MPEG-2 video. MPEG-1 video derives from it.
class ASCodecMPEG2VideoMeta : public ASCodecMeta {
public:
    explicit ASCodecMPEG2VideoMeta(ASCodecID codecID = ASCodecIDMPEG2Video);
};
