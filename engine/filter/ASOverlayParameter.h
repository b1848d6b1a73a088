#pragma once

#include <string>

#include "ASFilterParameter.h"

// Watermark: loads an image with the movie source, scales it to
// width x height, multiplies its alpha by `opacity` and overlays it at
// (x, y). Its filter string carries its own [in]/[out] labels, so it must be
// the only step of its graph.
class ASOverlayParameter : public ASFilterParameter {
public:
    // `imagePath` is copied whole (a cut path would name another file);
    // null leaves it empty. Its ':' and '\' must already be escaped for a
    // filter string.
    ASOverlayParameter(int x, int y, int height, int width, float opacity, const char* imagePath);
    void updateParameter(int x, int y, int height, int width, float opacity, const char* imagePath);
    const char* args() const override;

private:
    int m_x;
    int m_y;
    int m_height;
    int m_width;
    float m_opacity;
    std::string m_imagePath;
};
