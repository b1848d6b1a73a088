/*
 * Edits the player's read-ahead frames on a worker thread. The worker thread is started by the
 * constructor and stopped by the destructor. Each submit appends a job holding a retained frame to
 * a deque under m_mutex. The worker takes the first job that is neither done nor running, edits a
 * copy of its frame outside the lock, and stores the result stamped with the generation it read
 * before editing. take waits on m_done for that job, forgets the jobs before it, and hands over
 * the result only when no invalidate came in between. setContext and clear both wait until no job
 * is running before they drop jobs.
 */
#include "ASEditorPreviewPipeline.h"

#include "ASVideoEditorContext.h"
#include "ASVideoFrame.h"

namespace {
// Frames the player may read ahead and drop without showing stay at most
// this many.
constexpr size_t kMaxJobs = 12;
} // namespace

// m_thread is the last member declared, so the mutex, the condition variables and the deque are
// all built before run() starts using them.
ASEditorPreviewPipeline::ASEditorPreviewPipeline() : m_thread([this] { run(); }) {}

ASEditorPreviewPipeline::~ASEditorPreviewPipeline()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The stop flag is set under the mutex, so run's wait predicate cannot miss it between its
        // check and its sleep.
        m_stop = true;
    }
    m_wake.notify_all();
    // The thread is joined before the jobs are released, so run no longer reads any job or frame
    // when they go.
    m_thread.join();
    for (Job& job : m_jobs)
        releaseJob(job);
}

void ASEditorPreviewPipeline::releaseJob(Job& job)
{
    if (job.frame)
        job.frame->release();
    if (job.edited)
        job.edited->release();
    job.frame = nullptr;
    job.edited = nullptr;
}

void ASEditorPreviewPipeline::setContext(ASVideoEditorContext* context)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // run uses a job's frame and the old context outside the lock. Waiting until no job is running
    // keeps both alive until that edit has finished.
    m_done.wait(lock, [this] {
        for (const Job& job : m_jobs) {
            if (job.running)
                return false;
        }
        return true;
    });
    m_context = context;
    for (Job& job : m_jobs)
        releaseJob(job);
    m_jobs.clear();
}

void ASEditorPreviewPipeline::submit(const ASVideoFrame* frame)
{
    // m_active is atomic and is read without the lock; a null frame is ignored.
    if (!frame || !m_active)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_context)
        return;
    // The oldest jobs are dropped until fewer than kMaxJobs remain. A running job at the front
    // stops the dropping, so the deque can grow past that bound while that job is still being
    // edited.
    while (m_jobs.size() >= kMaxJobs && !m_jobs.front().running) {
        releaseJob(m_jobs.front());
        m_jobs.pop_front();
    }
    // The reference taken here is given back by releaseJob when the job is dropped or taken.
    frame->retain();
    Job job;
    job.frame = frame;
    m_jobs.push_back(job);
    m_wake.notify_one();
}

bool ASEditorPreviewPipeline::take(const ASVideoFrame* frame, ASVideoFrame** edited)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto found = m_jobs.end();
    for (auto it = m_jobs.begin(); it != m_jobs.end(); ++it) {
        if (it->frame == frame) {
            found = it;
            break;
        }
    }
    if (found == m_jobs.end())
        return false;
    const size_t index = size_t(found - m_jobs.begin());
    // The wait ends when the job is done, when the pipeline stops, or when the index no longer
    // fits the deque. In each case the check below tells which happened.
    m_done.wait(lock, [this, index] { return index >= m_jobs.size() || m_jobs[index].done || m_stop; });
    if (index >= m_jobs.size() || !m_jobs[index].done)
        return false;
    // Earlier frames were dropped by the player; they will not be asked for.
    for (size_t i = 0; i < index; ++i) {
        if (!m_jobs.front().running) {
            releaseJob(m_jobs.front());
            m_jobs.pop_front();
        }
    }
    // When every earlier job was popped, the wanted job is now at the front; otherwise it is
    // looked up again at its old index.
    Job& job = m_jobs.front().frame == frame ? m_jobs.front() : m_jobs[index];
    // A result made before the latest invalidate is thrown away, and false makes the hook edit the
    // frame itself.
    const bool current = job.generation == m_generation.load();
    *edited = current ? job.edited : nullptr;
    if (current)
        job.edited = nullptr;
    releaseJob(job);
    // A job at the front is removed. Otherwise it stays marked done, so run never picks it again.
    if (&job == &m_jobs.front())
        m_jobs.pop_front();
    else
        job.done = true;
    return current;
}

void ASEditorPreviewPipeline::clear()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] {
        for (const Job& job : m_jobs) {
            if (job.running)
                return false;
        }
        return true;
    });
    for (Job& job : m_jobs)
        releaseJob(job);
    m_jobs.clear();
}

void ASEditorPreviewPipeline::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        Job* next = nullptr;
        // The worker picks the first job that holds a frame and is neither done nor running,
        // scanning in submit order.
        m_wake.wait(lock, [this, &next] {
            if (m_stop)
                return true;
            for (Job& job : m_jobs) {
                if (!job.done && !job.running && job.frame) {
                    next = &job;
                    return true;
                }
            }
            return false;
        });
        if (m_stop)
            return;
        next->running = true;
        const ASVideoFrame* frame = next->frame;
        ASVideoEditorContext* context = m_context;
        // The lock is released during the edit, so submit and take on the player's thread are not
        // held up by it.
        lock.unlock();
        // The generation is read before the edit starts. An invalidate that arrives during the
        // edit therefore marks this result as stale.
        const long long generation = m_generation.load();
        // A copy is edited, because the player still shows the retained original. With no context,
        // the result is null.
        ASVideoFrame* edited = context ? context->graphVideoFrameWith(new ASVideoFrame(*frame)) : nullptr;
        lock.lock();
        // The deque may have moved: find the job again by its frame.
        for (Job& job : m_jobs) {
            if (job.running && job.frame == frame) {
                job.running = false;
                job.done = true;
                job.edited = edited;
                job.generation = generation;
                edited = nullptr;
                break;
            }
        }
        // When no running job holds that frame any more, the result has no owner and is released
        // here.
        if (edited)
            edited->release();
        // Wakes take and anyone waiting in setContext or clear for running jobs to finish.
        m_done.notify_all();
    }
}
