/*
 * Drives one transcoding task for a JTMedia from the GUI thread. start asks the media to open its
 * source; begin then either starts the task through startTask or ends the run at once through
 * endUnstarted. Task callbacks come on the task's thread and are re-emitted as queued signals to
 * onTaskProgress and onTaskCompleted. onTaskCompleted polls until the thread has stopped, settle
 * picks the outcome and names or discards the output, and announceEnd emits finished. The
 * file-static unfinishedJobs set holds jobs from start until they end, which lets settleAllAtExit
 * find them.
 */
#include "JTConversionJob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <set>

#include "ASFormatDescription.h"
#include "ASTimebase.h"
#include "ASTranscodingDestination.h"
#include "ASTranscodingTask.h"
#include "JTMedia.h"

namespace {

// Jobs whose task's thread may still run. GUI thread only.
std::set<JTConversionJob*>& unfinishedJobs()
{
    static std::set<JTConversionJob*> jobs;
    return jobs;
}

// How soon to look again whether a task's thread has ended after its last
// callback: it returns right after that call.
constexpr int kThreadEndPollMs = 1;

} // namespace

JTConversionJob::JTConversionJob(JTMedia* media, QObject* parent) : QObject(parent), m_media(media)
{
    // This retain is paired with the release at the end of the destructor.
    m_media->retain();
    // Queued connections make these slots run on the job's thread even though the signals are
    // emitted on the task's thread.
    connect(this, &JTConversionJob::taskProgressSignal, this, &JTConversionJob::onTaskProgress, Qt::QueuedConnection);
    connect(this, &JTConversionJob::taskCompletedSignal, this, &JTConversionJob::onTaskCompleted, Qt::QueuedConnection);
}

JTConversionJob::~JTConversionJob()
{
    // Deleted only once settled; a job that never started has no task.
    unfinishedJobs().erase(this);
    if (m_task) {
        m_task->waitUntilExit();
        m_task->release();
    }
    if (m_using)
        m_media->unuse();
    m_media->release();
}

void JTConversionJob::start()
{
    // A repeated start is ignored while the source opens, while a task runs, or after the end.
    if (m_task || m_starting || hasEnded())
        return;
    m_starting = true;
    // m_using is set before use(), so the matching unuse() happens whichever way opening turns
    // out.
    m_using = true;
    unfinishedJobs().insert(this);
    m_media->use(this, [this](bool opened) { begin(opened); });
}

void JTConversionJob::begin(bool opened)
{
    m_starting = false;
    // An abandon that came while the source opened ends the run without ever making a task.
    if (m_abandoned) {
        endUnstarted(Abandoned, QString());
        return;
    }
    if (!opened) {
        endUnstarted(Failed, tr("%1 could not be opened again").arg(m_media->info().title));
        return;
    }
    const QString problem = startTask();
    if (!problem.isEmpty()) {
        endUnstarted(Failed, problem);
        return;
    }
    // The clock starts only once the task runs, so workSeconds stays 0 while the source opens.
    m_clock.start();
    // A pause requested while the source was opening is applied now.
    if (m_paused) {
        m_task->pauseTranscoding();
        m_pauseClock.start();
    }
}

QString JTConversionJob::startTask()
{
    m_media->setFailureReason(QString());
    ASFormatDescription* preset = m_media->formatDescription();
    if (!preset)
        return tr("no output format is chosen");
    // An empty reason from the check gets a generic message.
    if (std::string why; !ASTranscodingTask::checkTranscodeEnable(m_media, preset, &why))
        return why.empty() ? tr("this format does not fit the file") : QString::fromStdString(why);
    QString problem;
    const QString temporary = m_media->beginOutput(&problem);
    if (temporary.isEmpty())
        return problem;
    auto* destination = new ASTranscodingDestination(
        QFile::encodeName(QDir::toNativeSeparators(temporary)).constData(), preset, m_media);
    m_task = new ASTranscodingTask(m_media, destination);
    m_task->setDelegate(this);
    m_thinner.reset();
    const int64_t start = m_media->convertStart();
    const int64_t end = m_media->convertEnd();
    m_task->setConvertStartTime(start);
    m_task->setConvertTime(end);
    // Example: start 2 and end 8 give a length of 6; with end 0 and a duration of 20, the length
    // is 20 − 2 = 18, in the units speed later divides by ASTimebase.
    m_length = end > start ? end - start : static_cast<int64_t>(m_media->getFileDuration()) - start;
    const int result = m_task->startTranscoding();
    // A negative result means the task never started: it is released and the temporary output is
    // discarded.
    if (result >= 0)
        return QString();
    const std::string why = m_task->failureReason();
    m_task->release();
    m_task = nullptr;
    m_media->discardOutput();
    if (!why.empty())
        return QString::fromStdString(why);
    return result == ASTranscodingTask::kNoEncoder
        ? tr("no encoder for this format could be opened")
        : tr("could not create %1").arg(QDir::toNativeSeparators(m_media->outputPath()));
}

// The end of a run whose task never ran is told on the next turn of the
// event loop, as a task's end is: the pass that started it is through then.
void JTConversionJob::endUnstarted(Outcome outcome, const QString& reason)
{
    // Erasing the job here makes unfinishedCount drop at once.
    unfinishedJobs().erase(this);
    if (outcome == Failed) {
        m_media->setFailureReason(reason);
        m_media->setState(JTMediaStateFailed);
    }
    m_outcome = outcome;
    if (m_using) {
        m_using = false;
        m_media->unuse();
    }
    QMetaObject::invokeMethod(this, &JTConversionJob::announceEnd, Qt::QueuedConnection);
}

