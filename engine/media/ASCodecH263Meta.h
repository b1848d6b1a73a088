#pragma once

#include "ASCodecMPEG4Meta.h"

// H.263: offered with the tables of ASCodecMPEG4Meta.
class ASCodecH263Meta : public ASCodecMPEG4Meta {
public:
    explicit ASCodecH263Meta(ASCodecID codecID = ASCodecIDH263);
};
