#include "ASFilterPathEscape.h"

#include <QFile>

QByteArray ASFilterPathEscape::escape(const QString& path)
{
    const QByteArray raw = QFile::encodeName(path);
    QByteArray escaped;
    escaped.reserve(raw.size() * 2);
    for (char c : raw) {
        switch (c) {
        case '\'':
            // A backslash (literal inside the graph-level quotes), then the
            // quote closed, an escaped quote and the quote reopened: the
            // option parser sees "\'".
            escaped.append("\\'\\''");
            break;
        case '\\':
        case ':':
        case '=':
        case ' ':
        case '\t':
            escaped.append('\\');
            escaped.append(c);
            break;
        default:
            escaped.append(c);
        }
    }
    return escaped;
}
