#include "JTCliSettings.h"

#include <QDir>
#include <QSettings>

namespace {

QString folderSetting(const char* key, const char* defaultLeaf)
{
    QString folder = QSettings().value(QLatin1String(key)).toString();
    if (folder.isEmpty())
        folder = QDir::homePath() + QLatin1String("/Videos/Orvane Video Converter/") + QLatin1String(defaultLeaf);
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
