/*
 * Keeps the retained list of items, a hash from each item to its running job, a set of items being
 * stopped, and a merge item with a job of its own. convertAll asks JTConvertScheduler for one
 * action per item. Each job's finished signal reaches jobFinished, which copies the job's results
 * onto the item, frees its slot and calls startNext to let the scheduler pick one more item, or
 * noteIdle when nothing can start. Removal and destruction give jobs up through giveUp instead of
 * waiting for them. While a merge job exists, no per-item run starts.
 */
#include "JTConversionQueue.h"

#include <algorithm>

#include "ASFormatDescription.h"
#include "JTConversionJob.h"
#include "JTConvertScheduler.h"
#include "JTMergeMedia.h"

JTConversionQueue::JTConversionQueue(int limit, QObject* parent) : QObject(parent), m_limit(limit) {}

JTConversionQueue::~JTConversionQueue()
{
    // Jobs are given up before the item references are dropped, and abandonAll also puts each
    // running item back to Ready.
    abandonAll();
    for (JTMedia* media : m_medias)
        media->release();
    if (m_merge)
        m_merge->release();
}

// --- the list ---

void JTConversionQueue::append(JTMedia* media)
{
    insert(m_medias.size(), media);
}

void JTConversionQueue::insert(int index, JTMedia* media)
{
    media->retain();
    // The index is clamped, so a negative index puts the item first and a too large one appends
    // it; insert(9, m) on a list of 3 lands at 3.
    m_medias.insert(std::clamp<int>(index, 0, m_medias.size()), media);
    emit listChanged();
}

void JTConversionQueue::remove(const QList<JTMedia*>& medias)
{
    bool freedSlot = false;
    for (JTMedia* media : medias) {
        // An item that is not on the list is skipped without a release, so a duplicate in `medias`
        // is released only once.
        if (!m_medias.removeOne(media))
            continue;
        if (JTConversionJob* job = m_jobs.take(media)) {
            // Only a job that was not paused held a running slot, so only such a job makes
            // startNext worth calling.
            freedSlot = freedSlot || !job->isPaused();
            giveUp(job);
        }
        // Cleared so that no stopping mark outlives the released item.
        m_stopping.remove(media);
        media->release();
    }
    emit listChanged();
    if (freedSlot)
        startNext();
}

// --- converting ---

JTConversionJob* JTConversionQueue::jobOf(JTMedia* media) const
{
    // The merge item is never in m_jobs. The null check keeps a null argument from matching a null
    // m_merge.
    if (media && media == m_merge)
        return m_mergeJob;
    return m_jobs.value(media, nullptr);
}

bool JTConversionQueue::isConverting() const
{
    if (isMerging() && m_merge->state() == JTMediaStateConverting)
        return true;
    for (JTMedia* media : m_medias) {
        if (media->state() == JTMediaStateConverting)
            return true;
    }
    return false;
}

bool JTConversionQueue::isPaused() const
{
    if (isMerging() && m_merge->state() == JTMediaStatePaused)
        return true;
    for (JTMedia* media : m_medias) {
        if (media->state() == JTMediaStatePaused)
            return true;
    }
    return false;
}

bool JTConversionQueue::hasStartable() const
{
    for (JTMedia* media : m_medias) {
        if (media->isEnabled() && (media->state() == JTMediaStateReady || media->state() == JTMediaStateWaiting))
            return true;
    }
    return false;
}

void JTConversionQueue::convertAll()
{
    if (isMerging())
        return;
    QList<JTConvertScheduler::Entry> entries;
    for (JTMedia* media : m_medias)
        entries << JTConvertScheduler::Entry{ media->isEnabled(), media->state() };
    // The scheduler gets the entries in list order, and actions[i] is taken as the action for
    // medias[i].
    const QList<JTConvertScheduler::Action> actions = JTConvertScheduler::pass(entries, m_limit);
    // A copy: starting an item that fails at once ends in startNext().
    const QList<JTMedia*> medias = m_medias;
    for (int i = 0; i < medias.size(); ++i) {
        JTMedia* media = medias[i];
        switch (actions[i]) {
        case JTConvertScheduler::MarkWaiting:
            media->setState(JTMediaStateWaiting);
            emit mediaChanged(media);
            break;
        case JTConvertScheduler::Resume:
            resume(media);
            break;
        case JTConvertScheduler::Start:
            startJob(media);
            break;
        case JTConvertScheduler::Lock:
        case JTConvertScheduler::KeepRunning:
        case JTConvertScheduler::Leave:
            break;
        }
    }
}

