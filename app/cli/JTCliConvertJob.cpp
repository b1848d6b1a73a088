/*
 * Runs one conversion through the engine. start opens either a given source or one demuxer per
 * input, merging several and wrapping them with edits, then checks the start time, creates the
 * output folder and a temporary output file, and starts a task that reports to this object as its
 * delegate. The engine's worker thread calls taskProcessAtPercent and taskCompleteWithResultCode.
 * finish waits for the task, collects its messages, releases the engine objects and commits or
 * discards the output. m_source always holds a reference of its own, separate from m_given and
 * m_members, so releaseEngineObjects can drop each one independently.
 */
#include "JTCliConvertJob.h"

#include "JTCliAudioTrack.h"
#include "JTCliEditOptions.h"
#include "JTCliInputProblem.h"
#include "JTCliProgress.h"

#include "ASOutputFile.h"

#include "ASDemuxerSource.h"
#include "ASEvent.h"
#include "ASFormatDescription.h"
#include "ASTimebase.h"
#include "ASTranscodingDestination.h"
#include "ASTranscodingMergeSource.h"
#include "ASTranscodingTask.h"

#include <QDir>

#include <algorithm>
#include <QFile>
#include <QFileInfo>

// With m_given null, openSources builds demuxers from m_inputs.
JTCliConvertJob::JTCliConvertJob(const QStringList& inputs, const QString& label, const QString& outputPath,
                                 const ASFormatDescription& preset, int64_t start, int64_t end)
    : m_inputs(inputs)
    , m_label(label)
    , m_outputPath(outputPath)
    , m_preset(new ASFormatDescription(preset))
    , m_start(start)
    , m_end(end)
{
}

// The given source is retained here and released in the destructor; m_inputs stays empty.
JTCliConvertJob::JTCliConvertJob(ASTranscodingSource* source, const QString& label, const QString& outputPath,
                                 const ASFormatDescription& preset, int64_t start, int64_t end)
    : m_label(label)
    , m_outputPath(outputPath)
    , m_preset(new ASFormatDescription(preset))
    , m_start(start)
    , m_end(end)
    , m_given(source)
{
    if (m_given)
        m_given->retain();
}

JTCliConvertJob::~JTCliConvertJob()
{
    // releaseEngineObjects waits for a running task before releasing it; the given source and the
    // preset go after.
    releaseEngineObjects();
    if (m_given)
        m_given->release();
    m_preset->release();
}

void JTCliConvertJob::setProgress(JTCliProgress* progress, int bar)
{
    m_progress = progress;
    m_bar = bar;
}

bool JTCliConvertJob::openSources(QString* problem)
{
    if (m_given) {
        // The message names the missing stream kind from whether the preset has a video
        // description.
        if (!ASTranscodingTask::checkTranscodeEnable(m_given, m_preset)) {
            *problem = QStringLiteral("the preset needs %1, which %2 does not have")
                           .arg(m_preset->getVideoDes() ? QStringLiteral("a video stream") : QStringLiteral("an audio stream"),
                                m_label);
            return false;
        }
        m_source = m_given;
        m_source->retain();
        return true;
    }
    for (const QString& input : m_inputs) {
        const QByteArray path = QFile::encodeName(QDir::toNativeSeparators(input));
        auto* member = new ASDemuxerSource(path.constData());
        // Each member is stored before it is checked, so an early return still leaves it for
        // releaseEngineObjects.
        m_members.push_back(member);
        const QString unusable = JTCliInputProblem(input);
        if (!unusable.isEmpty()) {
            *problem = QStringLiteral("cannot open %1: %2").arg(input, unusable);
            return false;
        }
        const int opened = member->openIOSource(true);
        if (opened != 0) {
            *problem = QStringLiteral("cannot open %1: %2").arg(input, JTCliOpenProblem(opened));
            return false;
        }
        // A track is chosen only when m_audioTrack >= 0, and JTCliChooseAudioTrack fills problem
        // itself.
        if (m_audioTrack >= 0 && !JTCliChooseAudioTrack(member, m_audioTrack, QFileInfo(input).fileName(), problem))
            return false;
        std::string reason;
        if (!ASTranscodingTask::checkTranscodeEnable(member, m_preset, &reason)) {
            *problem = QStringLiteral("%1: %2").arg(input, QString::fromStdString(reason));
            return false;
        }
    }
    // With one input, retaining gives m_source a reference apart from m_members; a merge source
    // made with new starts with its own.
    if (m_members.size() == 1) {
        m_source = m_members.front();
        m_source->retain();
    } else {
        m_source = new ASTranscodingMergeSource(std::vector<ASTranscodingSource*>(m_members.begin(), m_members.end()));
    }
    return applyEdits(problem);
}

bool JTCliConvertJob::applyEdits(QString* problem)
{
    if (!m_edits || m_edits->isEmpty())
        return true;
    ASTranscodingSource* edited = m_edits->wrap(m_source, m_inputs.front(), m_start, m_end, problem);
    // On failure m_source is kept as is, so releaseEngineObjects still releases it.
    if (!edited)
        return false;
    m_source->release();
    m_source = edited;
    return true;
}

// The engine would seek past the end and write an empty file.
bool JTCliConvertJob::windowStartsInside(QString* problem)
{
    const int64_t duration = static_cast<int64_t>(m_source->getFileDuration());
    // Example: a start of 0 or an unknown duration passes; a start of 120 s into a 90 s source
    // fails, as does a start equal to the duration.
    if (m_start <= 0 || duration <= 0 || m_start < duration)
        return true;
    *problem = QStringLiteral("--start %1 s lies past the end of %2, which is %3 s long")
                   .arg(static_cast<double>(m_start) / ASTimebase, 0, 'f', 1)
                   .arg(m_label)
                   .arg(static_cast<double>(duration) / ASTimebase, 0, 'f', 1);
    return false;
}

