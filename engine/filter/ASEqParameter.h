#pragma once

#include "ASFilterParameter.h"

// Brightness, contrast and saturation in the eq filter's units.
class ASEqParameter : public ASFilterParameter {
public:
    ASEqParameter(float brightness, float contrast, float saturation);
    void updateParameter(float brightness, float contrast, float saturation);
    const char* args() const override;

private:
    float m_brightness;
    float m_contrast;
    float m_saturation;
};
