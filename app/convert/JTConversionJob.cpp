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
    m_media->retain();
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
    m_media->release();
}

bool JTConversionJob::start()
{
    if (m_task || hasEnded())
        return false;
    m_media->setFailureReason(QString());
    ASFormatDescription* preset = m_media->formatDescription();
    if (!preset) {
        m_media->setFailureReason(tr("no output format is chosen"));
        return false;
    }
    if (std::string why; !ASTranscodingTask::checkTranscodeEnable(m_media, preset, &why)) {
        m_media->setFailureReason(why.empty() ? tr("this format does not fit the file") : QString::fromStdString(why));
        return false;
    }
    QString problem;
    const QString temporary = m_media->beginOutput(&problem);
    if (temporary.isEmpty()) {
        m_media->setFailureReason(problem);
        return false;
    }
    auto* destination = new ASTranscodingDestination(
        QFile::encodeName(QDir::toNativeSeparators(temporary)).constData(), preset, m_media);
    m_task = new ASTranscodingTask(m_media, destination);
    m_task->setDelegate(this);
    m_thinner.reset();
    const int64_t start = m_media->convertStart();
    const int64_t end = m_media->convertEnd();
    m_task->setConvertStartTime(start);
    m_task->setConvertTime(end);
    m_length = end > start ? end - start : static_cast<int64_t>(m_media->getFileDuration()) - start;
    const int result = m_task->startTranscoding();
    if (result < 0) {
        const std::string why = m_task->failureReason();
        m_media->setFailureReason(!why.empty() ? QString::fromStdString(why)
                                  : result == ASTranscodingTask::kNoEncoder
                                      ? tr("no encoder for this format could be opened")
                                      : tr("could not create %1").arg(QDir::toNativeSeparators(m_media->outputPath())));
        m_task->release();
        m_task = nullptr;
        m_media->discardOutput();
        return false;
    }
    unfinishedJobs().insert(this);
    m_clock.start();
    return true;
}

void JTConversionJob::pause()
{
    if (!m_task || hasEnded() || m_paused)
        return;
    m_task->pauseTranscoding();
    m_paused = true;
    m_pauseClock.start();
}

void JTConversionJob::resume()
{
    if (!m_task || hasEnded() || !m_paused)
        return;
    m_task->resumeTranscoding();
    m_paused = false;
    m_pausedMs += m_pauseClock.elapsed();
}

void JTConversionJob::abandon()
{
    if (!m_task || hasEnded())
        return;
    m_abandoned = true;
    m_task->abandonTranscoding();
}

void JTConversionJob::disown()
{
    m_disowned = true;
    if (hasEnded() || !m_task)
        deleteLater();
}

double JTConversionJob::workSeconds() const
{
    if (!m_clock.isValid())
        return 0;
    qint64 paused = m_pausedMs;
    if (m_paused)
        paused += m_pauseClock.elapsed();
    return std::max<qint64>(0, m_clock.elapsed() - paused) / 1000.0;
}

double JTConversionJob::speed() const
{
    const double work = workSeconds();
    // The first second's figure swings with the encoder's start-up.
    if (work < 1.0 || m_fraction <= 0 || m_length <= 0)
        return 0;
    return m_fraction * static_cast<double>(m_length) / ASTimebase / work;
}

double JTConversionJob::secondsLeft() const
{
    const double rate = speed();
    if (rate <= 0)
        return -1;
    return (1.0 - m_fraction) * static_cast<double>(m_length) / ASTimebase / rate;
}

int JTConversionJob::unfinishedCount()
{
    return static_cast<int>(unfinishedJobs().size());
}

void JTConversionJob::settleAllAtExit()
{
    const std::set<JTConversionJob*> jobs = unfinishedJobs();
    for (JTConversionJob* job : jobs) {
        if (job->hasEnded())
            continue;
        job->m_task->waitUntilExit();
        job->settle();
        if (job->m_disowned)
            delete job;
    }
}

// Task's thread.
void JTConversionJob::taskProcessAtPercent(float percent)
{
    if (m_thinner.shouldSend(percent))
        emit taskProgressSignal(percent);
}

// Task's thread; its last call before the thread returns.
void JTConversionJob::taskCompleteWithResultCode(ASTranscodingCompleteResult result)
{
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
    if (m_task->isRunning()) {
        QTimer::singleShot(kThreadEndPollMs, this, &JTConversionJob::onTaskCompleted);
        return;
    }
    settle();
    emit finished();
    if (m_disowned)
        deleteLater();
}

void JTConversionJob::settle()
{
    m_task->waitUntilExit();
    unfinishedJobs().erase(this);
    m_warning = QString::fromStdString(m_task->warning());
    const ASTranscodingCompleteResult result = m_result.load();
    if (m_abandoned || m_task->isAbandoned()) {
        m_media->discardOutput();
        m_outcome = Abandoned;
    } else if (result == ASTranscodingCompleteFailed) {
        explainFailure();
        m_media->finishOutput(false);
        m_outcome = Failed;
    } else {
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
        m_media->setFailureReason(m_task->videoFramesWritten() + m_task->audioFramesWritten() == 0
                                      ? tr("nothing could be read from the file")
                                      : tr("writing %1 failed; the disk may be full")
                                            .arg(QFileInfo(m_media->outputPath()).fileName()));
    }
}
