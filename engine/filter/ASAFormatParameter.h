#pragma once

#include <cstdint>

#include "ASFilterParameter.h"

// Converts audio to a sample format (AVSampleFormat), rate and channel
// layout (FFmpeg channel mask).
class ASAFormatParameter : public ASFilterParameter {
public:
    ASAFormatParameter(int sampleFormat, int sampleRate, int64_t channelLayout);
    const char* args() const override;

private:
    int m_sampleFormat;
    int m_sampleRate;
    int64_t m_channelLayout;
};
