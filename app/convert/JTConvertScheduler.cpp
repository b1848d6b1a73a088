/*
 * Decides, from each entry's enabled flag and state, what the list does with it. A single in-order
 * pass counts running entries against the limit.
 */
#include "JTConvertScheduler.h"

// Example with limit 2 and entries Converting, Ready, Ready, Paused: KeepRunning (running 1),
// Start (2), MarkWaiting, Resume. Only Ready entries are checked against the limit, so a Paused
// one resumes anyway. Waiting and Failed entries get Leave.
QList<JTConvertScheduler::Action> JTConvertScheduler::pass(const QList<Entry>& entries, int limit)
{
    QList<Action> actions;
    int running = 0;
    for (const Entry& e : entries) {
        if (!e.enabled || e.state == JTMediaStateCompleted) {
            actions << Lock;
        } else if (running >= limit && e.state == JTMediaStateReady) {
            actions << MarkWaiting;
        } else if (e.state == JTMediaStateConverting) {
            actions << KeepRunning;
            ++running;
        } else if (e.state == JTMediaStatePaused) {
            actions << Resume;
            ++running;
        } else if (e.state == JTMediaStateReady) {
            actions << Start;
            ++running;
        } else {
            actions << Leave;
        }
    }
    return actions;
}

// Picks by list order only, ignoring how many run. Disabled entries and every other state are
// skipped.
int JTConvertScheduler::nextAfterCompletion(const QList<Entry>& entries)
{
    for (int i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (e.enabled && (e.state == JTMediaStateReady || e.state == JTMediaStateWaiting))
            return i;
    }
    return -1;
}
