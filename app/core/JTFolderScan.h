#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// The walk through a folder that adding a whole folder makes, the same in
// the program and in quenra-cli: which files below the folder are media
// (judged by their content, not their names), which entries are DVDs (a
// folder holding VIDEO_TS, a VIDEO_TS folder, an ISO image), and where each
// file's output goes so that the outputs mirror the source tree
// (in/a/b/c.mp4 -> OUT/a/b/c.mp4.mkv).
//
// Left out without a word: hidden files and folders (a leading dot), our
// own temporary outputs (".partial-" in the name), links to folders (a link
// could lead the walk in circles), anything that is not a regular file, and
// the excluded folders (the output folder, when it lies inside).
//
// Create, set the callbacks, call scan() or walk() on any one thread (a
// worker in the program); the callbacks run on that thread, in name order,
// as the entries are found. cancel() may be called from any thread.
class JTFolderScan {
public:
    struct Entry {
        // Absolute.
        QString path;
        // The folder that holds it, relative to the root ("" or "a/b").
        QString relativeFolder;

        // Its output's folder: `outputRoot` + relativeFolder.
        QString outputFolder(const QString& outputRoot) const;
        // Its output's path by the product's naming rule in that folder
        // (see JTOutputNaming::outputPath; `taken` may be null).
        QString outputPath(const QString& outputRoot, const QString& extension, QSet<QString>* taken) const;
    };

    // `root` is the folder to look through; with `recursive` false only
    // its own files are looked at.
    JTFolderScan(const QString& root, bool recursive);

    // A folder not to enter (absolute or relative to the working folder).
    void exclude(const QString& folder);

    // Each media file (scan) or each candidate file (walk).
    std::function<void(const Entry&)> onFile;
    // Each DVD found; the walk does not enter it.
    std::function<void(const QString& path)> onDvd;
    // After each file scan() has looked at: files looked at, media found.
    std::function<void(int looked, int media)> onProgress;

    // Lists the candidate files without opening them (a watched folder
    // opens them only once they are complete). False when cancelled.
    bool walk();
    // Lists the media files: walk() with each candidate opened. False when
    // cancelled.
    bool scan();
    // Ends a running walk or scan after the entry at hand. Any thread.
    void cancel() { m_cancelled = true; }

    // Files scan() found not to be media, and DVDs found.
    int skippedCount() const { return m_skipped; }
    int dvdCount() const { return m_dvds; }

    // Whether the file at `path` holds audio or moving pictures that can be
    // decoded: its container is recognised by its content, and it has an
    // audio stream or a video stream that is not a cover picture. Still
    // pictures and text are not media here. Reads at most about 1 MiB.
    static bool isMedia(const QString& path);
    // Whether a file name is one the walk looks at: not hidden, not a
    // temporary output.
    static bool isCandidateName(const QString& fileName);

private:
    bool visitFolder(const QString& folder, const QString& relative);
    bool isExcluded(const QString& folder) const;

    QString m_root;
    bool m_recursive;
    QStringList m_excluded;
    bool m_probe = false;
    int m_looked = 0;
    int m_media = 0;
    int m_skipped = 0;
    int m_dvds = 0;
    std::atomic<bool> m_cancelled{false};
};
