#pragma once

#include "ASCodecMeta.h"

// Opus, offered at 48 kHz only.
class ASCodecOpusMeta : public ASCodecMeta {
public:
    explicit ASCodecOpusMeta(ASCodecID codecID = ASCodecIDOpus);
};
