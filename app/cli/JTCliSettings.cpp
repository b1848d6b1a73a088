/*
 * Reads the command line's defaults from the default QSettings. Both folder getters share
 * folderSetting, which falls back to a folder under the home folder and creates the result.
 * presetAddress joins the stored category path and format index into a slash-separated address.
 */
#include "JTCliSettings.h"

#include <QDir>
#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace {

QString folderSetting(const char* key, const char* defaultLeaf)
{
    QString folder = QSettings().value(QLatin1String(key)).toString();
    if (folder.isEmpty())
        folder = QDir::homePath() + QLatin1String("/Videos/Orvane Video Converter/") + QLatin1String(defaultLeaf);
    // Runs on every call, for a stored folder as well as a default one.
    QDir().mkpath(folder);
    return folder;
}

} // namespace

QString JTCliSettings::convertedPath()
{
    return folderSetting("videoconvert-savepath", "Converted");
}

QString JTCliSettings::downloadPath()
{
    return folderSetting("videodownload-savepath", "Download");
}

QString JTCliSettings::presetAddress(bool ripPage)
{
    const QString prefix = ripPage ? QStringLiteral("videoconvert-rip-") : QStringLiteral("videoconvert-");
    QSettings settings;
    QStringList path;
    // A stored list [2, 1] with format index 3 gives "2/1/3"; with nothing stored the result is
    // "0/0".
    for (const QVariant& step : settings.value(prefix + QStringLiteral("categoryindexpath")).toList())
        path << QString::number(step.toInt());
    if (path.isEmpty())
        path << QStringLiteral("0");
    return path.join(QLatin1Char('/')) + QLatin1Char('/')
        + QString::number(settings.value(prefix + QStringLiteral("formatindex"), 0).toInt());
}
