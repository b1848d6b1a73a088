/*
 * Builds output file names. baseName cleans a name, numberedPath fits it to the extension and adds
 * a number, and outputPath tries numbers 0, 1, 2 ... until neither the disk nor the run's taken
 * set holds the path, then records it.
 */
#include "JTOutputNaming.h"

#include "ASOutputFile.h"
#include "ASPlatform.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

QString JTOutputNaming::timeSuffix()
{
    // The English locale keeps "am"/"pm" the same whatever the user's language.
    return QLocale(QLocale::English).toString(QDateTime::currentDateTime(), QStringLiteral("-ddMMyyyy-hhmmss-ap"));
}

QString JTOutputNaming::baseName(const QString& name)
{
    static const QRegularExpression forbidden(QStringLiteral("[/:*?<>\\x00-\\x1f]"));
    QString base = name;
    base.remove(forbidden);
    while (base.startsWith(QLatin1Char('.')))
        base.remove(0, 1);
    // For example, a name made only of dots or forbidden characters leaves nothing, so the current
    // time is used instead.
    return base.trimmed().isEmpty() ? timeSuffix() : base;
}

namespace {

// folder/base.ext for n 0, "base n.ext" after it.
QString numberedPath(const QString& folder, const QString& name, const QString& extension, int n)
{
    const QString fitted = ASOutputFile::fitBase(JTOutputNaming::baseName(name), extension);
    // A relative folder is made absolute against the working folder.
    return QDir(QFileInfo(folder).absoluteFilePath()).filePath(ASOutputFile::numberedName(fitted, extension, n));
}

} // namespace

QString JTOutputNaming::dvdTitleName(const QString& volume, int number)
{
    const QString title = QStringLiteral("title %1").arg(number);
    const QString trimmed = volume.trimmed();
    return trimmed.isEmpty() ? title : trimmed + QStringLiteral(" - ") + title;
}

QString JTOutputNaming::outputPath(const QString& folder, const QString& name, const QString& extension,
                                   QSet<QString>* taken)
{
    auto isTaken = [taken](const QString& path) {
        return ASPlatform::entryExists(path) || (taken && taken->contains(path));
    };
    QString path = firstPath(folder, name, extension);
    // Number 0 is the plain name; the numbers climb until a path is free.
    for (int n = 1; isTaken(path); ++n)
        path = numberedPath(folder, name, extension, n);
    // Recording the path lets two inputs with the same name in one run get different outputs.
    if (taken)
        taken->insert(path);
    return path;
}

QString JTOutputNaming::firstPath(const QString& folder, const QString& name, const QString& extension)
{
    return numberedPath(folder, name, extension, 0);
}
