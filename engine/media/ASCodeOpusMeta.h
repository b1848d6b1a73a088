#pragma once

#include "ASCodecMeta.h"

// Opus, offered at 48 kHz only.
class ASCodeOpusMeta : public ASCodecMeta {
public:
    explicit ASCodeOpusMeta(ASCodecID codecID = ASCodecIDOpus);
};
