/*
 * Wraps one conversion item, a listed file or an item without a path: it owns a reference-counted
 * source, the editor context holding its edits, and an editing reader built over both, through
 * which the transcoder reads edited frames and packets. use() opens the source on a pool thread
 * when none is open, and unuse() lowers a user count that decides when it may close again; while
 * closed, the duration, stream flags and info texts cached by prepare() still answer. Output goes
 * through an ASOutputFile: beginOutput gives a temporary path, finishOutput commits or discards it
 * and sets the final state. The player methods read the unedited source for audio and seeking.
 */
#include "JTMedia.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include <cmath>
#include <utility>

#include "ASAudioDescription.h"
#include "ASAudioFrame.h"
#include "ASCodecMeta.h"
#include "ASDisposer.h"
#include "ASEditingSource.h"
#include "ASFormatDescription.h"
#include "ASIOSource.h"
#include "ASOutputFile.h"
#include "ASTimebase.h"
#include "ASVideoDescription.h"
#include "ASVideoEditorContext.h"
#include "ASVideoSettingsCut.h"
#include "ASVideoFrame.h"
#include "ASVideoFrameToolQT.h"
#include "JTOutputNaming.h"
#include "JTUtility.h"

namespace {
// The thumbnail is only ever drawn small; keep memory low for long lists.
constexpr int kThumbnailMaxWidth = 320;
constexpr int kThumbnailMaxHeight = 180;

template <typename T> void releaseIf(T*& object)
{
    // Null-safe; the pointer is always cleared, so a second call does nothing.
    if (object)
        object->release();
    object = nullptr;
}
} // namespace

// Each item starts with empty edits of its own, so m_context is not null for cut calls and the
// reader.
JTMedia::JTMedia()
    : m_context(new ASVideoEditorContext())
{
}

JTMedia::~JTMedia()
{
    // Player descriptions and the reader go before the context and source they were built from.
    releaseIf(m_playerAudio);
    releaseIf(m_playerVideo);
    releaseIf(m_reader);
    releaseIf(m_context);
    releaseIf(m_source);
    releaseIf(m_format);
    delete m_thumbnail;
}

void JTMedia::setSource(ASTranscodingSource* source, bool valid)
{
    // The reader wraps the old source, so it goes first; the new source's reference is taken over,
    // not retained.
    releaseIf(m_reader);
    releaseIf(m_source);
    m_source = source;
    m_valid = valid;
    // Without a source there is no reader, and the forwarding methods below answer with their
    // closed-state defaults.
    if (m_source)
        m_reader = new ASEditingSource(m_source, m_context);
}

void JTMedia::setEditorContext(ASVideoEditorContext* context)
{
    if (!context || context == m_context)
        return;
    // Null and the current context change nothing; a new one is retained before the old is
    // released, and the reader is rebuilt so reads see the new edits.
    context->retain();
    releaseIf(m_reader);
    releaseIf(m_context);
    m_context = context;
    if (m_source)
        m_reader = new ASEditingSource(m_source, m_context);
}

void JTMedia::setFormat(const ASFormatDescription* preset)
{
    if (!preset)
        return;
    // The preset is copied, so the caller keeps its own; the copy is made before the old one is
    // dropped.
    ASFormatDescription* copy = new ASFormatDescription(*preset);
    releaseIf(m_format);
    m_format = copy;
}

void JTMedia::setCut(int64_t start, int64_t end)
{
    ASVideoSettingsCut* cut = m_context->cutModel();
    // The cut model gets the duration, from the reader or the cached one when closed, before its
    // start and end.
    cut->setTotalTime(static_cast<int64_t>(getFileDuration()));
    cut->setStartTime(start);
    cut->setEndTime(end);
}

int64_t JTMedia::cutStart() const
{
    if (m_reader)
        return m_reader->cutStart();
    const int64_t start = m_context->cutModel()->startTime();
    // Without a reader a start below 1 tick, negative included, counts as 0.
    return start >= 1 ? start : 0;
}

