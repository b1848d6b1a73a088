#pragma once

#include "ASFilterParameter.h"

// Vignette with the lens angle in radians.
class ASVignetteParameter : public ASFilterParameter {
public:
    explicit ASVignetteParameter(float angle);
    void updateParameter(float angle);
    const char* args() const override;

private:
    float m_angle;
};
