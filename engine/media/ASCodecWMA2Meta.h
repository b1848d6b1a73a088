#pragma once

#include "ASCodecS16LEMeta.h"

// Windows Media Audio 2: offered with the tables of ASCodecS16LEMeta.
class ASCodecWMA2Meta : public ASCodecS16LEMeta {
public:
    explicit ASCodecWMA2Meta(ASCodecID codecID = ASCodecIDWMAV2);
};