int64_t JTMedia::cutEnd() const { return m_context->cutModel()->endTime(); }

int64_t JTMedia::cutLength()
{
    if (m_reader)
        return m_reader->cutLength();
    const int64_t end = m_context->cutModel()->endTime();
    // Closed, the length is end minus start when an end is set, else the cached duration; e.g.
    // start 2 s and end 10 s give 8 s, in ticks.
    return end > 0 ? end - cutStart() : static_cast<int64_t>(m_duration);
}

int64_t JTMedia::mergeLength() { return cutLength(); }

int64_t JTMedia::fileSize() const { return m_path.isEmpty() ? 0 : QFileInfo(m_path).size(); }

// --- info texts ---

QString JTMedia::title() { return defaultOutputName(); }

QString JTMedia::containerName() const
{
    return m_path.isEmpty() ? QStringLiteral("vob") : QFileInfo(m_path).suffix();
}

QString JTMedia::resolutionText()
{
    if (!m_source)
        return QStringLiteral("Unknown");
    ASVideoDescription* video = m_source->videoDescription();
    if (video) {
        const QString text = QStringLiteral("%1x%2").arg(video->displayWidth()).arg(video->displayHeight());
        video->release();
        return text;
    }
    // The thumbnail's size stands in only when it came from a video frame, never the default
    // picture.
    if (m_thumbnail && m_thumbnailFromFrame) {
        qInfo().noquote() << "Warning, unknown video stream description, using thumbnial size.";
        return QStringLiteral("%1x%2").arg(m_thumbnail->width()).arg(m_thumbnail->height());
    }
    qInfo().noquote() << "Warning, unknown video stream description.";
    return QStringLiteral("Unknown");
}

