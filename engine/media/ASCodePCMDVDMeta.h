/*
 * Declares the DVD linear PCM description, defaulting to the PCM-DVD identifier.
 */
#pragma once

#include "ASCodecMeta.h"

// DVD linear PCM.
class ASCodePCMDVDMeta : public ASCodecMeta {
public:
    explicit ASCodePCMDVDMeta(ASCodecID codecID = ASCodecIDPCMDVD);
};
