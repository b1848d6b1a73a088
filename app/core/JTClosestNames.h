#pragma once

#include <QString>
#include <QStringList>

// The names a mistyped `wanted` most likely meant, best first, at most
// `limit`: names differing by a few letters (case ignored), then names that
// contain `wanted` or the other way round. Empty when none is close.
QStringList JTClosestNames(const QString& wanted, const QStringList& names, int limit = 3);
