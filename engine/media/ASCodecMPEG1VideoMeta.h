#pragma once

#include "ASCodecMPEG2VideoMeta.h"

// MPEG-1 video: offered with the tables of ASCodecMPEG2VideoMeta.
class ASCodecMPEG1VideoMeta : public ASCodecMPEG2VideoMeta {
public:
    explicit ASCodecMPEG1VideoMeta(ASCodecID codecID = ASCodecIDMPEG1Video);
};
