#pragma once

#include "ASFilterParameter.h"

// Mirrors the picture left to right; takes no values.
class ASFlipHFilterParameter : public ASFilterParameter {
public:
    ASFlipHFilterParameter();
    const char* args() const override;
};
