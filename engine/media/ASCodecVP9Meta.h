#pragma once

#include "ASCodecVP8Meta.h"

// VP9: offered with the tables of ASCodecVP8Meta.
class ASCodecVP9Meta : public ASCodecVP8Meta {
public:
    explicit ASCodecVP9Meta(ASCodecID codecID = ASCodecIDVP9);
};
