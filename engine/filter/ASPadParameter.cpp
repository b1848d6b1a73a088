/*
 * Pad step with values fixed at construction; args() renders width, height, x, y and a black fill.
 */
#include "ASPadParameter.h"

ASPadParameter::ASPadParameter(int width, int height, int x, int y)
    : ASFilterParameter("pad", ASFilterParameterTypePad), m_width(width), m_height(height), m_x(x), m_y(y)
{
}

const char* ASPadParameter::args() const
{
    return formatArgs("pad=%d:%d:%d:%d:black", m_width, m_height, m_x, m_y);
}
