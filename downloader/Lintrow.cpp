#include "Lintrow.h"

#include "ASDownloadRunFolder.h"
#include "ASDownloadedFile.h"
#include "ASDownloaderLog.h"
#include "ASMergeFormat.h"
#include "ASOutputFile.h"
#include "ASPlatform.h"
#include "ASSaveFolder.h"
#include "ASToolRun.h"
#include "ASUtility.h"
#include "ASVideoFormat.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <memory>

namespace {

const char kAvailableFormats[] = "Available formats for";
const char kDownloadingPlaylist[] = "Downloading playlist: ";
const char kDownloadingWebpage[] = "Downloading webpage";
const char kWritingThumbnail[] = "Writing video thumbnail";
const char kTo[] = "to:";
const char kStartFailed[] = "start process failed!";
const char kTimedOut[] = "The operation timed out!";
const char kStopped[] = "The download was stopped.";
// The template the file-name query and the playlist thumbnails share, so that
// a name ends in "-<id>" and the id tail can be cut when the URL ends in it.
const char kNameTemplate[] = "%(title)s-%(id)s.%(ext)s";
// What the format query prints around each table when it is asked for the
// names as well: its "--print" makes the tool quiet, which drops its own
// "Available formats for" line, so that comes first; the name, made by the
// same template and rules as the name query's, follows the table.
const char kPrintedTableStart[] = "pre_process:[info] Available formats for %(id)s:";
const char kPrintedName[] = "[quenra-name] ";
const char kPrintedNameStage[] = "video:";

const int kStartWaitMs = 30000;

// The tool's answer as lines, empty ones dropped; a Windows line end loses
// its carriage return.
QStringList outputLines(const QString& output)
{
    QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

// A line the tool prints as a file path may carry folders from the user's
// own output template; only the file's own name is wanted.
QString fileNamePart(const QString& path)
{
    const QString normal = QDir::fromNativeSeparators(path);
    return normal.mid(normal.lastIndexOf(QLatin1Char('/')) + 1);
}

// "%" starts a field in the tool's output template; a literal path must
// double it to arrive unchanged.
QString asOutputTemplate(const QString& path)
{
    return QString(path).replace(QLatin1Char('%'), QLatin1String("%%"));
}

// The tool as found beside the program or on PATH; its bare name otherwise,
// which then fails to start like any missing program.
QString toolProgram()
{
    const QString found = ASPlatform::findTool(QStringLiteral("yt-dlp"));
    return found.isEmpty() ? Lintrow::pathForDownloadTool() : found;
}

// The whole line of `text` that holds `marker`, trimmed.
QString lineHolding(const QString& text, QLatin1String marker)
{
    const qsizetype at = text.indexOf(marker);
    const qsizetype start = text.lastIndexOf(QLatin1Char('\n'), at) + 1;
    const qsizetype end = text.indexOf(QLatin1Char('\n'), at);
    return text.mid(start, end < 0 ? -1 : end - start).trimmed();
}

// The saved file's name; a video whose name query failed still gets a
// visible file.
QString downloadBaseName(const ASPlayListItem* item)
{
    return item->filename().isEmpty() ? QStringLiteral("video") : item->filename();
}

// The tool's words become a file name in the user's folder: they must name a
// file there and nothing else.
QString nameProblem(const QString& name, const QString& extension)
{
    if (!ASUtility::isPlainFileName(name))
        return QStringLiteral("yt-dlp names the video \"%1\", which cannot be a file name").arg(name);
    if (!ASUtility::isMediaExtension(extension))
        return QStringLiteral("yt-dlp gives the video the extension \"%1\", which is no audio or video file's").arg(extension);
    return QString();
}

// The tool's generic extractor numbers the videos it finds on a page, "Title
// (1)" with the id "<page>-1", even when there is only one: the one video
// of a page keeps the page's title.
QString withoutEntryNumber(const QString& name)
{
    static const QRegularExpression numbered(QStringLiteral("^(.+) \\((\\d+)\\)-.+-(\\d+)$"));
    const QRegularExpressionMatch match = numbered.match(name);
    return match.hasMatch() && match.captured(2) == match.captured(3) ? match.captured(1) : name;
}

int secondsFromParts(const QStringList& parts)
{
    if (parts.size() >= 3)
        return parts.at(0).toInt() * 3600 + parts.at(1).toInt() * 60 + parts.at(2).toInt();
    if (parts.size() == 2)
        return parts.at(0).toInt() * 60 + parts.at(1).toInt();
    return parts.isEmpty() ? 0 : parts.at(0).toInt();
}

} // namespace

Lintrow::Lintrow(const QString& url, quint32 timeoutMs, bool playlist, QObject* parent)
    : QThread(parent)
    , m_url(url)
    , m_timeoutMs(timeoutMs)
    , m_canDownloadPlaylist(playlist)
    , m_playlistName(QStringLiteral("unknown"))
{
    qRegisterMetaType<Lintrow*>("Lintrow*");
    qRegisterMetaType<ASDownloaderState>("ASDownloaderState");
    connect(this, &QThread::finished, this, &Lintrow::announceEnd, Qt::DirectConnection);
}

Lintrow::~Lintrow()
{
    m_stopRequested = true;
    m_terminateRequested = true;
    wait();
    removeThumbnails();
    qDeleteAll(m_playlistItems);
}

void Lintrow::loadInfo()
{
    if (isRunning())
        return;
    m_operation = InfoOperation;
    // Cleared here, not on the worker, so that a stop asked for right after
    // the start is not lost.
    m_terminateRequested = false;
    start();
}

bool Lintrow::downloadToFolder(const QString& folder)
{
    if (folder.isEmpty() || isRunning())
        return false;
    m_operation = DownloadOperation;
    m_terminateRequested = false;
    m_destinationFolder = folder;
    // Taken now, so that the owner may change the set while the pass runs.
    m_passEntries = QList<int>{0};
    if (isPlaylistDownload()) {
        m_passEntries = downloadIndexset().values();
        std::sort(m_passEntries.begin(), m_passEntries.end());
    }
    start();
    return true;
}

void Lintrow::terminateDownload()
{
    m_isDownloading = false;
    m_terminateRequested = true;
}

void Lintrow::resetState()
{
    m_state = ASDownloaderStateInfoLoaded;
}

int Lintrow::numberOfVideoInPlaylist() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_playlistItems.size());
}

