/*
 * Writes luma-only unsharp arguments with a fixed 5x5 matrix and the amount printed by %f, so 1.5
 * gives "luma_amount=1.500000"; updateParameter changes only that amount.
 */
#include "ASUnsharpParameter.h"

ASUnsharpParameter::ASUnsharpParameter(float lumaAmount, float value1, float value2, float value3, float value4,
                                       float value5)
    : ASFilterParameter("unsharp", ASFilterParameterTypeUnsharp), m_lumaAmount(lumaAmount),
      m_values{value1, value2, value3, value4, value5}
{
}

void ASUnsharpParameter::updateParameter(float lumaAmount)
{
    m_lumaAmount = lumaAmount;
}

const char* ASUnsharpParameter::args() const
{
    return formatArgs("unsharp=luma_msize_x=5:luma_msize_y=5:luma_amount=%f", m_lumaAmount);
}
