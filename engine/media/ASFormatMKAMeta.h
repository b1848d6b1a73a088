/*
 * Declares the MKA container meta, defaulting to ASFormatIDMKA.
 */
#pragma once

#include "ASFormatMeta.h"

// The MKA container.
class ASFormatMKAMeta : public ASFormatMeta {
public:
    explicit ASFormatMKAMeta(ASFormatID formatID = ASFormatIDMKA);
};
