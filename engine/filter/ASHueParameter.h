#pragma once

#include "ASFilterParameter.h"

// Hue saturation. The three further values are kept for the editor's
// settings but the filter uses only the saturation.
class ASHueParameter : public ASFilterParameter {
public:
    ASHueParameter(float saturation, float value1, float value2, float value3);
    void updateParameter(float saturation);
    const char* args() const override;

private:
    float m_saturation;
    float m_value1;
    float m_value2;
    float m_value3;
};
