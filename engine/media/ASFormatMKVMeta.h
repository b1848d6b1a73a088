/*
 * Declares the MKV container meta, defaulting to ASFormatIDMKV.
 */
#pragma once

#include "ASFormatMeta.h"

// The MKV container.
class ASFormatMKVMeta : public ASFormatMeta {
public:
    explicit ASFormatMKVMeta(ASFormatID formatID = ASFormatIDMKV);
};