QList<ASPlayListItem*> Lintrow::playlistItems() const
{
    QMutexLocker lock(&m_mutex);
    return m_playlistItems;
}

QString Lintrow::playlistName() const
{
    QMutexLocker lock(&m_mutex);
    return m_playlistName;
}

QString Lintrow::downloadSpeed() const
{
    QMutexLocker lock(&m_mutex);
    return m_downloadSpeed;
}

QString Lintrow::errorString() const
{
    QMutexLocker lock(&m_mutex);
    return m_errorString;
}

QSet<int> Lintrow::downloadIndexset() const
{
    QMutexLocker lock(&m_mutex);
    return m_downloadIndexset;
}

void Lintrow::setDownloadIndexset(const QSet<int>& indices)
{
    QMutexLocker lock(&m_mutex);
    m_downloadIndexset = indices;
}

bool Lintrow::isPlaylistDownload() const
{
    return m_canDownloadPlaylist && numberOfVideoInPlaylist() > 1;
}

ASDownloaderState Lintrow::entryState(int index) const
{
    QMutexLocker lock(&m_mutex);
    return m_entryStates.value(index, ASDownloaderStateInfoLoaded);
}

QString Lintrow::entryErrorString(int index) const
{
    QMutexLocker lock(&m_mutex);
    return m_entryErrors.value(index);
}

ASPlayListItem* Lintrow::itemAt(int index) const
{
    QMutexLocker lock(&m_mutex);
    return index >= 0 && index < m_playlistItems.size() ? m_playlistItems.at(index) : nullptr;
}

QString Lintrow::filename() const
{
    const ASPlayListItem* item = itemAt(0);
    return item ? item->filename() : QString();
}

int Lintrow::duration() const
{
    const ASPlayListItem* item = itemAt(0);
    return item ? item->duration() : 0;
}

QString Lintrow::formatDuration() const
{
    const ASPlayListItem* item = itemAt(0);
    return item ? item->formatDuration() : QString();
}

QList<ASVideoFormat*> Lintrow::formatList() const
{
    const ASPlayListItem* item = itemAt(0);
    return item ? item->tidyFormatList() : QList<ASVideoFormat*>();
}

int Lintrow::indexOfFormatSelected() const
{
    ASPlayListItem* item = itemAt(0);
    return item ? item->indexOfFormatSelected() : -1;
}

void Lintrow::setIndexOfFormatSelected(int index)
{
    if (ASPlayListItem* item = itemAt(0))
        item->setIndexOfFormatSelected(index);
}

ASVideoFormat* Lintrow::videoFormatSelected() const
{
    const ASPlayListItem* item = itemAt(0);
    return item ? item->videoFormatSelected() : nullptr;
}

QString Lintrow::uuidString()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

QString Lintrow::createUniformFilename(const QString& dir, const QString& name, const QString& ext)
{
    if (dir.isEmpty() || name.isEmpty())
        return dir;
    QString candidate = dir + QLatin1Char('/') + name + QLatin1Char('.') + ext;
    for (int counter = 1; QFileInfo::exists(candidate); ++counter)
        candidate = QStringLiteral("%1/%2 %3.%4").arg(dir, name, QString::number(counter), ext);
    return candidate;
}