void JTConversionQueue::pauseAll()
{
    for (JTMedia* media : m_medias) {
        if (media->state() == JTMediaStateConverting)
            pause(media);
    }
}

void JTConversionQueue::pause(JTMedia* media)
{
    JTConversionJob* job = jobOf(media);
    // Only a converting item with a job that is not being stopped pauses. Otherwise nothing
    // changes and no signal is sent.
    if (!job || media->state() != JTMediaStateConverting || m_stopping.contains(media))
        return;
    job->pause();
    media->setState(JTMediaStatePaused);
    emit mediaChanged(media);
}

void JTConversionQueue::resume(JTMedia* media)
{
    JTConversionJob* job = jobOf(media);
    if (!job || media->state() != JTMediaStatePaused || m_stopping.contains(media))
        return;
    job->resume();
    media->setState(JTMediaStateConverting);
    emit mediaChanged(media);
}

void JTConversionQueue::stop(JTMedia* media)
{
    JTConversionJob* job = jobOf(media);
    // The state is left alone here: jobFinished sets Ready once the abandoned job ends, and it
    // keeps startNext from restarting this item.
    if (!job || m_stopping.contains(media))
        return;
    m_stopping.insert(media);
    job->abandon();
    emit mediaChanged(media);
}

bool JTConversionQueue::reset(JTMedia* media)
{
    const JTMediaState state = media->state();
    // Any item that still has a job is refused, even a Completed or Failed one whose job has not
    // ended.
    if (jobOf(media) || (state != JTMediaStateCompleted && state != JTMediaStateFailed))
        return false;
    media->resetForAnotherRun();
    emit mediaChanged(media);
    return true;
}

void JTConversionQueue::retry(JTMedia* media)
{
    if (isMerging() || media->state() != JTMediaStateFailed || !reset(media))
        return;
    // runningCount leaves paused jobs out. So with a limit of 2, one paused job and one running
    // job, the retried item starts at once.
    if (runningCount() < m_limit) {
        startJob(media);
    } else {
        media->setState(JTMediaStateWaiting);
        emit mediaChanged(media);
    }
}

int JTConversionQueue::runningCount() const
{
    int running = 0;
    for (JTConversionJob* job : m_jobs) {
        if (!job->isPaused())
            ++running;
    }
    return running;
}

bool JTConversionQueue::startJob(JTMedia* media)
{
    // This prevents a second job for the same item, and a restart of a stopped item whose job has
    // not ended yet.
    if (m_jobs.contains(media) || m_stopping.contains(media))
        return false;
    emit aboutToConvert(media);
    auto* job = new JTConversionJob(media, this);
    // The job is registered and connected before start(), so a job that ends at once still finds
    // its entry in jobFinished.
    m_jobs.insert(media, job);
    // This arms noteIdle, so allFinished can fire once this run is over.
    m_ranSinceIdle = true;
    connect(job, &JTConversionJob::progressChanged, this,
            [this, media](double fraction) { emit progressChanged(media, fraction); });
    connect(job, &JTConversionJob::finished, this, [this, job]() { jobFinished(job); });
    media->setState(JTMediaStateConverting);
    // A run that cannot start ends like any other, after this pass.
    job->start();
    emit mediaChanged(media);
    return true;
}

void JTConversionQueue::jobFinished(JTConversionJob* job)
{
    JTMedia* media = job->media();
    // remove() is true only for a stopped item. That item is then passed to startNext as `except`,
    // so it is not started again at once.
    const bool wasStopped = m_stopping.remove(media);
    if (job->outcome() == JTConversionJob::Abandoned)
        media->setState(JTMediaStateReady);
    media->setWarning(job->warning());
    media->setCopyNote(job->copyNote());
    media->setWorkSeconds(job->workSeconds());
    // deleteLater, because this runs from the job's own finished signal.
    job->deleteLater();
    // The merge job was never in m_jobs and does not chain to another start. It only lets noteIdle
    // check whether the run is over.
    if (job == m_mergeJob) {
        m_mergeJob = nullptr;
        emit mergeChanged();
        noteIdle();
        return;
    }
    m_jobs.remove(media);
    emit mediaChanged(media);
    startNext(wasStopped ? media : nullptr);
}

