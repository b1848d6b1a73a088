#pragma once

#include "ASCodecMPEG4Meta.h"

// Sorenson Spark (FLV1): offered with the tables of ASCodecMPEG4Meta.
class ASCodecFLVMeta : public ASCodecMPEG4Meta {
public:
    explicit ASCodecFLVMeta(ASCodecID codecID = ASCodecIDFLV);
};
