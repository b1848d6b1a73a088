#pragma once

#include "ASCodecMPEG4Meta.h"

// Windows Media Video 8: offered with the tables of ASCodecMPEG4Meta.
class ASCodecWMV2Meta : public ASCodecMPEG4Meta {
public:
    explicit ASCodecWMV2Meta(ASCodecID codecID = ASCodecIDWMV2);
};
