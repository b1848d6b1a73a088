#pragma once

#include <QList>
#include <QSet>
#include <QString>

class JTDownloadResource;
class Lintrow;
class QObject;

// One address of the download list: its text, the downloader made for it
// (owned; deleting a running one stops the tool and removes its partial
// file) and one resource per playlist entry once its information is loaded.
// GUI thread.
class JTDownloadURL {
public:
    // Makes the downloader for `url` with `parent` as its QObject parent.
    JTDownloadURL(const QString& url, QObject* parent);
    ~JTDownloadURL();
    JTDownloadURL(const JTDownloadURL&) = delete;
    JTDownloadURL& operator=(const JTDownloadURL&) = delete;

    const QString& url() const { return m_url; }
    // Borrowed.
    Lintrow* downloader() const { return m_downloader; }
    // One resource per entry of the loaded playlist (replaces earlier ones).
    void makeResources();
    const QList<JTDownloadResource*>& resources() const { return m_resources; }
    // Its information is loading, or a download runs.
    bool isBusy() const;
    // It can start: ready or stopped, and an entry is checked; for a
    // playlist, a checked entry that is ready, stopped or failed.
    bool canStart() const;
    // A playlist of several entries, downloaded entry by entry.
    bool isPlaylist() const { return m_resources.size() > 1; }
    // Borrowed; null when there is no such entry.
    JTDownloadResource* resource(int index) const { return m_resources.value(index); }
    // The checked entries that a download would take now, by index.
    QList<JTDownloadResource*> pendingResources() const;
    // Starts the download pass into `folder` for `entries` (playlist entry
    // indices; ignored for a single video). The checked set is left as the
    // user made it. False when nothing started.
    bool startDownload(const QString& folder, const QSet<int>& entries);

private:
    QString m_url;
    Lintrow* m_downloader;
    QList<JTDownloadResource*> m_resources;
};
