#include "ASAudioFadeFilterParameter.h"

ASAudioFadeFilterParameter::ASAudioFadeFilterParameter(ASFilterParameterType kind, int duration, int start)
    : ASFilterParameter("afade", kind), m_duration(duration), m_start(start)
{
}

void ASAudioFadeFilterParameter::updateParameter(ASFilterParameterType kind, int duration, int start)
{
    setType(kind);
    m_duration = duration;
    m_start = start;
}

const char* ASAudioFadeFilterParameter::args() const
{
    switch (type()) {
    case ASFilterParameterTypeAudioFadeIn:
        return formatArgs("afade=t=in:ss=%d:d=%d", m_start, m_duration);
    case ASFilterParameterTypeAudioFadeOut:
        return formatArgs("afade=t=out:st=%d:d=%d", m_start, m_duration);
    default:
        return currentArgs();
    }
}
