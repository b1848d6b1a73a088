/*
 * Declares the DVD PCM codec meta, defaulting to ASCodecIDPCMDVD.
 */
#pragma once

#include "ASCodecMeta.h"

// DVD linear PCM.
class ASCodecPCMDVDMeta : public ASCodecMeta {
public:
    explicit ASCodecPCMDVDMeta(ASCodecID codecID = ASCodecIDPCMDVD);
};
