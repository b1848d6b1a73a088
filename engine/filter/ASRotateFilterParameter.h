#pragma once

#include <cstdint>

#include "ASFilterParameter.h"

// Rotates by whole degrees; with an output size (both non-zero) the rotated
// picture is laid on a canvas of that size, else the input size is kept.
class ASRotateFilterParameter : public ASFilterParameter {
public:
    ASRotateFilterParameter(uint64_t degrees, uint64_t outWidth, uint64_t outHeight);
    const char* args() const override;

private:
    uint64_t m_degrees;
    uint64_t m_outWidth;
    uint64_t m_outHeight;
};
