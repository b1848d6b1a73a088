#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/rational.h>
}

// The timestamp repair of decoded frames, in stream time-base units, as pure
// functions: what a frame's presentation time becomes given what it carries
// and what came before.
class ASTimestampRepair {
public:
    // A video frame with a timestamp keeps it (less the stream start when
    // known); one with only a decode timestamp takes that; one with neither
    // follows the last frame by one frame of `frameRate` (25 fps when
    // unknown), or is stamped at `lastPts` itself when no frame came since
    // opening or a seek (`hasLast` false). `*missing` tells whether the frame
    // had neither timestamp.
    static int64_t videoPts(int64_t pts, int64_t pktDts, AVRational frameRate, AVRational timeBase,
                            int64_t startTime, int64_t lastPts, bool hasLast, bool* missing);

    // An audio frame with a timestamp keeps it (less the stream start when
    // known). One without follows the last by its own length; the first one
    // after a seek is stamped at the seek target (ticks) rounded down to a
    // whole number of frames.
    static int64_t audioPts(int64_t pts, int samples, int sampleRate, AVRational timeBase, int64_t startTime,
                            bool firstAfterSeek, int64_t seekTarget, int64_t lastPts);

    // A stream's time base as the source reports it (may be null), or
    // microseconds when it has none.
    static AVRational streamTimeBase(const AVRational* reported);
};
