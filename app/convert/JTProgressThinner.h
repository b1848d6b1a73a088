#pragma once

#include <chrono>
#include <cstdint>

// Which of a task's progress reports are worth sending to the GUI thread.
// The engine reports every 0.1 %; a ring of 360 degrees and a percentage
// show no finer steps, and every report that crosses threads costs the GUI
// thread an event and a repaint while the conversions compete for the same
// cores. A report goes through when it is the first or the last (1.0), when
// it has moved at least `step` from the last one sent, or when it has moved
// at all and `interval` has passed since then (a slow job still moves).
//
// Used on the task's worker thread only; reset() before the task starts.
class JTProgressThinner {
public:
    using Clock = std::chrono::steady_clock;

    explicit JTProgressThinner(double step = 0.005, std::chrono::milliseconds interval = std::chrono::milliseconds(100));

    void reset();
    // Whether `fraction` (0.0 to 1.0) is worth sending now; when it is, it
    // becomes the last one sent.
    bool shouldSend(double fraction) { return shouldSend(fraction, Clock::now()); }
    bool shouldSend(double fraction, Clock::time_point now);

private:
    double m_step;
    Clock::duration m_interval;
    bool m_sentAny = false;
    double m_lastSent = 0;
    Clock::time_point m_lastTime;
};
