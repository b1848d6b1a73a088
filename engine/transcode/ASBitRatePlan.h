#pragma once

#include <cstdint>

#include "ASEncoderPolicy.h"
#include "ASTranscodingSource.h"

class ASFormatDescription;

// The bit rates a conversion asks of its encoders: the preset's choice
// (ASEncoderPolicy) held to what the source itself spends on the stream.
// The destination sets them; the advanced settings show them before the
// conversion runs. Sources are borrowed and may be null (nothing known).
class ASBitRatePlan {
public:
    // What the current stream of `type` spends, as the input stores it;
    // all 0 when the source does not tell (a merge, a generated source).
    static ASEncoderPolicy::SourceStream sourceStream(const ASTranscodingSource* source, ASMediaType type);
    // Bits per second the preset's current video description gives for
    // `source`, as the destination will set them (an encoder that takes only
    // some frame rates aside); 0 without video in the preset or source.
    static int64_t video(const ASFormatDescription& preset, const ASTranscodingSource* source);
    // The same for the audio; 0 also where the encoder chooses itself.
    static int64_t audio(const ASFormatDescription& preset, const ASTranscodingSource* source);
};
