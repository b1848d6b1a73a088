#pragma once

#include <QList>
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
    // It can start: ready or stopped (or failed, to retry), and an entry is checked.
    bool canStart() const;

private:
    QString m_url;
    Lintrow* m_downloader;
    QList<JTDownloadResource*> m_resources;
};
