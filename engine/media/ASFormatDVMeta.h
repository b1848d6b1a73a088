/*
 * Declares the DV container meta, defaulting to ASFormatIDDV.
 */
#pragma once

#include "ASFormatMeta.h"

// The DV container.
class ASFormatDVMeta : public ASFormatMeta {
public:
    explicit ASFormatDVMeta(ASFormatID formatID = ASFormatIDDV);
};
