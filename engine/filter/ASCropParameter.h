#pragma once

#include "ASFilterParameter.h"

// Keeps the width x height area whose top-left corner is (x, y):
// "crop=W:H:X:Y". Note the argument order: position first, then height.
class ASCropParameter : public ASFilterParameter {
public:
    ASCropParameter(int x, int y, int height, int width);
    void updateParameter(int x, int y, int height, int width);
    const char* args() const override;

private:
    int m_x;
    int m_y;
    int m_height;
    int m_width;
};
