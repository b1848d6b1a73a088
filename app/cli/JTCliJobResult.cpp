/*
 * Builds a job's result as one JSON line through JTCliJsonLine, with the keys in a fixed order; an
 * empty output or reason is written as null.
 */
#include "JTCliJobResult.h"

#include "JTCliJsonLine.h"

#include <QDir>

#include <cmath>

QString JTCliJobResultLine(const QString& input, const QString& output, const QString& status, const QString& reason,
                           double seconds)
{
    JTCliJsonLine line;
    line.add(QStringLiteral("input"), input);
    line.addOrNull(QStringLiteral("output"), QDir::toNativeSeparators(output));
    line.add(QStringLiteral("status"), status);
    line.addOrNull(QStringLiteral("reason"), reason);
    // Rounds to one decimal: 4.26 s gives 42.6, which rounds to 43, written as 4.3.
    line.add(QStringLiteral("seconds"), std::round(seconds * 10.0) / 10.0);
    return line.text();
}
