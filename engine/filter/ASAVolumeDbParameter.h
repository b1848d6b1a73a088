#pragma once

#include "ASFilterParameter.h"

// Changes the volume by whole decibels.
class ASAVolumeDbParameter : public ASFilterParameter {
public:
    explicit ASAVolumeDbParameter(int decibels);
    void updateParameter(int decibels);
    const char* args() const override;

private:
    int m_decibels;
};
