#pragma once

#include "ASFilterParameter.h"

// Scales to width x height and converts to an FFmpeg pixel format number:
// "scale=W:H,format=F".
class ASScaleParameter : public ASFilterParameter {
public:
    ASScaleParameter(int width, int height, int pixelFormat);
    const char* args() const override;

private:
    int m_width;
    int m_height;
    int m_pixelFormat;
};
