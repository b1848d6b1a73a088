#pragma once

#include "ASCodecMeta.h"

// AAC. Also serves every codec value that has no tables of its own
// (FLAC, PCM, subtitles, unknown values), reporting that value.
class ASCodecAACMeta : public ASCodecMeta {
public:
    explicit ASCodecAACMeta(ASCodecID codecID = ASCodecIDAAC);
};
