/*
 * Writes the vignette angle with %f, so 0.6 gives "vignette=0.600000"; updateParameter changes it
 * for the next args() call.
 */
#include "ASVignetteParameter.h"

ASVignetteParameter::ASVignetteParameter(float angle)
    : ASFilterParameter("vignette", ASFilterParameterTypeVignette), m_angle(angle)
{
}

void ASVignetteParameter::updateParameter(float angle)
{
    m_angle = angle;
}

const char* ASVignetteParameter::args() const
{
    return formatArgs("vignette=%f", m_angle);
}
