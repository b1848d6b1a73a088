#pragma once

#include "ASDownloaderGlobal.h"
#include "ASPlayListItem.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>

class ASDownloadRunFolder;
class ASToolRun;
class ASVideoFormat;
class QImage;

// One page URL and what the tool yt-dlp finds on it. On its own thread it
// first runs the tool a few times to learn the formats, file name, duration
// and thumbnail of each video (the information pass, loadInfo), and later
// once more per video to download its chosen format into a temporary file
// that is then copied into a folder (the download pass, downloadToFolder):
// the one video of the page, or, for a playlist read with the playlist flag,
// the entries of the download index set one after another. Results arrive
// through the signals below, emitted on the worker thread (queued to
// receivers on other threads). A pass's completion signal comes once the
// thread counts as finished, so its receiver may start the next pass.
//
// The tool's work is trusted only as far as it can be checked: the names
// and extensions it gives become file names only when they name a file in
// the folder, the folder is checked before a download starts, each download
// runs in a temporary folder of its own (of which those of runs that were
// killed are removed by a later run), a download stalls when its files stop
// growing, and a file counts as saved only when it is media (and whole, when
// the owner gives a file check).
//
// Typical use, on the owner's thread:
//   auto* d = new Lintrow(url, 60000, false, parent);
//   connect(d, &Lintrow::loadInfoCompleteSignal, ...);    // state 1, or 2 when nothing was found
//   d->loadInfo();
//   ... d->playlistItems()[0]->setIndexOfFormatSelected(i);
//   connect(d, &Lintrow::downloaderCompleteSignal, ...); // 4, 5, 6, 9
//   d->downloadToFolder(folder);
//
// The owner's thread calls only the public functions; it reads the items
// between passes. Destroying a running object stops the tool and waits.
class LINTROW_EXPORT Lintrow : public QThread {
    Q_OBJECT
public:
    // timeoutMs bounds every information run of the tool; ASINFINITETIMEOUT
    // waits as long as it takes. With playlist false the tool is told
    // "--no-playlist" and looks at the one video of the URL.
    Lintrow(const QString& url, quint32 timeoutMs, bool playlist, QObject* parent = nullptr);
    ~Lintrow() override;

    // Starts the information pass: the format, file-name, duration and
    // thumbnail queries run at once. Does nothing while a pass runs.
    void loadInfo();
    // Starts the download pass into `folder`. False (nothing started) for an
    // empty folder or while a pass runs. A playlist of several entries (read
    // with the playlist flag) downloads the entries of the download index
    // set (as it is at this call) in ascending order; anything else downloads
    // the first item.
    bool downloadToFolder(const QString& folder);
    // Asks the running pass to stop the tool; it notices within a fraction
    // of a second. A download pass then completes with
    // ASDownloaderStateTerminated, leaves no partial file behind and starts
    // no further playlist entry; an information pass ends without items.
    void terminateDownload();
    // Makes a finished or stopped object ready again (state 1).
    void resetState();
    // The queries the information pass runs besides the format query, which
    // always runs (default: all). A caller that shows no thumbnail or
    // duration spares the tool those runs; the items then keep their
    // neutral values there. NamesFromFormatQuery (with FileNameQuery) has
    // the format query print each video's file name too, sparing the name
    // query's run; the tool is then quiet, so the playlist name stays
    // "unknown". InfoForDownload (without the playlist flag) has the format
    // query keep what the tool learnt of the video in a temporary file that
    // the download pass hands back to it, so the tool does not read the page
    // again; a download without that file reads the page as usual.
    enum InfoQuery {
        FileNameQuery = 1,
        DurationQuery = 2,
        ThumbnailQuery = 4,
        AllInfoQueries = 7,
        NamesFromFormatQuery = 8,
        InfoForDownload = 16,
    };
    void setInfoQueries(int queries) { m_infoQueries = queries; }
    // A download whose files do not grow for this long is stopped and fails
    // (while the tool still reads the page, its output counts as progress
    // too); ASINFINITETIMEOUT never gives up.
    void setStallTimeout(quint32 ms) { m_stallTimeoutMs = ms; }
    // Asked on the worker thread about each downloaded file before it is
    // saved: empty when the file is whole, else why not ("it breaks off
    // after 2.4 s of 6.0 s"); the download then fails with "the downloaded
    // file is incomplete: " and that answer. Set before a pass starts. This
    // library cannot read media itself; its users can.
    using FileCheck = std::function<QString(const QString& path)>;
    void setFileCheck(FileCheck check) { m_fileCheck = std::move(check); }

