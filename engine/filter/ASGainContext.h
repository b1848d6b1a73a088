#pragma once

#include "ASObject.h"

class ASAudioDescription;
class ASAudioFrame;
class ASResampleFilterGraph;

// Changes the volume of one audio stream by whole decibels without changing
// its format (the demuxer source's per-stream gain). Create with new, free
// with release(). One thread at a time.
class ASGainContext : public ASObject {
public:
    ASGainContext(const ASAudioDescription* description, int gainDb);
    ~ASGainContext() override;
    ASGainContext(const ASGainContext&) = delete;
    ASGainContext& operator=(const ASGainContext&) = delete;

    // Whether the context was built for frames of `description` and this gain.
    bool checkGain(const ASAudioDescription* description, int gainDb) const;

    // When the context matches the frame, the gain is not 0 and the frame is
    // accepted: stores a new gained frame in *gained (caller releases) and
    // returns true. Otherwise false and the caller keeps `frame`, whose
    // samples are never touched. A frame that goes in without one coming out
    // is reported on standard error.
    bool applyGain(const ASAudioFrame* frame, ASAudioFrame** gained);

private:
    ASResampleFilterGraph* m_graph = nullptr;
    int m_gainDb = 0;
};
