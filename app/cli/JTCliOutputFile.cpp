/*
 * Checks an output name the user gave against the preset's extension and fills in path and
 * problem. Its checks run in order: extension, then existence, then the folder. The folder is only
 * created for a name that passed the first two checks.
 */
#include "JTCliOutputFile.h"

#include <QDir>
#include <QFileInfo>

JTCliOutputFile::Check JTCliOutputFile::check(const QString& file, const QString& extension, QString* path,
                                              QString* problem)
{
    const QFileInfo info(file);
    const QString suffix = info.suffix();
    *path = suffix.isEmpty() ? file + QLatin1Char('.') + extension : file;
    const QString shown = QDir::toNativeSeparators(*path);
    if (!suffix.isEmpty() && suffix.compare(extension, Qt::CaseInsensitive) != 0) {
        *problem = QStringLiteral("the preset writes .%1 files; name the output %2.%1 (or leave the extension off)")
                       .arg(extension, QDir::toNativeSeparators(file.left(file.size() - suffix.size() - 1)));
        return WrongExtension;
    }
    if (QFileInfo::exists(*path)) {
        *problem = QStringLiteral("%1 already exists; an existing file is never replaced, choose another name")
                       .arg(shown);
        return Exists;
    }
    const QString folder = QFileInfo(*path).absolutePath();
    if (!QDir().mkpath(folder)) {
        *problem = QStringLiteral("cannot create the output folder %1").arg(QDir::toNativeSeparators(folder));
        return NoFolder;
    }
    return Usable;
}
