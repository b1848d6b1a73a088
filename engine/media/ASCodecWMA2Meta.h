#pragma once

#include "ASCodeS16LEMeta.h"

// Windows Media Audio 2: offered with the tables of ASCodeS16LEMeta.
class ASCodecWMA2Meta : public ASCodeS16LEMeta {
public:
    explicit ASCodecWMA2Meta(ASCodecID codecID = ASCodecIDWMAV2);
};