bool JTCliConvertJob::start(QString* problem)
{
    // The short-circuit runs windowStartsInside only once openSources has set m_source.
    if (!openSources(problem) || !windowStartsInside(problem)) {
        releaseEngineObjects();
        return false;
    }
    // An output mirroring a subfolder of an input folder gets its folder
    // only when it is written.
    const QString folder = QFileInfo(m_outputPath).absolutePath();
    if (!QDir().mkpath(folder)) {
        *problem = QStringLiteral("cannot create the output folder %1").arg(QDir::toNativeSeparators(folder));
        releaseEngineObjects();
        return false;
    }
    // The engine writes to the temporary path; nameOutput later commits or discards it.
    m_output = std::make_unique<ASOutputFile>(m_outputPath);
    if (!m_output->create(problem)) {
        releaseEngineObjects();
        return false;
    }
    const QByteArray output = QFile::encodeName(QDir::toNativeSeparators(m_output->temporaryPath()));
    auto* destination = new ASTranscodingDestination(output.constData(), m_preset, m_source);
    m_task = new ASTranscodingTask(m_source, destination);
    m_task->setDelegate(this);
    // Values of 0 or less leave the task's own start and end.
    if (m_start > 0)
        m_task->setConvertStartTime(m_start);
    if (m_end > 0)
        m_task->setConvertTime(m_end);
    m_length = mediaLength();
    m_clock.start();
    const int started = m_task->startTranscoding();
    if (started == 0)
        return true;
    *problem = QString::fromStdString(m_task->failureReason());
    releaseEngineObjects();
    return false;
}

int64_t JTCliConvertJob::mediaLength() const
{
    // Example: start 30 s and end 90 s give 60 s; with no end, a 100 s source less a 30 s start
    // gives 70 s, never below 0.
    if (m_end > m_start)
        return m_end - m_start;
    return std::max<int64_t>(0, static_cast<int64_t>(m_source->getFileDuration()) - m_start);
}

void JTCliConvertJob::stop()
{
    if (m_task)
        m_task->stopTranscoding();
}

void JTCliConvertJob::abandon()
{
    if (m_task)
        m_task->abandonTranscoding();
}

bool JTCliConvertJob::wasAbandoned() const
{
    return m_abandoned;
}

void JTCliConvertJob::finish()
{
    bool keep = false;
    if (m_task) {
        // Results are read after the task exits and before releaseEngineObjects drops it; without
        // a task, keep stays false and any output file is discarded.
        m_task->waitUntilExit();
        m_failure = QString::fromStdString(m_task->failureReason());
        m_warning = QString::fromStdString(m_task->warning());
        m_copyNote = QString::fromStdString(m_task->copyNote());
        m_abandoned = m_task->isAbandoned();
        keep = !m_abandoned && outputWorthKeeping();
    }
    releaseEngineObjects();
    nameOutput(keep);
}

// Success means a complete file under the name reported.
void JTCliConvertJob::nameOutput(bool keep)
{
    if (!m_output)
        return;
    QString problem;
    if (!keep) {
        m_output->discard();
    } else if (m_output->commit(&problem)) {
        // Commit may settle on another name, so the reported path follows it; a failed commit
        // turns the result into a failure with its message.
        m_outputPath = m_output->finalPath();
    } else {
        m_result = ASTranscodingCompleteFailed;
        m_failure = problem;
    }
    // Resetting makes a later call return at the top.
    m_output.reset();
}

// A file without its end (a failed write) or without a single frame is of
// no use to anyone; the engine has judged everything else.
bool JTCliConvertJob::outputWorthKeeping() const
{
    const ASTranscodingDestination* destination = m_task->getDestination();
    if (!destination || destination->outputFailed())
        return false;
    // A frame in either stream is enough, so audio-only output is kept.
    return m_task->videoFramesWritten() > 0 || m_task->audioFramesWritten() > 0;
}

double JTCliConvertJob::elapsedSeconds() const
{
    return m_clock.isValid() ? m_clock.elapsed() / 1000.0 : 0.0;
}

// Worker thread.
void JTCliConvertJob::taskProcessAtPercent(float percent)
{
    if (!m_progress)
        return;
    const double seconds = elapsedSeconds();
    QString rate;
    // percent is a fraction, as the update's scaling by 100 shows. Example: 0.5 of a 60 s window
    // after 10 s gives 3.00x. No rate is shown for the first 0.2 s or with an unknown length.
    if (seconds > 0.2 && m_length > 0) {
        const double speed = percent * (static_cast<double>(m_length) / ASTimebase) / seconds;
        rate = QStringLiteral("%1x").arg(speed, 0, 'f', speed < 10 ? 2 : 1);
    }
    m_progress->update(m_bar, percent * 100.0, rate);
}

// Worker thread.
void JTCliConvertJob::taskCompleteWithResultCode(ASTranscodingCompleteResult result)
{
    m_result = result;
    // The event is set last, so a thread woken by it finds m_result and m_done already written.
    m_done = true;
    if (m_doneEvent)
        m_doneEvent->setEvent();
}

void JTCliConvertJob::releaseEngineObjects()
{
    // The task goes first, before the sources it reads from; the members feeding a merge source go
    // last.
    if (m_task) {
        m_task->waitUntilExit();
        m_task->release();
        m_task = nullptr;
    }
    if (m_source) {
        m_source->release();
        m_source = nullptr;
    }
    for (ASDemuxerSource* member : m_members)
        member->release();
    m_members.clear();
}
