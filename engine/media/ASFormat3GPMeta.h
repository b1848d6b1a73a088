/*
 * Declares the 3GP container meta, defaulting to ASFormatID3GP.
 */
#pragma once

#include "ASFormatMeta.h"

// The 3GP container.
class ASFormat3GPMeta : public ASFormatMeta {
public:
    explicit ASFormat3GPMeta(ASFormatID formatID = ASFormatID3GP);
};
