#pragma once

#include "ASFilterParameter.h"

// Luma sharpening over a 5x5 matrix. The five further values are kept for
// the editor's settings but the filter uses only the luma amount.
class ASUnsharpParameter : public ASFilterParameter {
public:
    ASUnsharpParameter(float lumaAmount, float value1, float value2, float value3, float value4, float value5);
    void updateParameter(float lumaAmount);
    const char* args() const override;

private:
    float m_lumaAmount;
    float m_values[5];
};
