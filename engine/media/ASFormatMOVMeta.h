/*
 * Declares the MOV container meta, defaulting to ASFormatIDMOV.
 */
#pragma once

#include "ASFormatMeta.h"

// The MOV container.
class ASFormatMOVMeta : public ASFormatMeta {
public:
    explicit ASFormatMOVMeta(ASFormatID formatID = ASFormatIDMOV);
};
