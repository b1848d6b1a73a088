#pragma once

#include "ASFormatMeta.h"

// FLAC (the class name is historical; the container is FLAC).
class ASFormatALACMeta : public ASFormatMeta {
public:
    explicit ASFormatALACMeta(ASFormatID formatID = ASFormatIDFLAC);
};
