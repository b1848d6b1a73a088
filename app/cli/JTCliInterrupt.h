#pragma once

#include <QString>

// Ctrl-C, SIGTERM (a job runner, `timeout`) and SIGHUP (a closed terminal)
// while conversions run. The first one stops them and their files are
// finished, playable and shorter; a second one gives them up at once and
// their files are deleted; a third ends the program outright.
//
// One scope at a time; the handlers are installed for the scope's lifetime.
// The flags are set by the signal handler and read by the main thread.
class JTCliInterrupt {
public:
    JTCliInterrupt();
    ~JTCliInterrupt();
    JTCliInterrupt(const JTCliInterrupt&) = delete;
    JTCliInterrupt& operator=(const JTCliInterrupt&) = delete;

    // A stop was asked for: finish the running files, start nothing more.
    static bool stopRequested();
    // A second signal came: give the running conversions up at once.
    static bool abandonRequested();
    // The first signal's name for messages: "Ctrl-C", "SIGTERM", ...
    static QString cause();
};
