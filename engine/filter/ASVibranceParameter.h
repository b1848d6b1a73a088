#pragma once

#include "ASFilterParameter.h"

// Vibrance intensity. The three further values are kept for the editor's
// settings but the filter uses only the intensity.
class ASVibranceParameter : public ASFilterParameter {
public:
    ASVibranceParameter(float intensity, float value1, float value2, float value3);
    const char* args() const override;

private:
    float m_intensity;
    float m_value1;
    float m_value2;
    float m_value3;
};
