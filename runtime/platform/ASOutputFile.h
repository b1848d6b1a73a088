#pragma once

#include <QString>

// One output file written under a temporary name in its own folder and
// named only once it is complete, so that no stop, crash or full disk ever
// leaves a broken file under a real name, and no existing entry is ever
// replaced, even by another program choosing the same name at the same
// moment.
//
// The temporary name keeps the extension (muxers are chosen by it):
// "clip.mp4.mkv" is written as "clip.mp4.partial-Xy3k9Q.mkv". A hard stop
// leaves at most that file behind.
//
// Create with the wanted path, create(), write to temporaryPath(), then
// commit() or discard(). The destructor discards an uncommitted file.
class ASOutputFile {
public:
    explicit ASOutputFile(const QString& wantedPath);
    ~ASOutputFile();
    ASOutputFile(const ASOutputFile&) = delete;
    ASOutputFile& operator=(const ASOutputFile&) = delete;

    // Creates the empty temporary file exclusively. False with the
    // system's reason (e.g. the folder cannot be written).
    bool create(QString* problem);
    // Absolute; empty before create().
    const QString& temporaryPath() const { return m_temporaryPath; }
    // Gives the finished file the wanted name or, when any entry already
    // has it, the next free one ("clip.mp4 1.mkv", "clip.mp4 2.mkv" ...),
    // atomically and without replacing anything. The name given is
    // finalPath() afterwards. False with the reason when the file cannot be
    // named at all (its folder was removed, for instance); the temporary
    // file is then gone.
    bool commit(QString* problem);
    const QString& finalPath() const { return m_finalPath; }
    // Removes the temporary file.
    void discard();

    // "base.ext", or "base N.ext" for N >= 1.
    static QString numberedName(const QString& base, const QString& extension, int number);
    // `base` shortened (by whole characters) so that every name this class
    // may make from it with `extension` fits a file name of 255 bytes.
    static QString fitBase(const QString& base, const QString& extension);

private:
    QString m_wantedPath;
    QString m_temporaryPath;
    QString m_finalPath;
};
