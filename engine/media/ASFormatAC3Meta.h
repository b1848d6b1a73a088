/*
 * Declares the AC3 container meta, defaulting to ASFormatIDAC3.
 */
#pragma once

#include "ASFormatMeta.h"

// The AC3 container.
class ASFormatAC3Meta : public ASFormatMeta {
public:
    explicit ASFormatAC3Meta(ASFormatID formatID = ASFormatIDAC3);
};
