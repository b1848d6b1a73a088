/*
 * Finds an unused output path for one job. It strips forbidden characters from the base and fits
 * it to the extension. It then numbers the name from 0 upward until neither the disk nor the run's
 * earlier names hold it.
 */
#include "JTCliOutputName.h"

#include "ASOutputFile.h"
#include "ASPlatform.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QString JTCliOutputPath(const QString& folder, QString base, const QString& extension, QSet<QString>* taken)
{
    base.remove(QRegularExpression(QStringLiteral("[/:*?<>]")));
    if (base.isEmpty())
        base = QDateTime::currentDateTime().toString(QStringLiteral("-ddMMyyyy-hhmmss-ap"));
    base = ASOutputFile::fitBase(base, extension);
    // The absolute path also keeps FFmpeg from reading a name as a protocol.
    const QDir dir(QFileInfo(folder).absoluteFilePath());
    QString path = dir.filePath(ASOutputFile::numberedName(base, extension, 0));
    // Checking taken as well as the disk means two jobs of one run never get the same path,
    // whether or not the first has written its file yet.
    for (int n = 1; ASPlatform::entryExists(path) || taken->contains(path); ++n)
        path = dir.filePath(ASOutputFile::numberedName(base, extension, n));
    taken->insert(path);
    return path;
}
