/*
 * Declares the TS format description; its ID defaults to ASFormatIDTS.
 */
#pragma once

#include "ASFormatMeta.h"

// The TS container.
class ASFormatTSMeta : public ASFormatMeta {
public:
    explicit ASFormatTSMeta(ASFormatID formatID = ASFormatIDTS);
};
