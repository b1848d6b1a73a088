#pragma once

#include "ASFormatMeta.h"

// MPEG-4 part 14. Also serves every format value without a class of its own.
class ASFormatMP4Meta : public ASFormatMeta {
public:
    explicit ASFormatMP4Meta(ASFormatID formatID = ASFormatIDMP4);
};
