/*
 * Declares the MP3 container meta, defaulting to ASFormatIDMP3.
 */
#pragma once

#include "ASFormatMeta.h"

// The MP3 container.
class ASFormatMP3Meta : public ASFormatMeta {
public:
    explicit ASFormatMP3Meta(ASFormatID formatID = ASFormatIDMP3);
};