void JTConversionQueue::startNext(JTMedia* except)
{
    // The candidates leave out items that have a job (paused ones too) and `except`. The
    // scheduler's index refers to `candidates`, not m_medias, and at most one item starts per
    // call.
    if (runningCount() < m_limit && !isMerging()) {
        QList<JTConvertScheduler::Entry> entries;
        QList<JTMedia*> candidates;
        for (JTMedia* media : m_medias) {
            if (media == except || m_jobs.contains(media))
                continue;
            candidates << media;
            entries << JTConvertScheduler::Entry{ media->isEnabled(), media->state() };
        }
        const int next = JTConvertScheduler::nextAfterCompletion(entries);
        if (next >= 0) {
            startJob(candidates[next]);
            return;
        }
    }
    noteIdle();
}

void JTConversionQueue::noteIdle()
{
    // allFinished fires at most once per run. It needs a start since the last one, no item or
    // merge job left, and no Waiting item.
    if (!m_ranSinceIdle || !m_jobs.isEmpty() || m_mergeJob)
        return;
    for (JTMedia* media : m_medias) {
        if (media->state() == JTMediaStateWaiting)
            return;
    }
    m_ranSinceIdle = false;
    emit allFinished();
}

void JTConversionQueue::giveUp(JTConversionJob* job)
{
    // After the disconnect, the abandoned job's finished signal never reaches jobFinished. Without
    // a parent, the queue's destruction does not delete it.
    disconnect(job, nullptr, this, nullptr);
    job->abandon();
    job->setParent(nullptr);
    job->disown();
}

// --- merging ---

bool JTConversionQueue::isMerging() const
{
    return m_mergeJob != nullptr;
}

bool JTConversionQueue::startMerge(const ASFormatDescription* preset)
{
    // isBusy includes paused items, so a paused conversion also blocks a merge.
    if (isMerging() || isBusy())
        return false;
    QList<JTMedia*> chosen;
    for (JTMedia* media : m_medias) {
        if (media->isEnabled())
            chosen << media;
    }
    if (chosen.isEmpty())
        return false;
    clearMerge();
    m_merge = new JTMergeMedia(chosen);
    m_merge->setFormat(preset);
    // The merge reads every member's source, so each one is announced.
    for (JTMedia* member : chosen)
        emit aboutToConvert(member);
    auto* job = new JTConversionJob(m_merge, this);
    m_mergeJob = job;
    m_ranSinceIdle = true;
    // Captured by value so that the lambda never reads m_merge.
    JTMedia* merge = m_merge;
    connect(job, &JTConversionJob::progressChanged, this,
            [this, merge](double fraction) { emit progressChanged(merge, fraction); });
    connect(job, &JTConversionJob::finished, this, [this, job]() { jobFinished(job); });
    m_merge->setState(JTMediaStateConverting);
    job->start();
    emit mergeChanged();
    return true;
}

void JTConversionQueue::clearMerge()
{
    // The merge item is kept while its job exists.
    if (isMerging())
        return;
    if (m_merge) {
        m_merge->release();
        m_merge = nullptr;
        emit mergeChanged();
    }
}

// --- quitting ---

void JTConversionQueue::abandonAll()
{
    // The hash is copied and cleared before any job is given up, so jobOf and runningCount find no
    // jobs during the loop.
    const QList<JTConversionJob*> jobs = m_jobs.values();
    m_jobs.clear();
    m_stopping.clear();
    for (JTConversionJob* job : jobs) {
        job->media()->setState(JTMediaStateReady);
        giveUp(job);
    }
    if (m_mergeJob) {
        // m_merge is kept and set to Ready; only its job is dropped.
        m_merge->setState(JTMediaStateReady);
        giveUp(m_mergeJob);
        m_mergeJob = nullptr;
    }
}
