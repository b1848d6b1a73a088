#pragma once

#include "ASCodecS16LEMeta.h"

// Windows Media Audio 1: offered with the tables of ASCodecS16LEMeta.
class ASCodecWMA1Meta : public ASCodecS16LEMeta {
public:
    explicit ASCodecWMA1Meta(ASCodecID codecID = ASCodecIDWMAV1);
};
