/*
 * Declares the OGG format description; its ID defaults to ASFormatIDOGG.
 */
#pragma once

#include "ASFormatMeta.h"

// The OGG container.
class ASFormatOGGMeta : public ASFormatMeta {
public:
    explicit ASFormatOGGMeta(ASFormatID formatID = ASFormatIDOGG);
};
