#pragma once

#include "ASFilterParameter.h"

// An audio fade in (kind ASFilterParameterTypeAudioFadeIn) or out
// (ASFilterParameterTypeAudioFadeOut) of `duration` seconds beginning at
// second `start`. The kind is also the step's type. For any other kind
// args() keeps returning what it returned before (empty at first).
class ASAudioFadeFilterParameter : public ASFilterParameter {
public:
    ASAudioFadeFilterParameter(ASFilterParameterType kind, int duration, int start);
    void updateParameter(ASFilterParameterType kind, int duration, int start);
    const char* args() const override;

private:
    int m_duration;
    int m_start;
};