QString Lintrow::makeUniqueFileName(const QString& dir, const QString& base, const QString& ext)
{
    const QDir folder(dir);
    for (int i = 0;; ++i) {
        QString name;
        if (ext.isEmpty())
            name = i == 0 ? base : QStringLiteral("%1 %2").arg(base).arg(i);
        else
            name = i == 0 ? QStringLiteral("%1.%2").arg(base, ext) : QStringLiteral("%1 %2.%3").arg(base).arg(i).arg(ext);
        if (!folder.exists(name))
            return folder.absoluteFilePath(name);
    }
}

int Lintrow::commonSuffix(const QString& name, const QString& url)
{
    const qsizetype shorter = qMin(name.size(), url.size());
    for (qsizetype count = 0; count < shorter; ++count) {
        const QChar fromName = name.at(name.size() - 1 - count);
        if (fromName != url.at(url.size() - 1 - count))
            return int(fromName == QLatin1Char('-') ? count + 1 : count);
    }
    return int(shorter);
}

int Lintrow::durationFromString(const QString& text)
{
    QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() > 3)
        parts = parts.mid(0, 3);
    if (!parts.isEmpty()) {
        QString& seconds = parts.last();
        seconds = seconds.left(seconds.indexOf(QLatin1Char('.')));
    }
    return secondsFromParts(parts);
}

ASDownloaderState Lintrow::CopyDownloadTempFile(const QString& src, const QString& dst)
{
    if (!QFileInfo::exists(src))
        return ASDownloaderStateFailed;
    if (QFile::copy(src, dst))
        return ASDownloaderStateCompleted;
    qCWarning(lcLintrow).noquote() << QStringLiteral("Failed to copy file %1 to %2").arg(src, dst);
    return ASDownloaderStateFailed;
}

QString Lintrow::pathForDownloadTool()
{
    return ASPlatform::executableName(QStringLiteral("yt-dlp"));
}

QString Lintrow::pathForFFMpeg()
{
    return ASPlatform::executableName(QStringLiteral("ffmpeg"));
}

void Lintrow::run()
{
    m_endedOperation = m_operation;
    if (m_endedOperation == InfoOperation)
        loadInfoOperate();
    else if (m_endedOperation == DownloadOperation)
        downloadOperate();
}

void Lintrow::announceEnd()
{
    // The thread no longer counts as running here, so a receiver may start
    // the next pass at once (QThread::start then waits out the last steps
    // of this thread). Announced from run(), a receiver quicker than the
    // thread's end would find the object still busy.
    if (m_endedOperation == InfoOperation)
        emit loadInfoCompleteSignal(this);
    else if (m_endedOperation == DownloadOperation)
        emit downloaderCompleteSignal(this, state());
}

QString Lintrow::addressProblem(const QString& url)
{
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (address.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !address.host().isEmpty())
        return QString();
    return QStringLiteral("not a web address (a web address starts with http:// or https://)");
}

// ---- information pass -------------------------------------------------------

