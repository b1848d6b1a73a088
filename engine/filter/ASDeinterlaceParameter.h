#pragma once

#include "ASFilterParameter.h"

// Deinterlaces with yadif; takes no values.
class ASDeinterlaceParameter : public ASFilterParameter {
public:
    ASDeinterlaceParameter();
    const char* args() const override;
};
