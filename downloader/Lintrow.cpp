#include "Lintrow.h"

#include "ASDownloaderLog.h"
#include "ASMergeFormat.h"
#include "ASPlatform.h"
#include "ASUtility.h"
#include "ASVideoFormat.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

#include <climits>
#include <memory>

namespace {

const char kAvailableFormats[] = "Available formats for";
const char kDownloadingPlaylist[] = "Downloading playlist: ";
const char kDownloadingWebpage[] = "Downloading webpage";
const char kWritingThumbnail[] = "Writing video thumbnail";
const char kTo[] = "to:";
const char kStartFailed[] = "start process failed!";
const char kTimedOut[] = "The operation timed out!";

// The tool is waited for in these slices so that a stop request is noticed.
const int kInfoWaitSliceMs = 100;
const int kStartWaitMs = 30000;
const int kDownloadWaitMs = 3000;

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

// The last "ERROR:" line of the tool's error output; empty when none.
QString lastErrorLine(const QString& errors)
{
    const QStringList lines = outputLines(errors);
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (line->startsWith(QLatin1String("ERROR:")))
            return line->trimmed();
    }
    return QString();
}

// The name both the temporary and the final file are given; a video whose
// name query failed still gets a visible file.
QString downloadBaseName(const ASPlayListItem* item)
{
    return item->filename().isEmpty() ? QStringLiteral("video") : item->filename();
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
}

Lintrow::~Lintrow()
{
    m_stopRequested = true;
    m_terminateRequested = true;
    wait();
    qDeleteAll(m_playlistItems);
}

void Lintrow::loadInfo()
{
    if (isRunning())
        return;
    m_operation = InfoOperation;
    start();
}

bool Lintrow::downloadToFolder(const QString& folder)
{
    if (folder.isEmpty() || isRunning())
        return false;
    m_operation = DownloadOperation;
    m_destinationFolder = folder;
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
    if (m_operation == InfoOperation)
        loadInfoOperate();
    else if (m_operation == DownloadOperation)
        downloadOperate();
}

// ---- information pass -------------------------------------------------------

void Lintrow::loadInfoOperate()
{
    m_state = ASDownloaderStateLoadingInfo;
    QString error;
    getFormatListFromServer(&error);
    const int count = numberOfVideoInPlaylist();
    if (count > 0) {
        {
            QMutexLocker lock(&m_mutex);
            for (int i = 0; i < count; ++i)
                m_downloadIndexset.insert(i);
        }
        getFileNameFromServer(&error);
        getDurationFromServer(&error);
        getThumbnailFromServer(&error);
        m_state = ASDownloaderStateInfoLoaded;
    }
    {
        QMutexLocker lock(&m_mutex);
        m_errorString = error;
    }
    emit loadInfoComplteSignal(this);
}

QStringList Lintrow::queryArguments(const QString& query) const
{
    QStringList arguments{query};
    if (!m_canDownloadPlaylist)
        arguments << QStringLiteral("--no-playlist");
    return arguments;
}

bool Lintrow::waitForInfoRun(QProcess& process) const
{
    const qint64 limit = m_timeoutMs == ASINFINTETIMEOUT ? -1 : qint64(qMin<quint32>(m_timeoutMs, INT_MAX));
    QElapsedTimer clock;
    clock.start();
    while (!m_stopRequested) {
        qint64 slice = kInfoWaitSliceMs;
        if (limit >= 0)
            slice = qMin(slice, limit - clock.elapsed());
        if (slice < 0)
            return false;
        // False also when the tool has already ended, which is what we wait for.
        if (process.waitForFinished(int(slice)) || process.state() == QProcess::NotRunning)
            return true;
        if (limit >= 0 && clock.elapsed() >= limit)
            return false;
    }
    return false;
}

QString Lintrow::getInfoFromServer(const QStringList& arguments, QString* error)
{
    QProcess process;
    process.start(toolProgram(), QStringList(arguments) << m_url, QIODevice::ReadWrite);
    if (!process.waitForStarted(kStartWaitMs)) {
        if (error)
            *error = QLatin1String(kStartFailed);
        return QString();
    }
    process.closeWriteChannel();
    if (!waitForInfoRun(process)) {
        process.kill();
        process.waitForFinished();
        if (error)
            *error = QLatin1String(kTimedOut);
        return QString();
    }
    int usedFallback = 0;
    const QString output = ASUtility::toUnicode(process.readAllStandardOutput(), usedFallback);
    const QString errors = ASUtility::toUnicode(process.readAllStandardError(), usedFallback);
    if (!errors.isEmpty())
        qCDebug(lcLintrow).noquote() << "tool error output: " + errors;
    // A query the tool failed keeps the tool's own complaint as the reason.
    if (error && (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)) {
        const QString complaint = lastErrorLine(errors);
        if (!complaint.isEmpty())
            *error = complaint;
    }
    return output;
}

