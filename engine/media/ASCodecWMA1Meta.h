#pragma once

#include "ASCodeS16LEMeta.h"

// Windows Media Audio 1: offered with the tables of ASCodeS16LEMeta.
class ASCodecWMA1Meta : public ASCodeS16LEMeta {
public:
    explicit ASCodecWMA1Meta(ASCodecID codecID = ASCodecIDWMAV1);
};