    ASDownloaderState state() const { return ASDownloaderState(m_state.load()); }
    bool isDownloading() const { return m_isDownloading.load(); }
    bool canDownloadPlaylist() const { return m_canDownloadPlaylist; }
    QString url() const { return m_url; }
    bool hasVideo() const { return numberOfVideoInPlaylist() > 0; }
    int numberOfVideoInPlaylist() const;
    // The items stay owned by this object and live as long as it does.
    QList<ASPlayListItem*> playlistItems() const;
    // The page's playlist title, "unknown" when it names none.
    QString playlistName() const;
    // Last speed text of the tool ("1.20MiB/s") or bit rate of the encoder.
    QString downloadSpeed() const;
    // Why the last pass failed or found nothing ("start process failed!",
    // "The operation timed out!", the tool's error line without its plea to
    // report it, "127.0.0.1:9 refused the connection" ...); empty otherwise.
    QString errorString() const;
    // Indices of the entries a playlist download takes (all after loading).
    QSet<int> downloadIndexset() const;
    void setDownloadIndexset(const QSet<int>& indices);
    // Whether the next download pass goes through the playlist entries.
    bool isPlaylistDownload() const;
    // How the last download of entry `index` ended (4, 5, 6 or 9);
    // ASDownloaderStateInfoLoaded while it has not been downloaded.
    ASDownloaderState entryState(int index) const;
    // Why that download failed or stopped; empty when it completed or never ran.
    QString entryErrorString(int index) const;

    // Answers from the first item; neutral values when there is none.
    QString filename() const;
    int duration() const;
    QString formatDuration() const;
    // See ASPlayListItem::thumbnail; null without items. Call as thumbnail().
    template <typename Image = QImage>
    Image* thumbnail() const;
    // Borrowed entries of the first item's tidy list.
    QList<ASVideoFormat*> formatList() const;
    int indexOfFormatSelected() const;
    void setIndexOfFormatSelected(int index);
    // Borrowed; null when nothing is chosen.
    ASVideoFormat* videoFormatSelected() const;

    // Empty for a web address (http or https, with a host), which is all
    // the information pass gives the tool; else why it is none.
    static QString addressProblem(const QString& url);
    // A new random UUID as 32 hexadecimal digits.
    static QString uuidString();
    // dir/name.ext, or the first free "dir/name N.ext" (N = 1, 2 ...) when
    // that exists. dir unchanged when dir or name is empty.
    static QString createUniformFilename(const QString& dir, const QString& name, const QString& ext);
    // Absolute path in dir of the first free "base.ext", "base 1.ext",
    // "base 2.ext" ... ("base", "base 1" ... when ext is empty).
    static QString makeUniqueFileName(const QString& dir, const QString& base, const QString& ext);
    // How many characters to cut from the end of a tool file name so that a
    // "-<id>" tail goes when the id also ends the URL.
    static int commonSuffix(const QString& name, const QString& url);
    // "hh:mm:ss.xx" -> whole seconds.
    static int durationFromString(const QString& text);
    // ASDownloaderStateCompleted when src exists and was copied to dst, else
    // ASDownloaderStateFailed.
    static ASDownloaderState CopyDownloadTempFile(const QString& src, const QString& dst);
    // "yt-dlp.exe" / "ffmpeg.exe" on Windows, "yt-dlp" / "ffmpeg" elsewhere.
    static QString pathForDownloadTool();
    static QString pathForFFMpeg();

signals:
    // End of every information pass, whatever it found.
    void loadInfoCompleteSignal(Lintrow* self);
    // Start of every download pass (state 3 already set).
    void downloaderStartSignal(Lintrow* self);
    // progress in percent; index of the playlist item; info the speed text.
    void downloaderProgress(Lintrow* self, double progress, int index, QString info);
    // One entry's download begins, and ends with its own outcome (4, 5, 6 or
    // 9); both come for every entry a pass takes, a single video's too.
    void downloaderEntryStartSignal(Lintrow* self, int index);
    void downloaderEntryCompleteSignal(Lintrow* self, int index, ASDownloaderState code);
    // End of every download pass with its final state: for a playlist 9 when
    // stopped, else the outcome of the last entry that failed, else 4.
    void downloaderCompleteSignal(Lintrow* self, ASDownloaderState code);

protected:
    // Worker thread: the pass chosen by loadInfo or downloadToFolder.
    void run() override;

private:
    enum Operation { InfoOperation = 0, DownloadOperation = 1 };

