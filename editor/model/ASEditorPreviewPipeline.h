#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class ASVideoEditorContext;
class ASVideoFrame;

// Runs the editing context over the frames the player reads ahead, on a
// thread of its own, so that editing the output preview overlaps decoding
// instead of following it. The player's data source submits each frame it
// hands out; the display hook takes the edited version of the frame it is
// about to show, waiting for it when it is still being made. A settings
// change (invalidate) makes results made before it unusable: take() then
// reports nothing and the hook edits the frame itself.
// submit, take and clear run on the player's thread.
class ASEditorPreviewPipeline {
public:
    ASEditorPreviewPipeline();
    ~ASEditorPreviewPipeline();
    ASEditorPreviewPipeline(const ASEditorPreviewPipeline&) = delete;
    ASEditorPreviewPipeline& operator=(const ASEditorPreviewPipeline&) = delete;

    // Borrowed; null stops editing ahead.
    void setContext(ASVideoEditorContext* context);
    // Frames are edited ahead only while active.
    void setActive(bool active) { m_active = active; }

    // Keeps a reference to `frame` and edits a copy of it on the thread.
    void submit(const ASVideoFrame* frame);
    // True when the edited version of `frame` was made with the current
    // settings; *edited is then a new frame (or null: the context dropped
    // it). Frames submitted before `frame` are forgotten.
    bool take(const ASVideoFrame* frame, ASVideoFrame** edited);
    // Forgets every frame (after a seek).
    void clear();
    // Any thread: settings changed.
    void invalidate() { ++m_generation; }

private:
    struct Job {
        const ASVideoFrame* frame = nullptr;  // retained
        ASVideoFrame* edited = nullptr;       // new, once done
        bool done = false;
        bool running = false;
        long long generation = 0;
    };

    // Runs on the pipeline's thread.
    void run();
    static void releaseJob(Job& job);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Job> m_jobs;
    ASVideoEditorContext* m_context = nullptr;
    std::atomic<bool> m_active{false};
    std::atomic<long long> m_generation{0};
    bool m_stop = false;
    std::thread m_thread;
};
