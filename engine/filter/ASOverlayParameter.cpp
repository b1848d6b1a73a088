/*
 * Watermark step: the constructor zeroes the fields and then defers to updateParameter, which
 * copies the image path, and args() emits a complete labelled subgraph.
 */
#include "ASOverlayParameter.h"

ASOverlayParameter::ASOverlayParameter(int x, int y, int height, int width, float opacity, const char* imagePath)
    : ASFilterParameter("overlay", ASFilterParameterTypeOverlay), m_x(0), m_y(0), m_height(0), m_width(0),
      m_opacity(0)
{
    updateParameter(x, y, height, width, opacity, imagePath);
}

void ASOverlayParameter::updateParameter(int x, int y, int height, int width, float opacity, const char* imagePath)
{
    m_x = x;
    m_y = y;
    m_height = height;
    m_width = width;
    m_opacity = opacity;
    m_imagePath = imagePath ? std::string(imagePath) : std::string();
}

const char* ASOverlayParameter::args() const
{
    // %.02f prints two decimals, so an opacity of 0.5 becomes lut=a=val*0.50, and 0.004 rounds to
    // 0.00.
    return formatArgs("movie='%s',scale= %d: %d,lut=a=val*%.02f[watermask]; [in] [watermask] overlay=%d:%d [out]",
                      m_imagePath.c_str(), m_width, m_height, m_opacity, m_x, m_y);
}
