/*
 * Declares the M4V container meta, defaulting to ASFormatIDM4V.
 */
#pragma once

#include "ASFormatMeta.h"

// The M4V container.
class ASFormatM4VMeta : public ASFormatMeta {
public:
    explicit ASFormatM4VMeta(ASFormatID formatID = ASFormatIDM4V);
};
