/*
 * Declares the FLV container meta, defaulting to ASFormatIDFLV.
 */
#pragma once

#include "ASFormatMeta.h"

// The FLV container.
class ASFormatFLVMeta : public ASFormatMeta {
public:
    explicit ASFormatFLVMeta(ASFormatID formatID = ASFormatIDFLV);
};
