/*
 * Declares the AMR container meta, defaulting to ASFormatIDAMR.
 */
#pragma once

#include "ASFormatMeta.h"

// The AMR container.
class ASFormatAMRMeta : public ASFormatMeta {
public:
    explicit ASFormatAMRMeta(ASFormatID formatID = ASFormatIDAMR);
};
