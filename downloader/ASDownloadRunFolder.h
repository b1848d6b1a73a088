#pragma once

#include <QString>
#include <QTemporaryDir>

// The temporary folder of one download run, "download-<program id>-XXXXXX"
// inside a cache folder, made by the constructor and removed with the
// object. The tool writes its partial files, fragments and merges there, so
// two runs never share a name, and a run whose folder stops growing has
// stalled. A run killed together with its program leaves its folder behind;
// the program id in the name lets a later run tell it from a live one.
// Used on the thread of the run.
class ASDownloadRunFolder {
public:
    explicit ASDownloadRunFolder(const QString& cacheFolder);
    ASDownloadRunFolder(const ASDownloadRunFolder&) = delete;
    ASDownloadRunFolder& operator=(const ASDownloadRunFolder&) = delete;

    // False when the folder could not be made; errorString() says why.
    bool isValid() const { return m_dir.isValid(); }
    QString errorString() const { return m_dir.errorString(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    // Bytes of every file in it, sub-folders included.
    qint64 bytes() const;

    // Removes the run folders in `cacheFolder` whose program has ended.
    static void removeStale(const QString& cacheFolder);

private:
    QTemporaryDir m_dir;
};
