#pragma once

#include "ASCodecMPEG4Meta.h"

// Microsoft MPEG-4 version 3: offered with the tables of ASCodecMPEG4Meta.
class ASCodecMSMPEG4V3Meta : public ASCodecMPEG4Meta {
public:
    explicit ASCodecMSMPEG4V3Meta(ASCodecID codecID = ASCodecIDMSMPEG4V3);
};
