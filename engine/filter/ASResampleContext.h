#pragma once

#include <memory>

#include "ASObject.h"

class ASAudioDescription;
class ASAudioFrame;
struct SwrContext;

// Converts audio frames directly with libswresample from one description to
// another. Create with new, free with release(). One thread at a time.
class ASResampleContext : public ASObject {
public:
    // Copies the non-null descriptions and sets up the resampler; on failure
    // it says so on standard error and the context stays unavailable.
    ASResampleContext(const ASAudioDescription* input, const ASAudioDescription* output);
    ~ASResampleContext() override;
    ASResampleContext(const ASResampleContext&) = delete;
    ASResampleContext& operator=(const ASResampleContext&) = delete;

    // The resampler exists and both arguments equal the stored descriptions.
    bool Available(const ASAudioDescription* input, const ASAudioDescription* output) const;

    // Converts `frame`, which must match the input description. With `out`
    // the result is a new frame (caller releases) with the input frame's pts
    // and time base; without it the result is dropped with a warning.
    // False on mismatch or conversion failure.
    bool ConvertAudioFrame(const ASAudioFrame* frame, ASAudioFrame** out);

private:
    struct SwrDeleter {
        void operator()(SwrContext* context) const;
    };

    std::unique_ptr<SwrContext, SwrDeleter> m_swrContext;
    ASAudioDescription* m_inputDes = nullptr;
    ASAudioDescription* m_outputDes = nullptr;
};
