#pragma once

#include <QList>
#include <QString>

class QSettings;

// Settings and folders of the product: one store for the program, the
// command line and the editor. All helpers are static and run on the main
// thread. Every setter writes its key and syncs at once.
class JTUtility {
public:
    static constexpr const char* kProductName = "Orvane Video Converter";
    static constexpr const char* kProductVersion = "2.10.0";
    // The identity of the one settings store.
    static constexpr const char* kOrganization = "org.quenra";
    static constexpr const char* kApplication = "videoconverter";

    // Call once after the application object exists, before any setting is
    // read: gives the process the store's identity, so that every QSettings()
    // of it (the editor's language too) reaches the one store; moves over,
    // once, what earlier versions kept in the command line's and the editor's
    // own stores; and keeps the process from reading a settings file that is
    // not a regular file (a FIFO would block it for good): such a run keeps
    // its settings in a scratch folder and says so on standard error.
    static void installSettings();

    // The one settings object; borrowed, lives for the whole run.
    static QSettings& settings();

    // The stored folder or its default under ~/Videos/Orvane Video Converter.
    // The converted-files folder is created when missing.
    static QString convertedPath();
    static void setConvertedPath(const QString& path);
    static QString downloadPath();
    static void setDownloadPath(const QString& path);
    static QString screenshotPath();
    static void setScreenshotPath(const QString& path);

    // The global preset of the converter page and of the DVD-rip page.
    // An empty stored path yields the one-element list 0.
    static QList<int> categoryIndexPath();
    static void setCategoryIndexPath(const QList<int>& path);
    static int formatIndex();
    static void setFormatIndex(int index);
    static QList<int> ripCategoryIndexPath();
    static void setRipCategoryIndexPath(const QList<int>& path);
    static int ripFormatIndex();
    static void setRipFormatIndex(int index);

    // The key of the last audio-only preset chosen ("mp3-audio"), which an
    // audio file added under a video preset starts with; empty when none was.
    static QString audioPresetKey();
    static void setAudioPresetKey(const QString& key);

    // Application data folder (created when missing), its "log" and "cache"
    // subfolders (created when missing).
    static QString appDataPath();
    static QString logPath();
    static QString cachePath();

private:
    static QString storedText(const char* key, const QString& fallback);
    static void store(const char* key, const QVariant& value);
    static QList<int> storedPath(const char* key);
    static void storePath(const char* key, const QList<int>& path);
    static QString defaultFolder(const char* leaf);
    static QString subfolder(const char* name);
};
