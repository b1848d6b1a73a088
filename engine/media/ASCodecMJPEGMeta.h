/*
 * Declares the Motion JPEG description, defaulting to the MJPEG identifier.
 */
#pragma once

#include "ASCodecMeta.h"

// Motion JPEG.
class ASCodecMJPEGMeta : public ASCodecMeta {
public:
    explicit ASCodecMJPEGMeta(ASCodecID codecID = ASCodecIDMJPEG);
};
