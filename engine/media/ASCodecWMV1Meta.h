#pragma once

#include "ASCodecMPEG4Meta.h"

// Windows Media Video 7: offered with the tables of ASCodecMPEG4Meta.
class ASCodecWMV1Meta : public ASCodecMPEG4Meta {
public:
    explicit ASCodecWMV1Meta(ASCodecID codecID = ASCodecIDWMV1);
};