void Lintrow::loadInfoOperate()
{
    m_state = ASDownloaderStateLoadingInfo;
    QString error = addressProblem(m_url);
    if (!error.isEmpty()) {
        // The tool would only say the same in its own words.
        QMutexLocker lock(&m_mutex);
        m_errorString = error;
        return;
    }
    // The queries do not depend on one another, so they all run at once; the
    // answers are then read in the order the items need them.
    const QString program = toolProgram();
    const QString uuid = uuidString();
    const bool wantsNames = m_infoQueries & FileNameQuery;
    const bool namesFromFormats = wantsNames && (m_infoQueries & NamesFromFormatQuery);
    QStringList formatArguments = queryArguments(QStringLiteral("--list-formats"));
    if (namesFromFormats) {
        formatArguments << QStringLiteral("-o") << QLatin1String(kNameTemplate) << QStringLiteral("-O")
                        << QLatin1String(kPrintedTableStart) << QStringLiteral("-O")
                        << QLatin1String(kPrintedNameStage) + QLatin1String(kPrintedName) + QStringLiteral("%(filename)s");
    }
    const bool keepsInfo = (m_infoQueries & InfoForDownload) && !m_canDownloadPlaylist;
    if (keepsInfo) {
        const QString infoFile = createUniformFilename(ASUtility::cachePath(), uuid, QStringLiteral("info.json"));
        {
            QMutexLocker lock(&m_mutex);
            if (!m_infoFile.isEmpty())
                QFile::remove(m_infoFile);
            m_infoFile = infoFile;
        }
        formatArguments << QStringLiteral("--print-to-file") << QStringLiteral("video:%()j") << asOutputTemplate(infoFile);
    }
    ASToolRun formats(program, formatArguments << m_url);
    ASToolRun names(program, queryArguments(QStringLiteral("--get-filename"))
                                 << QStringLiteral("-o") << QLatin1String(kNameTemplate) << m_url);
    ASToolRun durations(program, queryArguments(QStringLiteral("--get-duration")) << m_url);
    ASToolRun thumbnails(program, thumbnailArguments(uuid) << m_url);
    const bool wantsDurations = m_infoQueries & DurationQuery;
    const bool wantsThumbnails = m_infoQueries & ThumbnailQuery;
    QList<ASToolRun*> runs{&formats};
    if (wantsNames && !namesFromFormats)
        runs << &names;
    if (wantsDurations)
        runs << &durations;
    if (wantsThumbnails) {
        runs << &thumbnails;
        QMutexLocker lock(&m_mutex);
        m_thumbnailPrefixes << uuid;
    }
    runQueries(runs);

    parseFormatList(queryOutput(formats, &error));
    const int count = numberOfVideoInPlaylist();
    if (count > 0) {
        {
            QMutexLocker lock(&m_mutex);
            for (int i = 0; i < count; ++i)
                m_downloadIndexset.insert(i);
        }
        if (wantsNames && !namesFromFormats)
            parseFileNames(queryOutput(names, &error));
        if (count == 1)
            itemAt(0)->setFilename(withoutEntryNumber(itemAt(0)->filename()));
        if (wantsDurations)
            parseDurations(queryOutput(durations, &error));
        if (wantsThumbnails)
            parseThumbnails(queryOutput(thumbnails, &error));
        m_state = ASDownloaderStateInfoLoaded;
    } else if (wantsThumbnails) {
        // Written for a page that turned out to offer nothing.
        parseThumbnails(queryOutput(thumbnails, nullptr));
        removeThumbnails();
    }
    QMutexLocker lock(&m_mutex);
    m_errorString = error;
}

QStringList Lintrow::queryArguments(const QString& query) const
{
    QStringList arguments{query};
    if (!m_canDownloadPlaylist)
        arguments << QStringLiteral("--no-playlist");
    return arguments;
}

QStringList Lintrow::thumbnailArguments(const QString& uuid) const
{
    QStringList arguments{QStringLiteral("--write-thumbnail"), QStringLiteral("-o")};
    if (m_canDownloadPlaylist) {
        arguments << asOutputTemplate(ASUtility::cachePath()) + QLatin1Char('/') + QLatin1String(kNameTemplate)
                  << QStringLiteral("--skip-download");
    } else {
        arguments << asOutputTemplate(createUniformFilename(ASUtility::cachePath(), uuid, QStringLiteral("jpg")))
                  << QStringLiteral("--skip-download") << QStringLiteral("--no-playlist");
    }
    return arguments;
}

void Lintrow::runQueries(const QList<ASToolRun*>& runs)
{
    for (ASToolRun* run : runs)
        run->start(kStartWaitMs);
    const qint64 limit = m_timeoutMs == ASINFINITETIMEOUT ? -1 : qint64(m_timeoutMs);
    QElapsedTimer clock;
    clock.start();
    ASToolRun::waitAll(runs, [&] {
        if (m_stopRequested || m_terminateRequested)
            return ASToolRun::Ending::Stopped;
        if (limit >= 0 && clock.elapsed() >= limit)
            return ASToolRun::Ending::TimedOut;
        return ASToolRun::Ending::Running;
    });
}

QString Lintrow::queryOutput(const ASToolRun& run, QString* error) const
{
    QString problem;
    switch (run.ending()) {
    case ASToolRun::Ending::FailedToStart:
        problem = QLatin1String(kStartFailed);
        break;
    case ASToolRun::Ending::TimedOut:
        problem = QLatin1String(kTimedOut);
        break;
    case ASToolRun::Ending::Stopped:
        problem = QLatin1String(kStopped);
        break;
    case ASToolRun::Ending::Crashed:
    case ASToolRun::Ending::Exited:
        // A query the tool failed keeps the tool's own complaint as the reason.
        problem = ASToolRun::plainError(run.failureReason(), m_url);
        break;
    case ASToolRun::Ending::Running:
        break;
    }
    if (error && !problem.isEmpty())
        *error = problem;
    const ASToolRun::Ending ending = run.ending();
    if (ending != ASToolRun::Ending::Exited && ending != ASToolRun::Ending::Crashed)
        return QString();
    int usedFallback = 0;
    return ASUtility::toUnicode(run.output(), usedFallback);
}

