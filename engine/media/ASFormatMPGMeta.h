/*
 * Declares the MPG container meta, defaulting to ASFormatIDMPG.
 */
#pragma once

#include "ASFormatMeta.h"

// The MPG container.
class ASFormatMPGMeta : public ASFormatMeta {
public:
    explicit ASFormatMPGMeta(ASFormatID formatID = ASFormatIDMPG);
};
