/*
 * Pulls the shared output switches out of a command's arguments and maps them to a progress mode,
 * with --json taking precedence over --quiet.
 */
#include "JTCliOutputOptions.h"

JTCliOutputOptions JTCliOutputOptions::take(QStringList* args)
{
    JTCliOutputOptions options;
    // removeAll drops every copy, so a repeated --json still just sets true.
    options.json = args->removeAll(QStringLiteral("--json")) > 0;
    options.quiet = args->removeAll(QStringLiteral("--quiet")) > 0 || args->removeAll(QStringLiteral("-q")) > 0;
    return options;
}

JTCliProgress::Mode JTCliOutputOptions::progressMode() const
{
    if (json)
        return JTCliProgress::Mode::Json;
    if (quiet)
        return JTCliProgress::Mode::Quiet;
    return JTCliProgress::Mode::Auto;
}

QString JTCliOutputOptions::usageLines()
{
    return QStringLiteral(
        "  --json              write one JSON object per line instead of text, for scripts\n"
        "  --quiet, -q         write nothing but errors\n");
}
