/*
 * Counts stop signals in atomics that the handler writes and the main thread polls. The first
 * signal asks for a stop and the second for abandoning, and after the second the default handlers
 * return.
 */
#include "JTCliInterrupt.h"

#include <atomic>
#include <csignal>

namespace {

std::atomic<int> g_count{0};
std::atomic<int> g_first{0};

const int kStopSignals[] = { SIGINT, SIGTERM, SIGHUP };

extern "C" void onStopSignal(int signal)
{
    int expected = 0;
    // Only the first signal is kept, so cause() names what started the stop.
    g_first.compare_exchange_strong(expected, signal);
    if (g_count.fetch_add(1) + 1 >= 2) {
        // A third signal is not caught any more: the user means it.
        for (int stop : kStopSignals)
            std::signal(stop, SIG_DFL);
    }
}

} // namespace

JTCliInterrupt::JTCliInterrupt()
{
    // A new scope starts from no signal.
    g_count = 0;
    g_first = 0;
    for (int stop : kStopSignals)
        std::signal(stop, onStopSignal);
}

JTCliInterrupt::~JTCliInterrupt()
{
    for (int stop : kStopSignals)
        std::signal(stop, SIG_DFL);
}

bool JTCliInterrupt::stopRequested() { return g_count.load() >= 1; }

bool JTCliInterrupt::abandonRequested() { return g_count.load() >= 2; }

QString JTCliInterrupt::cause()
{
    switch (g_first.load()) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGHUP:
        return QStringLiteral("SIGHUP (the terminal was closed)");
    // This is also the answer when no signal came.
    default:
        return QStringLiteral("Ctrl-C");
    }
}
