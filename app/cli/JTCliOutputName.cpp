#include "JTCliOutputName.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QString JTCliOutputPath(const QString& folder, QString base, const QString& extension, QSet<QString>* taken)
{
    base.remove(QRegularExpression(QStringLiteral("[/:*?<>]")));
    if (base.isEmpty())
        base = QDateTime::currentDateTime().toString(QStringLiteral("-ddMMyyyy-hhmmss-ap"));
    const QDir dir(folder);
    QString path = dir.filePath(base + QLatin1Char('.') + extension);
    for (int n = 1; QFileInfo::exists(path) || taken->contains(path); ++n)
        path = dir.filePath(QStringLiteral("%1 %2.%3").arg(base).arg(n).arg(extension));
    taken->insert(path);
    return path;
}
