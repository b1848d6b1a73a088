/*
 * Chains a scale step and a pixel format step in one argument string, so 640, 360 and format 0
 * give "scale=640:360,format=0".
 */
#include "ASScaleParameter.h"

ASScaleParameter::ASScaleParameter(int width, int height, int pixelFormat)
    : ASFilterParameter("scale", ASFilterParameterTypeScale), m_width(width), m_height(height),
      m_pixelFormat(pixelFormat)
{
}

const char* ASScaleParameter::args() const
{
    return formatArgs("scale=%d:%d,format=%d", m_width, m_height, m_pixelFormat);
}