void Lintrow::finishItem(ASPlayListItem* item)
{
    std::unique_ptr<ASPlayListItem> owned(item);
    if (!owned || owned->numberOfOriFormats() == 0)
        return;
    owned->mergeAndFilterOrignalFmt();
    // Created here on the worker thread; read on the owner's.
    owned->moveToThread(thread());
    QMutexLocker lock(&m_mutex);
    m_playlistItems.append(owned.release());
}

void Lintrow::getFormatListFromServer(QString* error)
{
    const QString output = getInfoFromServer(queryArguments(QStringLiteral("--list-formats")), error);
    qCDebug(lcLintrow).noquote() << "get format: " + output;

    ASPlayListItem* current = nullptr;
    QString header;
    for (const QString& line : outputLines(output)) {
        const qsizetype playlistAt = line.indexOf(QLatin1String(kDownloadingPlaylist));
        if (line.contains(QLatin1String(kAvailableFormats))) {
            finishItem(current);
            current = new ASPlayListItem;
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
    finishItem(current);
}

void Lintrow::getFileNameFromServer(QString* error)
{
    const QString output = getInfoFromServer(queryArguments(QStringLiteral("--get-filename")), error);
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
        QString name = ASUtility::withoutExtension(fileNamePart(line));
        // A name that is nothing but the URL's tail is kept whole.
        const int tail = commonSuffix(name, m_url);
        if (tail > 0 && tail < name.size())
            name.chop(tail);
        item->setFilename(name);
    }
}

void Lintrow::getDurationFromServer(QString* error)
{
    const QString output = getInfoFromServer(queryArguments(QStringLiteral("--get-duration")), error);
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

void Lintrow::getThumbnailFromServer(QString* error)
{
    const QString uuid = uuidString();
    QStringList arguments{QStringLiteral("--write-thumbnail"), QStringLiteral("-o")};
    if (m_canDownloadPlaylist) {
        arguments << asOutputTemplate(ASUtility::cachePath()) + QLatin1String("/%(title)s-%(id)s.%(ext)s")
                  << QStringLiteral("--skip-download");
    } else {
        arguments << asOutputTemplate(createUniformFilename(ASUtility::cachePath(), uuid, QStringLiteral("jpg")))
                  << QStringLiteral("--skip-download") << QStringLiteral("--no-playlist");
    }
    const QString output = getInfoFromServer(arguments, error);
    qCDebug(lcLintrow).noquote() << "get thumbnail: " + output;
    if (output.size() <= 1)
        return;
    int next = 0;
    for (const QString& line : outputLines(output)) {
        if (!line.contains(QLatin1String(kWritingThumbnail)))
            continue;
        ASPlayListItem* item = itemAt(next);
        if (!item)
            break;
        const qsizetype to = line.indexOf(QLatin1String(kTo), 0, Qt::CaseInsensitive);
        if (to < 0)
            continue;
        item->setThumbnialCacheFile(line.mid(to + qsizetype(sizeof(kTo) - 1) + 1).trimmed());
        ++next;
    }
}

// ---- download pass ----------------------------------------------------------

void Lintrow::downloadOperate()
{
    m_state = ASDownloaderStateDownloading;
    m_terminateRequested = false;
    m_isDownloading = true;
    emit downloaderStartSignal(this);

    QString error;
    if (m_canDownloadPlaylist && numberOfVideoInPlaylist() > 1) {
        error = QStringLiteral("Can't download play list.");
        qCWarning(lcLintrow).noquote() << error;
    } else {
        m_state = downloadSingleItem(0, m_destinationFolder, &error);
    }
    {
        QMutexLocker lock(&m_mutex);
        m_errorString = m_state == ASDownloaderStateCompleted ? QString() : error;
    }
    m_isDownloading = false;
    emit downloaderCompleteSignal(this, state());
}

ASDownloaderState Lintrow::downloadSingleItem(int index, const QString& folder, QString* error)
{
    QString ignored;
    QString& reason = error ? *error : ignored;
    ASPlayListItem* item = itemAt(index);
    m_currentItem = item;
    if (!item) {
        reason = QStringLiteral("There is no video to download.");
        return ASDownloaderStateFailed;
    }
    // Nothing chosen yet means the best entry.
    item->indexOfFormatSelected();
    const ASVideoFormat* format = item->videoFormatSelected();
    if (!format) {
        reason = QStringLiteral("The video offers no format to download.");
        return ASDownloaderStateFailed;
    }
    item->SetDownloadPathFile(QString());

    const QString cacheFolder = QStandardPaths::standardLocations(QStandardPaths::CacheLocation).value(0);
    QDir().mkpath(cacheFolder);
    const QString extension = format->extension();
    const QString baseName = downloadBaseName(item);
    const QString tempFile = makeUniqueFileName(cacheFolder, baseName, extension);

    QStringList arguments{m_url, QStringLiteral("-f"), format->formatCode(), QStringLiteral("-o"), asOutputTemplate(tempFile)};
    const QString postProcessing = format->postProcessingOpts();
    if (!postProcessing.isNull())
        arguments << QStringLiteral("--postprocessor-args") << postProcessing;
    if (qobject_cast<const ASMergeFormat*>(format))
        arguments << QStringLiteral("--merge-output-format") << extension;

    ASDownloaderState result = ASDownloaderStateCompleted;
    bool done = false;
    QProcess process;
    const QList<QMetaObject::Connection> handlers{
        connect(&process, &QProcess::readyReadStandardOutput, &process, [&] {
            result = parseDownloadMessage(QString::fromUtf8(process.readAllStandardOutput()), index, &reason);
        }, Qt::DirectConnection),
        connect(&process, &QProcess::readyReadStandardError, &process, [&] {
            const QString text = QString::fromUtf8(process.readAllStandardError());
            // The tool asks for an account on its error channel too.
            result = text.contains(QLatin1String("--username")) ? ASDownloaderStateLoginRequired : ASDownloaderStateFailed;
            // A later warning does not hide an earlier error.
            const QString complaint = lastErrorLine(text);
            if (!complaint.isEmpty())
                reason = complaint;
            else if (!reason.startsWith(QLatin1String("ERROR:")))
                reason = text.trimmed();
        }, Qt::DirectConnection),
        connect(&process, &QProcess::finished, &process, [&] {
            done = true;
            const QString finalPath = makeUniqueFileName(folder, baseName, extension);
            const ASDownloaderState copied = CopyDownloadTempFile(tempFile, finalPath);
            if (copied == ASDownloaderStateCompleted) {
                item->SetDownloadPathFile(finalPath);
                QFile::remove(tempFile);
                result = copied;
                return;
            }
            if (!QFileInfo::exists(tempFile)) {
                if (reason.isEmpty())
                    reason = QStringLiteral("The tool left no downloaded file.");
            } else {
                reason = QStringLiteral("Failed to copy file %1 to %2").arg(tempFile, finalPath);
            }
            // A login prompt says more than the missing file it causes.
            if (result != ASDownloaderStateLoginRequired)
                result = copied;
        }, Qt::DirectConnection),
        connect(&process, &QProcess::started, &process, [] { qCDebug(lcLintrow) << "started"; }, Qt::DirectConnection),
        connect(&process, &QProcess::errorOccurred, &process, [&](QProcess::ProcessError failure) {
            qCDebug(lcLintrow).noquote() << process.errorString();
            if (failure == QProcess::FailedToStart) {
                done = true;
                result = ASDownloaderStateFailed;
                reason = QLatin1String(kStartFailed);
            }
        }, Qt::DirectConnection),
    };

    process.start(toolProgram(), arguments, QIODevice::ReadWrite);
    if (!process.waitForFinished(kDownloadWaitMs)) {
        while (!done) {
            if (m_terminateRequested) {
                // Stopped: the tool's end must not run the copy.
                for (const QMetaObject::Connection& handler : handlers)
                    disconnect(handler);
                process.kill();
                process.waitForFinished();
                QFile::remove(tempFile);
                QFile::remove(tempFile + QLatin1String(".part"));
                reason = QStringLiteral("The download was stopped.");
                result = ASDownloaderStateTerminated;
                break;
            }
            if (process.state() == QProcess::NotRunning && !done) {
                // Never started, so no finish notice will come.
                result = ASDownloaderStateFailed;
                reason = QLatin1String(kStartFailed);
                break;
            }
            process.waitForFinished(kDownloadWaitMs);
        }
    }
    m_currentItem = nullptr;
    return result;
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