void Lintrow::finishItem(ASPlayListItem* item, int position)
{
    std::unique_ptr<ASPlayListItem> owned(item);
    if (!owned || owned->numberOfOriFormats() == 0)
        return;
    owned->mergeAndFilterOriginalFmt();
    // Created here on the worker thread; read on the owner's.
    owned->moveToThread(thread());
    QMutexLocker lock(&m_mutex);
    m_playlistItems.append(owned.release());
    m_playlistPositions.append(position);
}

void Lintrow::parseFormatList(const QString& output)
{
    qCDebug(lcLintrow).noquote() << "get format: " + output;

    // "[download] Downloading item N of M" names the position of the entry
    // whose table follows; without it the tables count.
    static const QRegularExpression itemLine(QStringLiteral("Downloading item (\\d+) of "));
    ASPlayListItem* current = nullptr;
    int currentPosition = 0;
    int announcedPosition = 0;
    int tables = 0;
    QString header;
    for (const QString& line : outputLines(output)) {
        const qsizetype playlistAt = line.indexOf(QLatin1String(kDownloadingPlaylist));
        const QRegularExpressionMatch item = itemLine.match(line);
        if (item.hasMatch()) {
            announcedPosition = item.captured(1).toInt();
        } else if (line.startsWith(QLatin1String(kPrintedName))) {
            if (current)
                current->setFilename(nameFromLine(line.mid(qsizetype(sizeof(kPrintedName) - 1))));
        } else if (line.contains(QLatin1String(kAvailableFormats))) {
            finishItem(current, currentPosition);
            current = new ASPlayListItem;
            ++tables;
            currentPosition = announcedPosition > 0 ? announcedPosition : tables;
            announcedPosition = 0;
        } else if (playlistAt >= 0) {
            QMutexLocker lock(&m_mutex);
            m_playlistName = line.mid(playlistAt + qsizetype(sizeof(kDownloadingPlaylist) - 1));
        } else if (line.contains(QLatin1String(ASFormatIDKey), Qt::CaseInsensitive)
                   && line.contains(QLatin1String(ASFormatExtKey), Qt::CaseInsensitive)
                   && line.contains(QLatin1String(ASFormatResolutionKey), Qt::CaseInsensitive)) {
            header = line;
        } else if (current) {
            // Chatter and the table's rule line are not rows: loadInfo refuses them.
            auto format = std::make_unique<ASVideoFormat>();
            if (format->loadInfo(line, header))
                current->addFormat(format.release());
        }
    }
    finishItem(current, currentPosition);
}

void Lintrow::parseFileNames(const QString& output)
{
    const QStringList lines = outputLines(output);
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.size() <= 1)
            continue;
        ASPlayListItem* item = itemAt(i);
        if (!item) {
            qCDebug(lcLintrow) << "Warning: get more file name than play item count";
            continue;
        }
        item->setFilename(nameFromLine(line));
    }
}

QString Lintrow::nameFromLine(const QString& line) const
{
    QString name = ASUtility::withoutExtension(fileNamePart(line));
    // A name that is nothing but the URL's tail is kept whole.
    const int tail = commonSuffix(name, m_url);
    if (tail > 0 && tail < name.size())
        name.chop(tail);
    return name;
}

void Lintrow::parseDurations(const QString& output)
{
    qCDebug(lcLintrow).noquote() << "get duration: " + output;
    const QStringList lines = outputLines(output);
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        // One-character lines are noise, except the seconds of a short video.
        if (line.size() < 1 || (line.size() == 1 && !line.at(0).isDigit()))
            continue;
        ASPlayListItem* item = itemAt(i);
        if (!item) {
            qCDebug(lcLintrow) << "Warning: get more file name than play item count";
            continue;
        }
        const QStringList parts = line.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        item->setDuration(parts.isEmpty() ? line.toInt() : secondsFromParts(parts));
        item->setFormatDuration(line);
    }
}

void Lintrow::parseThumbnails(const QString& output)
{
    qCDebug(lcLintrow).noquote() << "get thumbnail: " + output;
    if (output.size() <= 1)
        return;
    int next = 0;
    for (const QString& line : outputLines(output)) {
        if (!line.contains(QLatin1String(kWritingThumbnail)))
            continue;
        const qsizetype to = line.indexOf(QLatin1String(kTo), 0, Qt::CaseInsensitive);
        if (to < 0)
            continue;
        const QString file = line.mid(to + qsizetype(sizeof(kTo) - 1) + 1).trimmed();
        {
            QMutexLocker lock(&m_mutex);
            m_thumbnailFiles << file;
        }
        if (ASPlayListItem* item = itemAt(next)) {
            item->setThumbnailCacheFile(file);
            ++next;
        }
    }
}

// ---- download pass ----------------------------------------------------------

