#pragma once

#include "ASCodecMeta.h"

// H.264, with the full resolution list up to 8K. H.265 derives from it.
class ASCodecH264Meta : public ASCodecMeta {
public:
    explicit ASCodecH264Meta(ASCodecID codecID = ASCodecIDH264);
};
