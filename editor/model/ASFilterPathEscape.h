#pragma once

#include <QByteArray>
#include <QString>

// Puts a file path into a filter string between single quotes
// ("movie='%s'", "subtitles='%s'") so that the filter receives exactly that
// path: the graph parser reads the quoted text literally, then the filter's
// option parser treats '\', '\'', ':' and '=' as special. Every such
// character is escaped for the option parser, and every quote is also closed,
// escaped and reopened for the graph parser, so commas, semicolons,
// brackets, quotes and colons in a path survive both.
class ASFilterPathEscape {
public:
    // The 8-bit path, escaped for use inside the filter string's quotes.
    static QByteArray escape(const QString& path);
};