void JTConversionJob::pause()
{
    // A pause before start (no task, not opening) is ignored.
    if (hasEnded() || m_paused || (!m_task && !m_starting))
        return;
    m_paused = true;
    if (m_task) {
        m_task->pauseTranscoding();
        m_pauseClock.start();
    }
}

void JTConversionJob::resume()
{
    if (hasEnded() || !m_paused)
        return;
    m_paused = false;
    if (m_task) {
        m_task->resumeTranscoding();
        // Each pause's length is added up so workSeconds can leave it out.
        m_pausedMs += m_pauseClock.elapsed();
    }
}

void JTConversionJob::abandon()
{
    if (hasEnded() || m_abandoned)
        return;
    m_abandoned = true;
    // The task only stops; the end still arrives through its completion callback.
    if (m_task)
        m_task->abandonTranscoding();
}

void JTConversionJob::disown()
{
    m_disowned = true;
    // A job not yet told its end deletes itself once it has.
    if (m_announced || (!m_task && !m_starting && !hasEnded()))
        deleteLater();
}

void JTConversionJob::announceEnd()
{
    m_announced = true;
    emit finished();
    if (m_disowned)
        deleteLater();
}

double JTConversionJob::workSeconds() const
{
    if (!m_clock.isValid())
        return 0;
    qint64 paused = m_pausedMs;
    if (m_paused)
        paused += m_pauseClock.elapsed();
    // The result is clamped at 0 against clock differences.
    return std::max<qint64>(0, m_clock.elapsed() - paused) / 1000.0;
}

double JTConversionJob::speed() const
{
    const double work = workSeconds();
    // The first second's figure swings with the encoder's start-up.
    if (work < 1.0 || m_fraction <= 0 || m_length <= 0)
        return 0;
    // Example: fraction 0.5 of a 120-second window after 30 seconds of work gives 60 / 30 = 2.0.
    return m_fraction * static_cast<double>(m_length) / ASTimebase / work;
}

double JTConversionJob::secondsLeft() const
{
    const double rate = speed();
    if (rate <= 0)
        return -1;
    // Continuing the example: (1 − 0.5) × 120 / 2.0 = 30 seconds left.
    return (1.0 - m_fraction) * static_cast<double>(m_length) / ASTimebase / rate;
}

int JTConversionJob::unfinishedCount()
{
    return static_cast<int>(unfinishedJobs().size());
}

void JTConversionJob::settleAllAtExit()
{
    // The set is copied because settle erases jobs from it during the loop.
    const std::set<JTConversionJob*> jobs = unfinishedJobs();
    for (JTConversionJob* job : jobs) {
        // A job whose source is still opening has nothing to wait for.
        if (job->hasEnded() || !job->m_task)
            continue;
        job->m_task->waitUntilExit();
        // With no event loop running, settle is called directly and disowned jobs are deleted
        // directly, since deleteLater would never run.
        job->settle();
        if (job->m_disowned)
            delete job;
    }
}

// Task's thread.
void JTConversionJob::taskProcessAtPercent(float percent)
{
    // The thinner limits how many progress signals cross to the GUI thread.
    if (m_thinner.shouldSend(percent))
        emit taskProgressSignal(percent);
}

// Task's thread; its last call before the thread returns.
void JTConversionJob::taskCompleteWithResultCode(ASTranscodingCompleteResult result)
{
    // The atomic store comes before the queued signal, so the slot reads the final result.
    m_result = result;
    emit taskCompletedSignal();
}

void JTConversionJob::onTaskProgress(double fraction)
{
    if (hasEnded())
        return;
    m_fraction = fraction;
    emit progressChanged(fraction);
}

void JTConversionJob::onTaskCompleted()
{
    if (hasEnded())
        return;
    // The callback comes just before the thread returns, so this checks again every 1 ms until the
    // thread has stopped.
    if (m_task->isRunning()) {
        QTimer::singleShot(kThreadEndPollMs, this, &JTConversionJob::onTaskCompleted);
        return;
    }
    settle();
    announceEnd();
}

void JTConversionJob::settle()
{
    m_task->waitUntilExit();
    unfinishedJobs().erase(this);
    if (m_using) {
        m_using = false;
        m_media->unuse();
    }
    m_warning = QString::fromStdString(m_task->warning());
    m_copyNote = QString::fromStdString(m_task->copyNote());
    const ASTranscodingCompleteResult result = m_result.load();
    // An abandon from either side wins over the task's result code.
    if (m_abandoned || m_task->isAbandoned()) {
        m_media->discardOutput();
        m_outcome = Abandoned;
    } else if (result == ASTranscodingCompleteFailed) {
        explainFailure();
        m_media->finishOutput(false);
        m_outcome = Failed;
    } else {
        // If finishOutput fails, a task that succeeded still ends as Failed.
        m_outcome = m_media->finishOutput(true) ? Succeeded : Failed;
    }
    if (m_outcome == Succeeded)
        m_fraction = 1.0;
    m_task->release();
    m_task = nullptr;
}

void JTConversionJob::explainFailure()
{
    const std::string why = m_task->failureReason();
    if (!why.empty())
        m_media->setFailureReason(QString::fromStdString(why));
    if (m_media->failureReason().isEmpty()) {
        // When no reason was given, zero frames written points to reading the source; otherwise
        // the failure is blamed on writing the output file.
        m_media->setFailureReason(m_task->videoFramesWritten() + m_task->audioFramesWritten() == 0
                                      ? tr("nothing could be read from the file")
                                      : tr("writing %1 failed; the disk may be full")
                                            .arg(QFileInfo(m_media->outputPath()).fileName()));
    }
}
