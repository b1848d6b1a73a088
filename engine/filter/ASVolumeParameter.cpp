/*
 * Writes the volume ratio with the numerator first even though both setters take the denominator
 * first: (100, 150) gives "volume=150/100", one and a half times the volume.
 */
#include "ASVolumeParameter.h"

ASVolumeParameter::ASVolumeParameter(int denominator, int numerator)
    : ASFilterParameter("volume", ASFilterParameterTypeVolume), m_denominator(denominator), m_numerator(numerator)
{
}

void ASVolumeParameter::updateParameter(int denominator, int numerator)
{
    m_denominator = denominator;
    m_numerator = numerator;
}

const char* ASVolumeParameter::args() const
{
    return formatArgs("volume=%d/%d", m_numerator, m_denominator);
}
