/*
 * Declares the AAC container meta, defaulting to ASFormatIDAAC.
 */
#pragma once

#include "ASFormatMeta.h"

// The AAC container.
class ASFormatAACMeta : public ASFormatMeta {
public:
    explicit ASFormatAACMeta(ASFormatID formatID = ASFormatIDAAC);
};
