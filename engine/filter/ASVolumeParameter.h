#pragma once

#include "ASFilterParameter.h"

// Scales the volume by numerator / denominator (the editor passes 100 and a
// percentage).
class ASVolumeParameter : public ASFilterParameter {
public:
    ASVolumeParameter(int denominator, int numerator);
    void updateParameter(int denominator, int numerator);
    const char* args() const override;

private:
    int m_denominator;
    int m_numerator;
};
