#pragma once

#include <cstdint>

#include "ASFrame.h"

class ASAudioDescription;

// A block of decoded sound with its ASAudioDescription.
// Create with new, free with release().
class ASAudioFrame : public ASFrame {
public:
    // Takes over `frame`; copies `timeBase` when given; the description is
    // built from the frame and the time base.
    ASAudioFrame(AVFrame* frame, const AVRational* timeBase);
    // A new frame of `samplesPerChannel` samples in `sampleFormat`
    // (AVSampleFormat) at `sampleRate` with the default layout for
    // `channels`, buffers of default alignment, pts `pts`, no time base.
    // The samples are not initialised (see doSilence). When the buffers
    // cannot be allocated the object has no frame.
    ASAudioFrame(int sampleRate, int sampleFormat, int samplesPerChannel, int channels, int64_t pts);
    // Shares the sample buffers, copies the description.
    ASAudioFrame(const ASAudioFrame& other);
    ASAudioFrame& operator=(const ASAudioFrame& other);
    ~ASAudioFrame() override;

    // Fills every sample of every channel with silence.
    void doSilence();

    // samples / sampleRate x ASTimebase in single precision, truncated;
    // 0 without a frame or a sample rate.
    int64_t frameDuration() const override;
    // Borrowed; never null for a frame made by these constructors.
    const ASAudioDescription* getAudioDes() const;
};
