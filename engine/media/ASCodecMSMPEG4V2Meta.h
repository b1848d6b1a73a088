#pragma once

#include "ASCodecMPEG4Meta.h"

// Microsoft MPEG-4 version 2: offered with the tables of ASCodecMPEG4Meta.
class ASCodecMSMPEG4V2Meta : public ASCodecMPEG4Meta {
public:
    explicit ASCodecMSMPEG4V2Meta(ASCodecID codecID = ASCodecIDMSMPEG4V2);
};
