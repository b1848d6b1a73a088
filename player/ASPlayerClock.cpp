/*
 * Keeps playback time as an anchor: a tick value plus the steady-clock instant it was set. While
 * running, the position is the anchor plus the microseconds elapsed since then; pausing folds the
 * elapsed time into the anchor. A mutex guards every access. ticksOf converts a frame's timestamp
 * to the same microsecond ticks.
 */
#include "ASPlayerClock.h"

#include "ASFrame.h"
#include "ASFrameDescription.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
}

void ASPlayerClock::setPosition(long long ticks)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_anchorTicks = ticks;
    m_anchorTime = Clock::now();
}

void ASPlayerClock::setRunning(bool running)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Repeating the current state leaves the anchor alone, so a running clock does not drift or
    // jump.
    if (running == m_running)
        return;
    const Clock::time_point now = Clock::now();
    // Folds the elapsed time into the anchor, so a pause freezes the position and a resume
    // continues from it.
    m_anchorTicks = positionLocked(now);
    m_anchorTime = now;
    m_running = running;
}

bool ASPlayerClock::isRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

long long ASPlayerClock::position() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return positionLocked(Clock::now());
}

long long ASPlayerClock::positionLocked(Clock::time_point now) const
{
    if (!m_running)
        return m_anchorTicks;
    // For example, an anchor of 5,000,000 with 250 ms elapsed gives 5,250,000.
    return m_anchorTicks + std::chrono::duration_cast<std::chrono::microseconds>(now - m_anchorTime).count();
}

long long ASPlayerClock::ticksOf(const ASFrame* frame)
{
    if (!frame || !frame->frame())
        return 0;
    const AVFrame* av = frame->frame();
    int64_t pts = av->pts != AV_NOPTS_VALUE ? av->pts : av->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE)
        return 0;
    // The description's time base is preferred; the frame's own is used only when the description
    // has none.
    AVRational base{0, 0};
    if (frame->description() && frame->description()->timeBaseDen() != 0)
        base = AVRational{frame->description()->timeBaseNum(), frame->description()->timeBaseDen()};
    else if (frame->timeBase())
        base = *frame->timeBase();
    if (base.den == 0 || base.num == 0)
        return 0;
    // Rescaled with rounding to 1/1000000: pts 900 in 1/90000 gives 10,000 ticks.
    return av_rescale_q(pts, base, AVRational{1, 1000000});
}
