#include "JTOutputNaming.h"

#include "ASOutputFile.h"
#include "ASPlatform.h"

#include <QDateTime>
#include <QDir>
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
    // The same names the output file itself falls back to, so the name shown
    // before converting is the one it gets unless another file takes it first.
    const QString fitted = ASOutputFile::fitBase(base, extension);
    const QDir dir(folder);
    QString path = dir.filePath(ASOutputFile::numberedName(fitted, extension, 0));
    for (int n = 1; ASPlatform::entryExists(path); ++n)
        path = dir.filePath(ASOutputFile::numberedName(fitted, extension, n));
    return path;
}
