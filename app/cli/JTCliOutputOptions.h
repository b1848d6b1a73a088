#pragma once

#include <QStringList>

#include "JTCliProgress.h"

// The options every command of quenra-cli takes for how it writes:
// --json (one JSON object per line, for scripts) and --quiet (nothing but
// errors). Each command takes them out of its arguments before reading its
// own.
struct JTCliOutputOptions {
    bool json = false;
    bool quiet = false;

    // Removes --json and --quiet from `args` and reports them.
    static JTCliOutputOptions take(QStringList* args);
    // How progress is shown: JSON, nothing, or bars as the stream allows.
    JTCliProgress::Mode progressMode() const;
    // The lines of usage text that describe both options.
    static QString usageLines();
};
