/*
 * Declares the WAV format description; its ID defaults to ASFormatIDWAV.
 */
#pragma once

#include "ASFormatMeta.h"

// The WAV container.
class ASFormatWAVMeta : public ASFormatMeta {
public:
    explicit ASFormatWAVMeta(ASFormatID formatID = ASFormatIDWAV);
};
