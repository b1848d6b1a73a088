/*
 * Passes a progress fraction on by its distance or the time since the last one sent, and remembers
 * each one it passes.
 */
#include "JTProgressThinner.h"

#include <cmath>

JTProgressThinner::JTProgressThinner(double step, std::chrono::milliseconds interval)
    : m_step(step)
    , m_interval(interval)
{
}

void JTProgressThinner::reset()
{
    m_sentAny = false;
    m_lastSent = 0;
}

bool JTProgressThinner::shouldSend(double fraction, Clock::time_point now)
{
    const double moved = std::fabs(fraction - m_lastSent);
    // moved > 0 stops an unchanged fraction from being sent again on time alone; with step 0.005
    // and 0.300 last sent, 0.303 passes only once 100 ms have gone by.
    const bool send = !m_sentAny || fraction >= 1.0 || moved >= m_step
        || (moved > 0 && now - m_lastTime >= m_interval);
    if (send) {
        m_sentAny = true;
        m_lastSent = fraction;
        m_lastTime = now;
    }
    return send;
}