void Lintrow::downloadOperate()
{
    m_state = ASDownloaderStateDownloading;
    m_isDownloading = true;
    emit downloaderStartSignal(this);

    QString error;
    m_state = downloadEntries(m_passEntries, error);
    {
        QMutexLocker lock(&m_mutex);
        m_errorString = m_state == ASDownloaderStateCompleted ? QString() : error;
    }
    m_isDownloading = false;
}

ASDownloaderState Lintrow::downloadEntries(const QList<int>& entries, QString& error)
{
    ASDownloaderState overall = ASDownloaderStateCompleted;
    if (entries.isEmpty()) {
        error = QStringLiteral("No playlist entry is chosen for download.");
        return ASDownloaderStateFailed;
    }
    for (int index : entries) {
        // A stop ends the entry that runs and starts no other.
        if (m_terminateRequested || m_stopRequested) {
            error = QLatin1String(kStopped);
            return ASDownloaderStateTerminated;
        }
        emit downloaderEntryStartSignal(this, index);
        QString entryError;
        const ASDownloaderState outcome = downloadSingleItem(index, m_destinationFolder, &entryError);
        {
            QMutexLocker lock(&m_mutex);
            m_entryStates.insert(index, outcome);
            m_entryErrors.insert(index, outcome == ASDownloaderStateCompleted ? QString() : entryError);
        }
        emit downloaderEntryCompleteSignal(this, index, outcome);
        if (outcome == ASDownloaderStateTerminated) {
            error = entryError;
            return outcome;
        }
        if (outcome != ASDownloaderStateCompleted) {
            overall = outcome;
            error = entryError;
        }
    }
    return overall;
}

QStringList Lintrow::downloadArguments(int index, const ASVideoFormat* format, const QString& tempFile) const
{
    QString infoFile;
    {
        QMutexLocker lock(&m_mutex);
        infoFile = m_infoFile;
    }
    QStringList arguments{m_url};
    if (!infoFile.isEmpty() && QFileInfo(infoFile).size() > 0)
        arguments = QStringList{QStringLiteral("--load-info-json"), infoFile};
    arguments << QStringLiteral("-f") << format->formatCode() << QStringLiteral("-o") << asOutputTemplate(tempFile);
    const QString postProcessing = format->postProcessingOpts();
    if (!postProcessing.isNull())
        arguments << QStringLiteral("--postprocessor-args") << postProcessing;
    if (qobject_cast<const ASMergeFormat*>(format))
        arguments << QStringLiteral("--merge-output-format") << format->extension();
    if (isPlaylistDownload()) {
        QMutexLocker lock(&m_mutex);
        arguments << QStringLiteral("--playlist-items") << QString::number(m_playlistPositions.value(index, index + 1));
    }
    return arguments;
}

ASDownloaderState Lintrow::downloadSingleItem(int index, const QString& folder, QString* error)
{
    QString ignored;
    QString& reason = error ? *error : ignored;
    ASPlayListItem* item = itemAt(index);
    m_currentItem = item;
    const ASDownloaderState result = item ? downloadItem(index, item, folder, reason) : ASDownloaderStateFailed;
    if (!item)
        reason = QStringLiteral("There is no video to download.");
    m_currentItem = nullptr;
    return result;
}

ASDownloaderState Lintrow::downloadItem(int index, ASPlayListItem* item, const QString& folder, QString& reason)
{
    // Nothing chosen yet means the best entry.
    item->indexOfFormatSelected();
    const ASVideoFormat* format = item->videoFormatSelected();
    if (!format) {
        reason = QStringLiteral("The video offers no format to download.");
        return ASDownloaderStateFailed;
    }
    item->SetDownloadPathFile(QString());
    const QString extension = format->extension();
    const QString baseName = downloadBaseName(item);
    // Found out now, not after the whole download.
    reason = nameProblem(baseName, extension);
    if (reason.isEmpty())
        reason = ASSaveFolder::problem(folder, format->bytesFromFormatSize());
    if (!reason.isEmpty())
        return ASDownloaderStateFailed;

    const QString cacheFolder = QStandardPaths::standardLocations(QStandardPaths::CacheLocation).value(0);
    QDir().mkpath(cacheFolder);
    ASDownloadRunFolder::removeStale(cacheFolder);
    const ASDownloadRunFolder run(cacheFolder);
    if (!run.isValid()) {
        reason = QStringLiteral("cannot make a temporary folder in %1: %2")
                     .arg(QDir::toNativeSeparators(cacheFolder), run.errorString());
        return ASDownloaderStateFailed;
    }
    // The run's folder is its own: a fixed name is free, and the title
    // (however long, whatever it holds) stays out of the tool's path.
    const QString tempFile = run.filePath(QStringLiteral("video.") + extension);
    ASDownloaderState result = runDownloadTool(index, format, tempFile, run, reason);
    if (result == ASDownloaderStateCompleted)
        result = saveDownload(item, tempFile, QDir(folder).filePath(baseName + QLatin1Char('.') + extension), reason);
    return result;
}

