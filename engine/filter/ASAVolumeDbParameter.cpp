#include "ASAVolumeDbParameter.h"

ASAVolumeDbParameter::ASAVolumeDbParameter(int decibels)
    : ASFilterParameter("db_volume", ASFilterParameterTypeVolumeDb), m_decibels(decibels)
{
}

void ASAVolumeDbParameter::updateParameter(int decibels)
{
    m_decibels = decibels;
}

const char* ASAVolumeDbParameter::args() const
{
    return formatArgs("volume=%ddB", m_decibels);
}
