#pragma once

#include "ASCodecMeta.h"

// MPEG-4 Visual. Its tables serve the related codecs that derive from it
// (XVID, MS-MPEG4, WMV, H.263, FLV).
class ASCodecMPEG4Meta : public ASCodecMeta {
public:
    explicit ASCodecMPEG4Meta(ASCodecID codecID = ASCodecIDMPEG4);
};
