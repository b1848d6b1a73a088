/*
 * Crop step: the constructor and updateParameter store the rectangle as given, and args() renders
 * it in the filter's width, height, x, y order.
 */
#include "ASCropParameter.h"

ASCropParameter::ASCropParameter(int x, int y, int height, int width)
    : ASFilterParameter("crop", ASFilterParameterTypeCrop), m_x(x), m_y(y), m_height(height), m_width(width)
{
}

void ASCropParameter::updateParameter(int x, int y, int height, int width)
{
    m_x = x;
    m_y = y;
    m_height = height;
    m_width = width;
}

const char* ASCropParameter::args() const
{
    return formatArgs("crop=%d:%d:%d:%d", m_width, m_height, m_x, m_y);
}
