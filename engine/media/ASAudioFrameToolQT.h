#pragma once

#include "ASObject.h"

class ASAudioDescription;
class ASAudioFrame;
class ASResampleFilterGraph;

// Turns audio frames into raw sample bytes in one output format, resampling
// through a cached ASResampleFilterGraph that is rebuilt when the input or
// output changes. One thread at a time.
class ASAudioFrameToolQT : public ASObject {
public:
    // Output is a copy of `out`; null means interleaved signed 16-bit stereo
    // at 44100 Hz.
    explicit ASAudioFrameToolQT(const ASAudioDescription* out);
    ~ASAudioFrameToolQT() override;
    ASAudioFrameToolQT(const ASAudioFrameToolQT&) = delete;
    ASAudioFrameToolQT& operator=(const ASAudioFrameToolQT&) = delete;

    // Borrowed; lives as long as the tool.
    ASAudioDescription* GetOutAudioFormat() const { return m_outDes; }

    // The samples of `frame` in the format of `out` (the tool's output when
    // null): packed formats interleaved, planar ones plane after plane.
    // `option` is the resampler's gain in dB. Returns a buffer for
    // freePacketBytes and its size in *outSize, or null with size 0 when
    // nothing came out. The caller's frame is left intact.
    void* convertFrameToPacketBytes(const ASAudioFrame* frame, long* outSize, int option,
                                    const ASAudioDescription* out);
    void freePacketBytes(void* bytes);

private:
    ASResampleFilterGraph* m_graph = nullptr;
    ASAudioDescription* m_outDes = nullptr;
};
