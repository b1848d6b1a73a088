/*
 * Pure timestamp arithmetic for decoded frames. Each function takes what a frame carries plus
 * state the caller tracks (last stamp, seek target, stream start) and returns a presentation time
 * in stream time-base units. Nothing is kept between calls.
 */
#include "ASTimestampRepair.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/mathematics.h>
}

int64_t ASTimestampRepair::videoPts(int64_t pts, int64_t pktDts, AVRational frameRate, AVRational timeBase,
                                    int64_t startTime, int64_t lastPts, bool hasLast, bool* missing)
{
    *missing = false;
    if (pts == AV_NOPTS_VALUE && pktDts == AV_NOPTS_VALUE) {
        *missing = true;
        // A zero time base cannot be divided by, so the frame is only placed one unit after the
        // last.
        if (timeBase.num == 0 || timeBase.den == 0)
            return hasLast ? lastPts + 1 : lastPts;
        // One frame in time-base units is the frame rate's den/num seconds times the time base's
        // den/num; 25 fps in 1/90000 gives 1/25 * 90000 = 3600. Without a rate, 0.04 s (25 fps) is
        // used.
        const double step = (frameRate.num && frameRate.den)
                                ? static_cast<double>(frameRate.den) / frameRate.num * timeBase.den / timeBase.num
                                : timeBase.den * 0.04 / timeBase.num;
        // Rounded, not truncated: 1/25 s in 1/1200000 units is 47999.99...
        const int64_t ticks = std::max<int64_t>(1, std::llround(step));
        return hasLast ? lastPts + ticks : lastPts;
    }
    if (pts == AV_NOPTS_VALUE)
        return pktDts;
    return startTime != AV_NOPTS_VALUE ? pts - startTime : pts;
}

int64_t ASTimestampRepair::audioPts(int64_t pts, int samples, int sampleRate, AVRational timeBase, int64_t startTime,
                                    bool firstAfterSeek, int64_t seekTarget, int64_t lastPts)
{
    if (pts != AV_NOPTS_VALUE)
        return startTime != AV_NOPTS_VALUE ? pts - startTime : pts;
    if (timeBase.num == 0 || timeBase.den == 0)
        return lastPts;
    // Frame length in units: 1024 samples at 48000 Hz in a 1/48000 base gives 1024. It is
    // truncated, not rounded, into step.
    const double duration = sampleRate > 0
                                ? static_cast<double>(samples) / sampleRate * timeBase.den / timeBase.num
                                : 0.0;
    const int64_t step = static_cast<int64_t>(duration);
    if (firstAfterSeek && samples > 0) {
        // The seek target in stream units, rounded down to whole frames.
        const int64_t target = av_rescale_rnd(seekTarget, timeBase.den, static_cast<int64_t>(timeBase.num) * 1000000,
                                              AV_ROUND_ZERO);
        // seekTarget is scaled by den/(num*1000000), so 2093750 in a 1/48000 base gives 100500.
        // With 1024-sample frames and step 1024, that is 98 * 1024 = 100352.
        return target / samples * step;
    }
    return lastPts + step;
}

AVRational ASTimestampRepair::streamTimeBase(const AVRational* reported)
{
    // Only a positive numerator and denominator are taken; zero or negative ones fall back to
    // 1/1000000.
    if (reported && reported->num > 0 && reported->den > 0)
        return *reported;
    return AVRational{ 1, 1000000 };
}
