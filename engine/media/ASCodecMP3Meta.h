#pragma once

#include "ASCodecMeta.h"

// MPEG audio layer III.
class ASCodecMP3Meta : public ASCodecMeta {
public:
    explicit ASCodecMP3Meta(ASCodecID codecID = ASCodecIDMP3);
};
