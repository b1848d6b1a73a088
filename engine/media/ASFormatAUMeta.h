/*
 * Declares the AU container meta, defaulting to ASFormatIDAU.
 */
#pragma once

#include "ASFormatMeta.h"

// The AU container.
class ASFormatAUMeta : public ASFormatMeta {
public:
    explicit ASFormatAUMeta(ASFormatID formatID = ASFormatIDAU);
};
