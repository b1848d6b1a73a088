/*
 * Writes the vibrance intensity with %f, so 0.5 gives "vibrance=intensity=0.500000"; the three
 * other values only sit in fields.
 */
#include "ASVibranceParameter.h"

ASVibranceParameter::ASVibranceParameter(float intensity, float value1, float value2, float value3)
    : ASFilterParameter("vibrance", ASFilterParameterTypeVibrance), m_intensity(intensity), m_value1(value1),
      m_value2(value2), m_value3(value3)
{
}

const char* ASVibranceParameter::args() const
{
    return formatArgs("vibrance=intensity=%f", m_intensity);
}
