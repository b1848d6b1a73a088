/*
 * Eq step: updateParameter replaces all three values at once, and args() renders each with %f as a
 * named option.
 */
#include "ASEqParameter.h"

ASEqParameter::ASEqParameter(float brightness, float contrast, float saturation)
    : ASFilterParameter("eq", ASFilterParameterTypeEq), m_brightness(brightness), m_contrast(contrast),
      m_saturation(saturation)
{
}

void ASEqParameter::updateParameter(float brightness, float contrast, float saturation)
{
    m_brightness = brightness;
    m_contrast = contrast;
    m_saturation = saturation;
}

const char* ASEqParameter::args() const
{
    // The options are named, so listing contrast before brightness does not swap their meaning.
    return formatArgs("eq=contrast=%f:brightness=%f:saturation=%f", m_contrast, m_brightness, m_saturation);
}