    // All below run on the worker thread.
    void loadInfoOperate();
    void downloadOperate();
    QStringList thumbnailArguments(const QString& uuid) const;
    void runQueries(const QList<ASToolRun*>& runs);
    QString queryOutput(const ASToolRun& run, QString* error) const;
    void parseFormatList(const QString& output);
    void parseFileNames(const QString& output);
    QString nameFromLine(const QString& line) const;
    void parseDurations(const QString& output);
    void parseThumbnails(const QString& output);
    void removeThumbnails();
    void finishItem(ASPlayListItem* item, int position);
    ASDownloaderState downloadEntries(const QList<int>& entries, QString& error);
    ASDownloaderState downloadSingleItem(int index, const QString& folder, QString* error);
    ASDownloaderState downloadItem(int index, ASPlayListItem* item, const QString& folder, QString& reason);
    QStringList downloadArguments(int index, const ASVideoFormat* format, const QString& tempFile) const;
    ASDownloaderState runDownloadTool(int index, const ASVideoFormat* format, const QString& tempFile,
                                      const ASDownloadRunFolder& run, QString& reason);
    void waitForDownload(ASToolRun& tool, const ASDownloadRunFolder& run, const bool& progressSaid);
    ASDownloaderState finishDownload(const ASToolRun& tool, ASDownloaderState said, const QString& saidReason,
                                     const QString& tempFile, QString& reason) const;
    static ASDownloaderState saveDownload(ASPlayListItem* item, const QString& tempFile, const QString& wantedPath,
                                          QString& reason);
    // Worker thread, once run() has returned: the pass's completion signal.
    void announceEnd();
    ASDownloaderState parseDownloadMessage(const QString& text, int index, QString* error);
    bool parseToolProgress(const QString& line, int index);
    bool parseEncoderProgress(const QString& line, int index);
    QStringList queryArguments(const QString& query) const;
    ASPlayListItem* itemAt(int index) const;
    void setDownloadSpeed(const QString& speed);

    const QString m_url;
    const quint32 m_timeoutMs;
    QSet<int> m_downloadIndexset;
    const bool m_canDownloadPlaylist;
    QList<ASPlayListItem*> m_playlistItems;
    // The tool's own 1-based playlist position of each item, which differs
    // from the item's index when an entry offered no format.
    QList<int> m_playlistPositions;
    QHash<int, ASDownloaderState> m_entryStates;
    QHash<int, QString> m_entryErrors;
    // The entries the running download pass takes, in order.
    QList<int> m_passEntries;
    ASPlayListItem* m_currentItem = nullptr;
    std::atomic<bool> m_isDownloading{false};
    std::atomic<bool> m_terminateRequested{false};
    QString m_downloadSpeed;
    QString m_playlistName;
    std::atomic<int> m_state{ASDownloaderStateIdle};
    int m_operation = InfoOperation;
    // The pass run() took, kept apart from m_operation, which the owner may
    // set for the next pass while this thread announces its end.
    int m_endedOperation = -1;
    QString m_destinationFolder;
    QString m_errorString;
    // Set by the destructor so that a running tool is stopped.
    std::atomic<bool> m_stopRequested{false};
    int m_infoQueries = AllInfoQueries;
    quint32 m_stallTimeoutMs = 180000;
    FileCheck m_fileCheck;
    // Thumbnails the information passes wrote into the temporary folder, by
    // path and by the name prefix given to the tool; removed with the object.
    QStringList m_thumbnailFiles;
    // The information kept for the download pass (InfoForDownload); removed
    // with the object.
    QString m_infoFile;
    QStringList m_thumbnailPrefixes;
    // Guards the items list, the index set, the entry states and the texts above.
    mutable QMutex m_mutex;
};

template <typename Image>
Image* Lintrow::thumbnail() const
{
    const QList<ASPlayListItem*> items = playlistItems();
    return items.isEmpty() ? nullptr : items.first()->template thumbnail<Image>();
}
