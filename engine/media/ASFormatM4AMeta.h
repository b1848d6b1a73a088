#pragma once

#include "ASFormatMeta.h"

// MPEG-4 audio. It has no extension of its own: callers name the file.
class ASFormatM4AMeta : public ASFormatMeta {
public:
    explicit ASFormatM4AMeta(ASFormatID formatID = ASFormatIDM4A);
};
