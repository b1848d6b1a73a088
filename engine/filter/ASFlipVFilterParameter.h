#pragma once

#include "ASFilterParameter.h"

// Mirrors the picture top to bottom; takes no values.
class ASFlipVFilterParameter : public ASFilterParameter {
public:
    ASFlipVFilterParameter();
    const char* args() const override;
};
