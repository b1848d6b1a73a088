#pragma once

#include <QLoggingCategory>

// The library's log lines; private to the library.
Q_DECLARE_LOGGING_CATEGORY(lcLintrow)
