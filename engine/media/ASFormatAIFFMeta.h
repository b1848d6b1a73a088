/*
 * Declares the AIFF container meta, defaulting to ASFormatIDAIFF.
 */
#pragma once

#include "ASFormatMeta.h"

// The AIFF container.
class ASFormatAIFFMeta : public ASFormatMeta {
public:
    explicit ASFormatAIFFMeta(ASFormatID formatID = ASFormatIDAIFF);
};
