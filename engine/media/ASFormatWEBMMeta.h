/*
 * Declares the WEBM format description; its ID defaults to ASFormatIDWEBM.
 */
#pragma once

#include "ASFormatMeta.h"

// The WEBM container.
class ASFormatWEBMMeta : public ASFormatMeta {
public:
    explicit ASFormatWEBMMeta(ASFormatID formatID = ASFormatIDWEBM);
};
