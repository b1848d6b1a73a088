#pragma once

#include <QList>

#include "JTMediaState.h"

// Which conversions run: up to a limit at once (2 on the converter page, 1
// when ripping a DVD), in list order. Plain rules; the list applies them.
class JTConvertScheduler {
public:
    enum Action { Lock, MarkWaiting, KeepRunning, Resume, Start, Leave };
    struct Entry {
        bool enabled;
        JTMediaState state;
    };

    static int limit(bool ripMode) { return ripMode ? 1 : 2; }

    // The pass Convert runs: one action per entry, in order.
    static QList<Action> pass(const QList<Entry>& entries, int limit);
    // After a conversion ended: the first enabled Ready or Waiting entry to
    // start, or -1.
    static int nextAfterCompletion(const QList<Entry>& entries);
};