ASDownloaderState Lintrow::runDownloadTool(int index, const ASVideoFormat* format, const QString& tempFile,
                                           const ASDownloadRunFolder& run, QString& reason)
{
    // What the tool's output has said so far; its end decides.
    ASDownloaderState said = ASDownloaderStateCompleted;
    QString saidReason;
    bool progressSaid = false;
    ASToolRun tool(toolProgram(), downloadArguments(index, format, tempFile));
    tool.setOutputHandler([&](const QByteArray& lines) {
        const ASDownloaderState now = parseDownloadMessage(QString::fromUtf8(lines), index, &saidReason);
        progressSaid = progressSaid || now == ASDownloaderStateDownloading;
        // An error or a login prompt stays said; progress after it does not undo it.
        if (said != ASDownloaderStateFailed && said != ASDownloaderStateLoginRequired)
            said = now;
    });
    tool.start(kStartWaitMs);
    waitForDownload(tool, run, progressSaid);

    switch (tool.ending()) {
    case ASToolRun::Ending::Stopped:
        reason = QLatin1String(kStopped);
        return ASDownloaderStateTerminated;
    case ASToolRun::Ending::TimedOut:
        reason = QStringLiteral("The download stalled: yt-dlp made no progress for %1 seconds.")
                     .arg(QString::number(double(m_stallTimeoutMs) / 1000.0, 'g', 4));
        return ASDownloaderStateFailed;
    case ASToolRun::Ending::FailedToStart:
        reason = QLatin1String(kStartFailed);
        return ASDownloaderStateFailed;
    default:
        return finishDownload(tool, said, saidReason, tempFile, reason);
    }
}

void Lintrow::waitForDownload(ASToolRun& tool, const ASDownloadRunFolder& run, const bool& progressSaid)
{
    // Stalled means: the run's files did not grow for the stall time. While
    // the tool reads the page nothing is written yet, and what it prints
    // then counts as well; once it writes, or says it does, only growth
    // counts, for a tool may go on printing progress while nothing arrives.
    QElapsedTimer sinceGrowth;
    sinceGrowth.start();
    qint64 lastBytes = 0;
    ASToolRun::waitAll({&tool}, [&] {
        if (m_stopRequested || m_terminateRequested)
            return ASToolRun::Ending::Stopped;
        if (m_stallTimeoutMs == ASINFINITETIMEOUT)
            return ASToolRun::Ending::Running;
        const qint64 bytes = run.bytes();
        if (bytes != lastBytes) {
            lastBytes = bytes;
            sinceGrowth.start();
        }
        const bool writing = bytes > 0 || progressSaid;
        const qint64 idle = writing ? sinceGrowth.elapsed() : qMin(sinceGrowth.elapsed(), tool.idleMs());
        return idle >= qint64(m_stallTimeoutMs) ? ASToolRun::Ending::TimedOut : ASToolRun::Ending::Running;
    });
}

ASDownloaderState Lintrow::finishDownload(const ASToolRun& tool, ASDownloaderState said, const QString& saidReason,
                                          const QString& tempFile, QString& reason) const
{
    // A login prompt says more than the failure it causes.
    if (said == ASDownloaderStateLoginRequired) {
        reason = saidReason;
        return said;
    }
    if (!tool.loginLine().isEmpty()) {
        reason = tool.loginLine();
        return ASDownloaderStateLoginRequired;
    }
    if (!tool.succeeded()) {
        reason = ASToolRun::plainError(tool.lastErrorLine().isEmpty() && said == ASDownloaderStateFailed
                                           ? saidReason
                                           : tool.failureReason(),
                                       m_url);
        return ASDownloaderStateFailed;
    }
    if (said == ASDownloaderStateFailed) {
        reason = ASToolRun::plainError(saidReason, m_url);
        return said;
    }
    reason = ASDownloadedFile::problem(tempFile, QFileInfo(tempFile).suffix());
    if (reason.isEmpty() && m_fileCheck) {
        // A file cut short still says "mp4" in its first bytes: only opening
        // it and reading its streams tells.
        const QString why = m_fileCheck(tempFile);
        if (!why.isEmpty())
            reason = QStringLiteral("the downloaded file is incomplete: ") + why;
    }
    return reason.isEmpty() ? ASDownloaderStateCompleted : ASDownloaderStateFailed;
}