QString JTMedia::lengthText()
{
    int64_t ticks = m_source ? static_cast<int64_t>(m_source->getFileDuration()) : 0;
    if (ticks < 0)
        ticks = 0;
    // Whole seconds, truncated; e.g. 3725 s prints as "01:02:05".
    const int64_t seconds = ticks / ASTimebase;
    return QString::asprintf("%02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
}

QString JTMedia::sizeText()
{
    const double mb = double(fileSize()) / 1048576.0;
    // Sizes are counted in 1048576-byte units; from 1000 on they print divided by 1024, e.g. 1500
    // as "1.46 GB".
    if (mb < 1000)
        return QString::number(mb, 'f', 2) + QStringLiteral(" MB");
    return QString::number(mb / 1024.0, 'f', 2) + QStringLiteral(" GB");
}

QString JTMedia::bitRateText()
{
    if (!m_source)
        return QStringLiteral("0");
    ASVideoDescription* video = m_source->videoDescription();
    ASAudioDescription* audio = m_source->audioDescription();
    if (!video && !audio)
        return QStringLiteral("0");
    int64_t bits = 0;
    if (video) {
        bits += video->bitRate();
        video->release();
    }
    if (audio) {
        bits += audio->bitRate();
        audio->release();
    }
    // With no stream bit rate, the file's average is used: 10,000,000 bytes over 10 s give
    // 8,000,000 bit/s, shown as "8.00 Mbit/s".
    if (bits == 0) {
        // Below one second the whole file counts as one second.
        const int64_t seconds = std::max<int64_t>(1, int64_t(m_source->getFileDuration()) / ASTimebase);
        bits = fileSize() * 8 / seconds;
    }
    return QString::number(double(bits) / 1000000.0, 'f', 2) + QStringLiteral(" Mbit/s");
}

QString JTMedia::frameRateText()
{
    return m_source ? QString::number(m_source->getVideoFrameRate(), 'f', 2) : QString();
}

QString JTMedia::codecInfo()
{
    QString text;
    if (!m_source)
        return text;
    if (ASVideoDescription* video = m_source->videoDescription()) {
        text += QString::fromUtf8(ASCodecMeta::codecIdToString(video->codecID())) + QLatin1Char('\n');
        video->release();
    }
    if (ASAudioDescription* audio = m_source->audioDescription()) {
        // Audio prints as codec, rate in kHz to one decimal and channel name, e.g. 44100 Hz as
        // "44.1kHz".
        text += QString::fromUtf8(ASCodecMeta::codecIdToString(audio->codecID())) + QLatin1Char(' ')
            + QString::number(audio->sampleRate() / 1000.0, 'f', 1) + QStringLiteral("kHz ")
            + QString::fromUtf8(audio->channelName());
        audio->release();
    }
    return text;
}

bool JTMedia::makeThumbnail()
{
    if (!m_source)
        return false;
    ASVideoFrame* frame = nullptr;
    if (m_source->hasVideoStream()) {
        // The frame comes from a third of the way in, and the source is put back at its start for
        // later readers.
        m_source->seekTo(static_cast<int64_t>(float(m_source->getFileDuration()) / 3.0f));
        frame = m_source->nextVideo();
        m_source->seekTo(0);
    }
    QImage image;
    if (frame) {
        ASVideoFrameToolQT tool;
        image = tool.convertFrameToBitmap(frame);
        frame->release();
    }
    m_thumbnailFromFrame = !image.isNull();
    // Without a frame a built-in picture stands in, a disc one for DVD titles; a frame wider than
    // 320 or taller than 180 is scaled down to fit both, keeping its shape, e.g. 1280x720 to
    // 320x180.
    if (image.isNull())
        image = QImage(isDVDTitle() ? QStringLiteral(":/assert/dvdThumb.png")
                                    : QStringLiteral(":/assert/mediaDefaultThumbnail.png"));
    else if (image.width() > kThumbnailMaxWidth || image.height() > kThumbnailMaxHeight)
        image = image.scaled(kThumbnailMaxWidth, kThumbnailMaxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    delete m_thumbnail;
    m_thumbnail = new QImage(image);
    return true;
}

void JTMedia::setThumbnail(const QImage& image, bool fromFrame)
{
    delete m_thumbnail;
    m_thumbnail = new QImage(image);
    m_thumbnailFromFrame = fromFrame;
}

QImage JTMedia::thumbnailImage()
{
    if (!m_thumbnail)
        makeThumbnail();
    return m_thumbnail ? *m_thumbnail : QImage();
}

void JTMedia::prepare()
{
    // The thumbnail comes first because resolutionText may fall back on its size.
    thumbnailImage();
    // Duration and stream flags are kept so the item can answer them after its source is closed.
    if (m_reader) {
        m_duration = m_reader->getFileDuration();
        m_hasVideo = m_reader->hasVideoStream();
        m_hasAudio = m_reader->hasAudioStream();
    }
    m_info.title = title();
    m_info.container = containerName();
    m_info.resolution = resolutionText();
    m_info.length = lengthText();
    m_info.frameRate = frameRateText();
    m_info.bitRate = bitRateText();
    m_info.size = sizeText();
    m_info.codec = codecInfo();
}

// --- the open source ---

void JTMedia::use(QObject* context, const std::function<void(bool)>& ready)
{
    // Each call counts one user, matched by one unuse(); an open source answers at once, on the
    // caller's stack.
    ++m_users;
    if (m_reader) {
        ready(true);
        return;
    }
    m_waiters.append(Waiter{context, ready});
    // Only one open runs at a time; later callers wait in m_waiters.
    if (m_opening)
        return;
    m_opening = true;
    // The item stays alive while its source opens.
    retain();
    QThreadPool::globalInstance()->start([this]() {
        // openSource runs on a pool thread; its result comes back to this object's thread by a
        // queued call, after which the reference taken above is dropped.
        ASTranscodingSource* source = openSource();
        QMetaObject::invokeMethod(
            this, [this, source]() {
                sourceOpened(source);
                release();
            },
            Qt::QueuedConnection);
    });
}

void JTMedia::sourceOpened(ASTranscodingSource* source)
{
    m_opening = false;
    if (source)
        setSource(source, true);
    // Waiters are taken out first, so one that calls use() again goes into a fresh list.
    const QList<Waiter> waiters = std::exchange(m_waiters, {});
    for (const Waiter& waiter : waiters) {
        // A waiter whose context is gone is not called and its use is given back; a waiter told
        // false still holds its use and must call unuse(), as JTEditor does.
        if (waiter.context)
            waiter.ready(source != nullptr);
        else if (m_users > 0)
            --m_users;
    }
    // If every waiter went away, the source just opened closes again here.
    closeIfUnused();
}

void JTMedia::unuse()
{
    if (m_users > 0)
        --m_users;
    closeIfUnused();
}

void JTMedia::closeIfUnused()
{
    // The source stays open while anyone uses it, while an open is under way, or when canReopen()
    // is false.
    if (m_users > 0 || m_opening || !m_source || !canReopen())
        return;
    ASEditingSource* reader = std::exchange(m_reader, nullptr);
    ASTranscodingSource* source = std::exchange(m_source, nullptr);
    // Player descriptions come from this source, so they go with it.
    releaseIf(m_playerAudio);
    releaseIf(m_playerVideo);
    // Freeing a demuxer joins its decoders' threads: not on the GUI thread.
    ASDisposer::dispose([reader, source]() {
        if (reader)
            reader->release();
        if (source)
            source->release();
    });
}

// --- output naming ---

QString JTMedia::defaultOutputName()
{
    // The name starts from the file name with its extension; an item without a path is named
    // "Merged" plus JTOutputNaming's time suffix.
    if (!m_path.isEmpty())
        return QFileInfo(m_path).fileName();
    return QStringLiteral("Merged") + JTOutputNaming::timeSuffix();
}

QString JTMedia::outputFolder() const
{
    const QString root = JTUtility::convertedPath();
    return m_outputSubfolder.isEmpty() ? root : root + QLatin1Char('/') + m_outputSubfolder;
}

QString JTMedia::outputPath()
{
    // Computed once, then kept: the name and extension chosen on the first call hold until
    // resetForAnotherRun clears the path.
    if (!m_outputPath.isEmpty())
        return m_outputPath;
    const QString folder = outputFolder();
    if (m_outputName.isEmpty())
        m_outputName = JTOutputNaming::baseName(defaultOutputName());
    const QString extension = m_format ? QString::fromLatin1(m_format->getExtension()) : QStringLiteral("mp4");
    m_outputPath = JTOutputNaming::outputPath(folder, m_outputName, extension);
    return m_outputPath;
}

void JTMedia::resetForAnotherRun()
{
    setState(JTMediaStateReady);
    m_failure.clear();
    m_warning.clear();
    m_workSeconds = 0;
    // Clearing the path lets the next outputPath pick it anew; the chosen base name is kept.
    m_outputPath.clear();
}

// Unlike outputPath, fixes neither the name nor the path.
QString JTMedia::predictedOutputPath()
{
    if (!m_outputPath.isEmpty())
        return m_outputPath;
    const QString extension = m_format ? QString::fromLatin1(m_format->getExtension()) : QStringLiteral("mp4");
    return JTOutputNaming::outputPath(outputFolder(),
                                      m_outputName.isEmpty() ? JTOutputNaming::baseName(defaultOutputName()) : m_outputName,
                                      extension);
}

QString JTMedia::beginOutput(QString* problem)
{
    // A mirrored subfolder is made as the first file goes into it.
    if (!m_outputSubfolder.isEmpty() && !QDir().mkpath(outputFolder())) {
        *problem = tr("cannot create the folder %1").arg(QDir::toNativeSeparators(outputFolder()));
        return QString();
    }
    // The output file is made for the final path; the encoder writes to the temporary path
    // returned here.
    m_output = std::make_unique<ASOutputFile>(outputPath());
    if (m_output->create(problem))
        return m_output->temporaryPath();
    m_output.reset();
    return QString();
}

QString JTMedia::temporaryOutputPath() const
{
    return m_output ? m_output->temporaryPath() : QString();
}

void JTMedia::restoreFinished(JTMediaState state, const QString& output, const QString& failure)
{
    // A completed entry without an output, or any other state, leaves the item unchanged.
    if (state == JTMediaStateCompleted && !output.isEmpty()) {
        m_outputPath = output;
        setState(JTMediaStateCompleted);
    } else if (state == JTMediaStateFailed) {
        m_failure = failure;
        setState(JTMediaStateFailed);
    }
}

bool JTMedia::commitOutput(QString* problem)
{
    if (!m_output) {
        *problem = tr("the output was never created");
        return false;
    }
    // The final path is taken from the output file after commit, not recomputed.
    const bool named = m_output->commit(problem);
    if (named)
        m_outputPath = m_output->finalPath();
    m_output.reset();
    return named;
}

void JTMedia::discardOutput() { m_output.reset(); }

bool JTMedia::finishOutput(bool succeeded)
{
    QString problem;
    if (succeeded && commitOutput(&problem)) {
        setState(JTMediaStateCompleted);
        return true;
    }
    // When the conversion itself failed, problem is empty and a reason set earlier stays.
    if (!problem.isEmpty())
        setFailureReason(problem);
    discardOutput();
    setState(JTMediaStateFailed);
    return false;
}

// --- the transcoding side ---

bool JTMedia::seekTo(int64_t time) { return m_reader && m_reader->seekTo(time); }

ASAudioFrame* JTMedia::nextAudio() { return m_reader ? m_reader->nextAudio() : nullptr; }

ASVideoFrame* JTMedia::nextVideo() { return m_reader ? m_reader->nextVideo() : nullptr; }

ASSubtitleFrame* JTMedia::nextSubtitle() { return m_reader ? m_reader->nextSubtitle() : nullptr; }

// Closed, duration and stream flags answer from what prepare() cached.
uint64_t JTMedia::getFileDuration() { return m_reader ? m_reader->getFileDuration() : m_duration; }

int JTMedia::subtitleCodecID() const { return m_reader ? m_reader->subtitleCodecID() : 0; }

ASCodecID JTMedia::audioCodecID() { return m_reader ? m_reader->audioCodecID() : ASCodecID(); }

ASCodecID JTMedia::videoCodecID() { return m_reader ? m_reader->videoCodecID() : ASCodecID(); }

bool JTMedia::hasSubtitleStream() const { return m_reader && m_reader->hasSubtitleStream(); }

ASIOSource* JTMedia::ioSource() { return m_reader ? m_reader->ioSource() : nullptr; }

AVBufferRef* JTMedia::contextBufferRef() { return m_reader ? m_reader->contextBufferRef() : nullptr; }

ASBufferSrcParameter* JTMedia::bufferSrcParameterFromStream(int stream) const
{
    return m_reader ? m_reader->bufferSrcParameterFromStream(stream) : nullptr;
}

ASAudioDescription* JTMedia::audioDescription() const { return m_reader ? m_reader->audioDescription() : nullptr; }

ASVideoDescription* JTMedia::videoDescription() const { return m_reader ? m_reader->videoDescription() : nullptr; }

bool JTMedia::hasVideoStream() { return m_reader ? m_reader->hasVideoStream() : m_hasVideo; }

bool JTMedia::hasAudioStream() { return m_reader ? m_reader->hasAudioStream() : m_hasAudio; }

// Closed, decodeEnd reports the end, so a reading loop stops.
bool JTMedia::decodeEnd(ASMediaType type) { return !m_reader || m_reader->decodeEnd(type); }

float JTMedia::getVideoFrameRate() { return m_reader ? m_reader->getVideoFrameRate() : 0.0f; }

int64_t JTMedia::getVideoFrameRateNum() const { return m_reader ? m_reader->getVideoFrameRateNum() : 0; }

int64_t JTMedia::getVideoFrameRateDen() const { return m_reader ? m_reader->getVideoFrameRateDen() : 0; }

const char* JTMedia::inputFormatName() const { return m_reader ? m_reader->inputFormatName() : ""; }

std::string JTMedia::sourceFailureReason() const
{
    return m_reader ? m_reader->sourceFailureReason() : std::string();
}

int64_t JTMedia::getStartTime(ASMediaType type) { return m_reader ? m_reader->getStartTime(type) : 0; }

const AVCodecParameters* JTMedia::streamParameters(ASMediaType type, AVRational* timeBase) const
{
    return m_reader ? m_reader->streamParameters(type, timeBase) : nullptr;
}

bool JTMedia::canCopyStream(ASMediaType type) const { return m_reader && m_reader->canCopyStream(type); }

AVPacket* JTMedia::nextPacket(ASMediaType type) { return m_reader ? m_reader->nextPacket(type) : nullptr; }

// --- the player side ---

ASAudioDescription* JTMedia::playerAudioDescription()
{
    // The player's audio description comes from the source itself and is kept until the source
    // closes.
    if (!m_playerAudio && m_source)
        m_playerAudio = m_source->audioDescription();
    return m_playerAudio;
}

ASVideoDescription* JTMedia::playerVideoDescription()
{
    // After the first frame the edited size is known; it wins over the source's.
    const ASVideoFrame* first = m_reader ? m_reader->firstVideoFrame() : nullptr;
    if (first && first->description()) {
        ASVideoDescription* edited
            = new ASVideoDescription(*static_cast<const ASVideoDescription*>(first->description()));
        releaseIf(m_playerVideo);
        m_playerVideo = edited;
    } else if (!m_playerVideo && m_source) {
        m_playerVideo = m_source->videoDescription();
    }
    return m_playerVideo;
}

// Player seeks go to the unedited source: 0 on success, -1 otherwise.
int JTMedia::playerSeek(long long ticks) { return m_source && m_source->seekTo(ticks) ? 0 : -1; }

bool JTMedia::playerHasAudio()
{
    ASIOSource* io = m_source ? m_source->ioSource() : nullptr;
    // Stream counts from the source's I/O layer decide when it has one; otherwise the source's own
    // flags do.
    return io ? io->getNumberOfAudioStream() != 0 : (m_source && m_source->hasAudioStream());
}

bool JTMedia::playerHasVideo()
{
    ASIOSource* io = m_source ? m_source->ioSource() : nullptr;
    return io ? io->getNumberOfVideoStream() != 0 : (m_source && m_source->hasVideoStream());
}

int JTMedia::playerResult(bool gotFrame, ASMediaType type, int64_t pts)
{
    // 0 delivers a frame, 1 means the stream or the cut ended, -1 that no frame came before the
    // stream's end.
    if (!gotFrame)
        return m_source && m_source->decodeEnd(type) ? 1 : -1;
    const int64_t end = cutEnd();
    // A frame stamped past a set cut end ends playback, e.g. with the end at 10 s a frame just
    // after 10 s returns 1.
    if (end > 0 && pts > end)
        return 1;
    return 0;
}

int JTMedia::playerNextAudioFrame(ASAudioFrame** out)
{
    *out = nullptr;
    // Audio comes from the source, unedited, while video below goes through the reader with the
    // edits.
    ASAudioFrame* frame = m_source ? m_source->nextAudio() : nullptr;
    const int result = playerResult(frame != nullptr, ASMediaTypeAudio, frame ? frame->getFramePts() : 0);
    // Only a frame with result 0 is handed out; any other is released here.
    if (result == 0)
        *out = frame;
    else if (frame)
        frame->release();
    return result;
}

int JTMedia::playerNextVideoFrame(ASVideoFrame** out)
{
    *out = nullptr;
    ASVideoFrame* frame = nextVideo();
    const int result = playerResult(frame != nullptr, ASMediaTypeVideo, frame ? frame->getFramePts() : 0);
    if (result == 0)
        *out = frame;
    else if (frame)
        frame->release();
    return result;
}
