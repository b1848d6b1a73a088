#pragma once

#include <QString>
#include <QStringList>

#include "ASDownloaderGlobal.h"

class ASPlayListItem;
class JTDownloadURL;
class QImage;

// One playlist entry of an address as the download list shows it: whether it
// is checked, its chosen format, its texts and the last state reported for
// its download. Reads and writes go to the address's downloader and its
// playlist item. GUI thread, between the downloader's passes.
class JTDownloadResource {
public:
    // `url` is borrowed and outlives the resource.
    JTDownloadResource(JTDownloadURL* url, int index);

    JTDownloadURL* url() const { return m_url; }
    int index() const { return m_index; }
    // Borrowed; null when the downloader has no such entry.
    ASPlayListItem* item() const;

    bool isChecked() const;
    void setChecked(bool checked);
    // Index into the entry's tidy format list; -1 when there is none.
    int formatIndex() const;
    void setFormatIndex(int index);
    QStringList formatDescriptions() const;

    // The entry's file name, "Unknown" when it has none.
    QString title() const;
    QString formatText() const;
    QString resolutionText() const;
    QString lengthText() const;
    // From the chosen format; "Unselected" when none is chosen.
    QString sizeText() const;
    // Borrowed thumbnail, or null.
    QImage* thumbnail() const;
    // The downloaded file, empty before a download completed.
    QString downloadedFile() const;

    // 1 ready, 3 downloading, 4 completed, 5-8 failed, 9 stopped.
    ASDownloaderState state() const { return m_state; }
    void setState(ASDownloaderState state) { m_state = state; }
    bool isBusy() const { return m_state == ASDownloaderStateLoadingInfo || m_state == ASDownloaderStateDownloading; }
    bool isFailed() const { return m_state >= ASDownloaderStateFailed && m_state <= 8; }
    // Chosen for a playlist download that has not reached it yet; counts as
    // downloading (3) until its turn comes or the download stops.
    bool isWaiting() const { return m_waiting; }
    void setWaiting(bool waiting) { m_waiting = waiting; }
    // Why its last download failed; empty otherwise.
    QString failureReason() const;
    double progress() const { return m_progress; }
    void setProgress(double fraction) { m_progress = fraction; }
    const QString& speed() const { return m_speed; }
    void setSpeed(const QString& speed) { m_speed = speed; }

private:
    JTDownloadURL* m_url;
    int m_index;
    ASDownloaderState m_state = ASDownloaderStateInfoLoaded;
    double m_progress = 0;
    bool m_waiting = false;
    QString m_speed;
};
