/*
 * Keeps the program's settings in one QSettings store and derives folders from it. installSettings
 * must run before settings() is first used: it sets the application's names, sends the store to a
 * scratch folder when its file is not a regular file, and merges older stores once. Getters fall
 * back to defaults, and the folders default to ones under the home Videos folder; setters write
 * and sync at once. Data folders come from the first writable standard location.
 */
#include "JTUtility.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include <cstdio>

namespace {

// Where earlier versions kept settings of their own: quenra-cli, and the
// editor's language choice.
struct OldStore {
    const char* organization;
    const char* application;
};
// The stores are merged in this order, so the first one that holds a key gives its value.
const OldStore kOldStores[] = {
    { "Orvane", "Quenra" },
    { "Orvane companyEdit", "Orvane qtsetingEdit" },
};
// Set in the current store once the merge has run, so that it happens only once.
const char* const kMergedKey = "settings-merged";

// Where QSettings keeps a store, found without opening it: constructing a
// QSettings already reads its file. Empty where the store is no file (the
// registry on Windows).
QString storeFile(const char* organization, const char* application)
{
#ifdef _WIN32
    Q_UNUSED(organization);
    Q_UNUSED(application);
    return QString();
#else
    // The path is the generic config folder, then the organization, then the application with
    // ".conf".
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
        + QLatin1String(organization) + QLatin1Char('/') + QLatin1String(application) + QStringLiteral(".conf");
#endif
}

// A FIFO, a device or a folder where the file should be: reading it would
// block or fail.
bool isUnreadable(const QString& file)
{
    const QFileInfo info(file);
    // An empty path (Windows) or a missing file counts as readable; only an existing non-file is
    // refused.
    return !file.isEmpty() && info.exists() && !info.isFile();
}

} // namespace

void JTUtility::installSettings()
{
    QCoreApplication::setOrganizationName(QLatin1String(kOrganization));
    QCoreApplication::setApplicationName(QLatin1String(kApplication));
    const QString file = storeFile(kOrganization, kApplication);
    if (isUnreadable(file)) {
        // The process id keeps the scratch folders of separate runs apart.
        const QString scratch = QDir::tempPath() + QStringLiteral("/quenra-settings-%1").arg(QCoreApplication::applicationPid());
        QDir().mkpath(scratch);
        // setPath affects only stores created afterwards, which is why settings() must not have
        // run yet; the early return also skips the merge.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch);
        std::fprintf(stderr, "%s is not a regular file; settings of this run are kept in %s\n",
                     QFile::encodeName(QDir::toNativeSeparators(file)).constData(),
                     QFile::encodeName(QDir::toNativeSeparators(scratch)).constData());
        return;
    }
    QSettings& store = settings();
    if (store.value(QLatin1String(kMergedKey)).toBool())
        return;
    for (const OldStore& old : kOldStores) {
        // A store whose file is not a regular file is skipped, because constructing its QSettings
        // would already read it.
        if (isUnreadable(storeFile(old.organization, old.application)))
            continue;
        QSettings previous(QLatin1String(old.organization), QLatin1String(old.application));
        for (const QString& key : previous.allKeys()) {
            // Values already in the current store are kept over old ones.
            if (!store.contains(key))
                store.setValue(key, previous.value(key));
        }
    }
    store.setValue(QLatin1String(kMergedKey), true);
    store.sync();
}

QSettings& JTUtility::settings()
{
    // Constructed on first use, so a scratch path set earlier by installSettings applies to it.
    static QSettings instance{ QString::fromLatin1(kOrganization), QString::fromLatin1(kApplication) };
    return instance;
}

QString JTUtility::storedText(const char* key, const QString& fallback)
{
    const QString value = settings().value(QLatin1String(key)).toString();
    // An empty stored value gives the fallback, so a cleared folder reverts to its default.
    return value.isEmpty() ? fallback : value;
}

void JTUtility::store(const char* key, const QVariant& value)
{
    settings().setValue(QLatin1String(key), value);
    settings().sync();
}

QList<int> JTUtility::storedPath(const char* key)
{
    QList<int> path;
    for (const QVariant& v : settings().value(QLatin1String(key)).toList())
        path << v.toInt();
    // With nothing stored, the path is {0}, the first top-level category.
    if (path.isEmpty())
        path << 0;
    return path;
}

void JTUtility::storePath(const char* key, const QList<int>& path)
{
    QVariantList list;
    for (int i : path)
        list << i;
    store(key, list);
}

QString JTUtility::defaultFolder(const char* leaf)
{
    return QDir::homePath() + QStringLiteral("/Videos/") + QLatin1String(kProductName) + QLatin1Char('/')
        + QLatin1String(leaf);
}

QString JTUtility::convertedPath()
{
    // This folder is created on every read; the download and screenshot folders are not.
    const QString path = storedText("videoconvert-savepath", defaultFolder("Converted"));
    QDir().mkpath(path);
    return path;
}

void JTUtility::setConvertedPath(const QString& path) { store("videoconvert-savepath", path); }

QString JTUtility::downloadPath() { return storedText("videodownload-savepath", defaultFolder("Download")); }

void JTUtility::setDownloadPath(const QString& path) { store("videodownload-savepath", path); }

QString JTUtility::screenshotPath()
{
    return storedText("videoconvert-snapshotpath", defaultFolder("Screenshot"));
}

void JTUtility::setScreenshotPath(const QString& path) { store("videoconvert-snapshotpath", path); }

QList<int> JTUtility::categoryIndexPath() { return storedPath("videoconvert-categoryindexpath"); }

void JTUtility::setCategoryIndexPath(const QList<int>& path) { storePath("videoconvert-categoryindexpath", path); }

int JTUtility::formatIndex() { return settings().value(QStringLiteral("videoconvert-formatindex"), 0).toInt(); }

void JTUtility::setFormatIndex(int index) { store("videoconvert-formatindex", index); }

QList<int> JTUtility::ripCategoryIndexPath() { return storedPath("videoconvert-rip-categoryindexpath"); }

void JTUtility::setRipCategoryIndexPath(const QList<int>& path)
{
    storePath("videoconvert-rip-categoryindexpath", path);
}

int JTUtility::ripFormatIndex()
{
    return settings().value(QStringLiteral("videoconvert-rip-formatindex"), 0).toInt();
}

void JTUtility::setRipFormatIndex(int index) { store("videoconvert-rip-formatindex", index); }

QString JTUtility::audioPresetKey() { return storedText("videoconvert-audio-preset", QString()); }

void JTUtility::setAudioPresetKey(const QString& key) { store("videoconvert-audio-preset", key); }

QString JTUtility::appDataPath()
{
    QString base;
    // The first non-empty location among the three is used as the base.
    for (auto location : {QStandardPaths::AppDataLocation, QStandardPaths::DocumentsLocation,
                          QStandardPaths::CacheLocation}) {
        base = QStandardPaths::writableLocation(location);
        if (!base.isEmpty())
            break;
    }
    // A base that already names the product is used as it is, so the product name is not added
    // twice.
    if (base.contains(QLatin1String(kProductName)))
        return base;
    const QString path = base + QLatin1Char('/') + QLatin1String(kProductName);
    QDir().mkpath(path);
    return path;
}

QString JTUtility::subfolder(const char* name)
{
    // Log and cache folders are created under the data folder on each call.
    const QString path = appDataPath() + QLatin1Char('/') + QLatin1String(name);
    QDir().mkpath(path);
    return path;
}

QString JTUtility::logPath() { return subfolder("log"); }

QString JTUtility::cachePath() { return subfolder("cache"); }
