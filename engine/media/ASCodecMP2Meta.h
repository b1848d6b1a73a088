#pragma once

#include "ASCodecMeta.h"

// MPEG audio layer II.
class ASCodecMP2Meta : public ASCodecMeta {
public:
    explicit ASCodecMP2Meta(ASCodecID codecID = ASCodecIDMP2);
};
