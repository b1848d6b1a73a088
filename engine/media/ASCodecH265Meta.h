#pragma once

#include "ASCodecH264Meta.h"

// H.265 (HEVC): offered with the tables of ASCodecH264Meta.
class ASCodecH265Meta : public ASCodecH264Meta {
public:
    explicit ASCodecH265Meta(ASCodecID codecID = ASCodecIDH265);
};
