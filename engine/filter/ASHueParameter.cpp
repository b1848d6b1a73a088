/*
 * Hue step: updateParameter changes only the saturation, and args() renders it with %f as the
 * filter's s option.
 */
#include "ASHueParameter.h"

ASHueParameter::ASHueParameter(float saturation, float value1, float value2, float value3)
    : ASFilterParameter("hue", ASFilterParameterTypeHue), m_saturation(saturation), m_value1(value1),
      m_value2(value2), m_value3(value3)
{
}

void ASHueParameter::updateParameter(float saturation)
{
    m_saturation = saturation;
}

const char* ASHueParameter::args() const
{
    return formatArgs("hue=s=%f", m_saturation);
}