ASDownloaderState Lintrow::saveDownload(ASPlayListItem* item, const QString& tempFile, const QString& wantedPath,
                                        QString& reason)
{
    // Named only once complete, and never over an existing file, even one
    // another download of the same video names at the same moment.
    ASOutputFile output(wantedPath);
    if (!output.create(&reason))
        return ASDownloaderStateFailed;
    // The reserved name takes the file in one move where the folders share
    // a disk, and as a copy where they do not.
    QFile::remove(output.temporaryPath());
    QFile file(tempFile);
    if (!file.rename(output.temporaryPath())) {
        reason = QStringLiteral("cannot save into %1: %2")
                     .arg(QDir::toNativeSeparators(QFileInfo(wantedPath).absolutePath()), file.errorString());
        return ASDownloaderStateFailed;
    }
    if (!output.commit(&reason))
        return ASDownloaderStateFailed;
    item->SetDownloadPathFile(output.finalPath());
    return ASDownloaderStateCompleted;
}

void Lintrow::removeThumbnails()
{
    QMutexLocker lock(&m_mutex);
    // Only what this object had written into the temporary folder.
    const QDir cache(ASUtility::cachePath());
    const QString cachePrefix = cache.absolutePath() + QLatin1Char('/');
    for (const QString& file : std::as_const(m_thumbnailFiles)) {
        if (QFileInfo(file).absoluteFilePath().startsWith(cachePrefix))
            QFile::remove(file);
    }
    for (const QString& prefix : std::as_const(m_thumbnailPrefixes)) {
        for (const QString& entry : cache.entryList({prefix + QLatin1String("*")}, QDir::Files))
            QFile::remove(cache.filePath(entry));
    }
    m_thumbnailFiles.clear();
    m_thumbnailPrefixes.clear();
    if (!m_infoFile.isEmpty())
        QFile::remove(m_infoFile);
    m_infoFile.clear();
}

void Lintrow::setDownloadSpeed(const QString& speed)
{
    QMutexLocker lock(&m_mutex);
    m_downloadSpeed = speed;
}

ASDownloaderState Lintrow::parseDownloadMessage(const QString& text, int index, QString* error)
{
    if (text.contains(QLatin1String("ERROR: Unable to download"))) {
        if (error)
            *error = lineHolding(text, QLatin1String("ERROR: Unable to download"));
        return ASDownloaderStateFailed;
    }
    if (text.contains(QLatin1String("--username"))) {
        if (error)
            *error = lineHolding(text, QLatin1String("--username"));
        return ASDownloaderStateLoginRequired;
    }
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.size() <= 1)
            continue;
        if (line.contains(QLatin1String(kDownloadingWebpage)) || line.contains(QLatin1String("Downloading "))
            || line.contains(QLatin1String("Extracting ")) || line.contains(QLatin1String("Destination: ")))
            continue;
        if (line.contains(QLatin1String("has already been downloaded")))
            return ASDownloaderStateCompleted;
        if (parseToolProgress(line, index) || parseEncoderProgress(line, index))
            return ASDownloaderStateDownloading;
    }
    return ASDownloaderStateCompleted;
}

bool Lintrow::parseToolProgress(const QString& line, int index)
{
    if (!line.contains(QLatin1String("[download]")) || !line.contains(QLatin1String("% of "))
        || !(line.contains(QLatin1String(" at ")) || line.contains(QLatin1String(" in "))))
        return false;
    // Without a terminal the tool separates its progress records by carriage
    // returns; any white space splits tokens, and the latest record wins.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    int progress = 0;
    QString speed;
    for (const QString& token : line.split(blanks, Qt::SkipEmptyParts)) {
        if (token.size() <= 1)
            continue;
        const qsizetype percent = token.indexOf(QLatin1Char('%'));
        if (percent >= 0)
            progress = int(token.left(percent).toFloat());
        else if (token.contains(QLatin1String("/s")))
            speed = token;
    }
    setDownloadSpeed(speed);
    emit downloaderProgress(this, progress, index, speed);
    return true;
}

bool Lintrow::parseEncoderProgress(const QString& line, int index)
{
    for (const char* key : {"frame=", "fps=", "time=", "size=", "speed=", "bitrate="}) {
        if (!line.contains(QLatin1String(key)))
            return false;
    }
    const qsizetype timeAt = line.indexOf(QLatin1String("time=")) + 5;
    const int elapsed = durationFromString(line.mid(timeAt, 11));
    const qsizetype rateAt = line.indexOf(QLatin1String("bitrate=")) + 8;
    const qsizetype rateEnd = line.indexOf(QLatin1String("speed=")) - 1;
    const QString rate = rateEnd > rateAt ? line.mid(rateAt, rateEnd - rateAt).trimmed() : QString();
    const int itemDuration = m_currentItem ? m_currentItem->duration() : 0;
    const float progress = itemDuration > 0 ? float(elapsed) * 100.0f / float(itemDuration) : 0.0f;
    setDownloadSpeed(rate);
    emit downloaderProgress(this, double(progress), index, rate);
    return true;
}
