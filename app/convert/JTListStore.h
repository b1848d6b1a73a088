#pragma once

#include <QList>
#include <QString>

#include "JTMediaState.h"

class JTMedia;

// The converter page's list on disk, so that the next start shows it again:
// each item's file, preset, edits and state, kept in one JSON file that is
// written whole (a temporary name, then a rename) as the list changes.
//
// An item that was converting or paused when the program ended comes back
// Ready, its temporary output removed. A list file that cannot be read is
// moved aside, and the list starts empty. GUI thread.
class JTListStore {
public:
    struct Entry {
        QString path;
        // The mirrored output subfolder of an item from a folder added whole.
        QString subfolder;
        JTMediaState state = JTMediaStateReady;
        QString output;
        QString failure;
        // The temporary output of a conversion under way when written.
        QString temporary;
        bool enabled = true;
        // The preset and the edits in the product's storage format.
        QByteArray preset;
        QByteArray edits;
    };

    // The list file `file` ("converter-list.json" in the application's data
    // folder for the program).
    explicit JTListStore(const QString& file);

    const QString& file() const { return m_file; }
    // Writes the list of `medias` whole. False when it could not be written.
    bool save(const QList<JTMedia*>& medias) const;
    // The entries of the stored list. A damaged file is moved aside; its new
    // name goes to `setAside` (left empty otherwise).
    QList<Entry> load(QString* setAside) const;

    // What an entry brings back to a media opened from its path: preset,
    // edits, a finished state, the output subfolder. A conversion that was
    // under way comes back Ready and its temporary file is removed.
    static void restore(const Entry& entry, JTMedia* media);

private:
    QString m_file;
};
