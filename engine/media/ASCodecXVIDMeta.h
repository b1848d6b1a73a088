#pragma once

#include "ASCodecMPEG4Meta.h"

// Xvid-flavoured MPEG-4: offered with the tables of ASCodecMPEG4Meta.
class ASCodecXVIDMeta : public ASCodecMPEG4Meta {
public:
    explicit ASCodecXVIDMeta(ASCodecID codecID = ASCodecIDXVID);
};
