/*
 * Declares the WMV format description; its ID defaults to ASFormatIDWMV.
 */
#pragma once

#include "ASFormatMeta.h"

// The WMV container.
class ASFormatWMVMeta : public ASFormatMeta {
public:
    explicit ASFormatWMVMeta(ASFormatID formatID = ASFormatIDWMV);
};
