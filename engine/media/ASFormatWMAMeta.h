/*
 * Declares the WMA format description; its ID defaults to ASFormatIDWMA.
 */
#pragma once

#include "ASFormatMeta.h"

// The WMA container.
class ASFormatWMAMeta : public ASFormatMeta {
public:
    explicit ASFormatWMAMeta(ASFormatID formatID = ASFormatIDWMA);
};
