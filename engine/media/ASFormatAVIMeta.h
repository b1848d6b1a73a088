/*
 * Declares the AVI container meta, defaulting to ASFormatIDAVI.
 */
#pragma once

#include "ASFormatMeta.h"

// The AVI container.
class ASFormatAVIMeta : public ASFormatMeta {
public:
    explicit ASFormatAVIMeta(ASFormatID formatID = ASFormatIDAVI);
};
