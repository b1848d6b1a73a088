#include "JTOutputNaming.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

QString JTOutputNaming::timeSuffix()
{
    // "ap" must read "am"/"pm" whatever the user's language.
    return QLocale(QLocale::English).toString(QDateTime::currentDateTime(), QStringLiteral("-ddMMyyyy-hhmmss-ap"));
}

QString JTOutputNaming::baseName(const QString& name)
{
    static const QRegularExpression forbidden(QStringLiteral("[/:*?<>]"));
    QString base = name;
    base.remove(forbidden);
    return base.isEmpty() ? timeSuffix() : base;
}

QString JTOutputNaming::freePath(const QString& folder, const QString& base, const QString& extension)
{
    const QDir dir(folder);
    QString path = dir.filePath(base + QLatin1Char('.') + extension);
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1 %2.%3").arg(base).arg(n).arg(extension));
    return path;
}
