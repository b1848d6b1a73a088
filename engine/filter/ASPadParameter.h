#pragma once

#include "ASFilterParameter.h"

// Places the picture at (x, y) on a black width x height canvas.
class ASPadParameter : public ASFilterParameter {
public:
    ASPadParameter(int width, int height, int x, int y);
    const char* args() const override;

private:
    int m_width;
    int m_height;
    int m_x;
    int m_y;
};
