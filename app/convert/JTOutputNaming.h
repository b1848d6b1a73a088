#pragma once

#include <QString>

// How the program names what it writes.
class JTOutputNaming {
public:
    // "-ddMMyyyy-hhmmss-ap" of the current local time.
    static QString timeSuffix();
    // `name` with every character of "[/:*?<>]" removed; the time suffix
    // when nothing is left.
    static QString baseName(const QString& name);
    // folder/base.ext, or when any entry has that name "base 1.ext",
    // "base 2.ext" ...; the base shortened to fit a file name. Only a
    // prediction: ASOutputFile gives the finished file its name.
    static QString freePath(const QString& folder, const QString& base, const QString& extension);
};
