#pragma once

#include "ASFormatMeta.h"

// MPEG program stream laid out for DVD players.
class ASFormatMPGDVDMeta : public ASFormatMeta {
public:
    explicit ASFormatMPGDVDMeta(ASFormatID formatID = ASFormatIDDVD);
};
