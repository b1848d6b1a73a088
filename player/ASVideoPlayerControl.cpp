#include "ASVideoPlayerControl.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

#include "ASAudioFrame.h"
#include "ASAudioOutput.h"
#include "ASFrameImage.h"
#include "ASPlayerClock.h"
#include "ASVideoFrame.h"
#include "ASVideoPlayerDataSource.h"
#include "ASVideoWidget.h"
#include "WendloDelegate.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

// Decoded frames kept ahead of the clock: enough to absorb an uneven decoder,
// few enough that a seek throws little work away.
constexpr size_t kVideoQueueLength = 4;
// Longest sleep of the player's thread; commands wake it earlier.
constexpr long long kIdleWaitTicks = 100000;
constexpr long long kPlayingWaitTicks = 10000;
// How often to ask a data source again that had no frame ready.
constexpr long long kStarvedWaitTicks = 3000;
// Sound this far ahead of the clock is taken from the source without a device.
constexpr long long kSilentAudioLeadTicks = 50000;
// The clock follows the sound actually played once they drift this far apart,
// unless the device claims to have played sound the clock has not reached
// (some back ends count what they took, not what was heard) or lags absurdly.
constexpr long long kAudioSyncToleranceTicks = 15000;
constexpr long long kAudioAheadLimitTicks = 30000;
constexpr long long kAudioBehindLimitTicks = 500000;
// Sound is handed to a device at most this far ahead of the clock, so a back
// end that swallows everything at once cannot run away with the file.
constexpr long long kAudioLeadTicks = 250000;
constexpr long long kAudioOnlyProgressTicks = 40000;
// The clock waits at most this long for the first frame of a start or a seek
// to reach the screen (a surface being mapped, a slow first draw).
constexpr long long kFirstPaintWaitTicks = 250000;
constexpr long long kNoPaint = std::numeric_limits<long long>::min();

void releaseFrame(const ASObject* frame)
{
    if (frame)
        frame->release();
}

bool isShaderFormat(int format)
{
    switch (format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUV444P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_NV12:
        return true;
    default:
        return false;
    }
}

// The surfaces draw 8-bit planar YUV; anything else is converted here, on the
// player's thread, and tagged with the matrix the converter used.
ASVideoFrame* drawableFrame(ASVideoFrame* frame)
{
    if (!frame || !frame->frame() || isShaderFormat(frame->frame()->format))
        return frame;
    AVFrame* converted = ASVideoFrame::convertAVFrame(frame->frame(), AV_PIX_FMT_YUV420P);
    if (!converted)
        return frame;
    converted->colorspace = AVCOL_SPC_BT470BG;
    converted->color_range = AVCOL_RANGE_MPEG;
    ASVideoFrame* result = new ASVideoFrame(converted, frame->timeBase());
    frame->release();
    return result;
}

}  // namespace

struct ASVideoPlayerControl::Private {
    explicit Private(ASVideoPlayerControl* owner) : q(owner) {}

    ASVideoPlayerControl* q;

    // Commands from the public operations to the player's thread.
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable adopted;
    ASVideoPlayerDataSource* source = nullptr;
    long long sourceGeneration = 0;
    long long adoptedGeneration = 0;
    std::deque<WendloStatus> events;
    bool seekPending = false;
    long long seekTarget = 0;
    bool refreshNextPending = false;
    bool refreshPending = false;
    // Surfaces that need their frame handed over again (attached, resized, shown).
    std::vector<ASVideoWidget*> redisplay;
    bool quit = false;

    std::atomic<int> status{WendloStatusStopped};
    std::atomic<float> volume{1.0f};
    std::atomic<std::thread::id> playerThread{};
    ASPlayerClock clock;

    std::recursive_mutex delegateMutex;
    WendloDelegate* delegate = nullptr;

    mutable std::mutex viewMutex;
    std::vector<ASVideoWidget*> views;
    // Held by the player's thread while it hands frames to surfaces (a raster
    // surface converts them then), and by detaching, so a surface is never
    // handed a frame once it is detached. Taken before the other locks.
    std::mutex deliveryMutex;

    // What is on screen; written by the player's thread only.
    mutable std::mutex frameMutex;
    ASVideoFrame* raw = nullptr;
    std::vector<ASVideoFrame*> shown;
    WendloStatistics stats;

    // Player's thread only.
    ASVideoPlayerDataSource* active = nullptr;
    bool hasVideo = false;
    bool hasAudio = false;
    bool videoEnded = false;
    bool audioEnded = false;
    std::deque<ASVideoFrame*> videoQueue;
    ASAudioFrame* heldAudio = nullptr;
    bool skipVideo = false;
    bool skipAudio = false;
    long long skipTarget = 0;
    bool anchorPending = true;
    // The clock starts once the first surface has drawn the anchoring frame,
    // so that its first paint (often the slowest) does not make the next
    // frames late.
    bool awaitingPaint = false;
    long long awaitedTicks = 0;
    std::chrono::steady_clock::time_point paintDeadline;
    std::atomic<long long> paintedTicks{kNoPaint};
    bool wantNextFrame = false;
    bool seekFrameOnScreen = false;
    bool seekRefreshOwed = false;
    long long lastShownTicks = -1;
    long long lastShownDuration = 0;
    long long audioEndTicks = -1;
    long long lastProgressTicks = -1;
    ASAudioOutput audio;
    bool audioTried = false;

    bool onPlayerThread() const { return std::this_thread::get_id() == playerThread.load(); }
    void post(WendloStatus event);

    // Player's thread.
    void run();
    long long takeCommands(bool* quitNow);
    void adoptSource(ASVideoPlayerDataSource* next);
    void resetStreams();
    void applySeek(long long target);
    void deliver(WendloStatus event);
    long long playStep();
    long long anchorOnFirstFrame();
    long long waitForFirstPaint(bool* starved);
    bool firstViewOnScreen() const;
    long long showNextFrame();
    void pullVideo(bool* starved);
    void pullAudio();
    int fetchAudio();
    void present(ASVideoFrame* frame, bool countShown);
    void presentAgain();
    // Hands each surface its version of the picture; `only` limits it to
    // those surfaces, `skip` leaves out the surfaces whose hook dropped it.
    void deliver(const std::vector<ASVideoWidget*>* only, const std::vector<bool>& skip);
    void progress(long long ticks);
    void finishPlayback();
    void clearPicture();
    int hookCount() const;
    // The longest lead the surfaces ask for (see ASVideoWidget).
    long long presentationLead() const;
};

void ASVideoPlayerControl::Private::post(WendloStatus event)
{
    events.push_back(event);
    wake.notify_one();
}

ASVideoPlayerControl::ASVideoPlayerControl(QObject* parent) : QObject(parent), d(new Private(this))
{
    start(nullptr);
}

ASVideoPlayerControl::~ASVideoPlayerControl()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->quit = true;
        d->wake.notify_one();
    }
    waitUntilExit();
    std::lock_guard<std::mutex> frames(d->frameMutex);
    releaseFrame(d->raw);
    for (ASVideoFrame* frame : d->shown)
        releaseFrame(frame);
}

void ASVideoPlayerControl::setDelegate(WendloDelegate* delegate)
{
    // Waits for a callback in progress, so the old delegate may go right after.
    std::lock_guard<std::recursive_mutex> lock(d->delegateMutex);
    d->delegate = delegate;
}

void ASVideoPlayerControl::setDataSource(ASVideoPlayerDataSource* source)
{
    std::unique_lock<std::mutex> lock(d->mutex);
    d->source = source;
    const long long generation = ++d->sourceGeneration;
    d->seekPending = false;
    d->refreshNextPending = false;
    const int previous = d->status.exchange(WendloStatusStopped);
    if (previous != WendloStatusStopped)
        d->post(WendloStatusStopped);
    d->wake.notify_one();
    if (d->onPlayerThread() || !isRunning())
        return;
    d->adopted.wait(lock, [&] { return d->adoptedGeneration >= generation || d->quit; });
}

int ASVideoPlayerControl::play()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (!d->source)
        return -1;
    const int previous = d->status.exchange(WendloStatusPlaying);
    if (previous != WendloStatusPlaying)
        d->post(WendloStatusPlaying);
    return 0;
}

void ASVideoPlayerControl::pause(bool paused)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    int expected = paused ? WendloStatusPlaying : WendloStatusPaused;
    const int next = paused ? WendloStatusPaused : WendloStatusPlaying;
    if (d->status.compare_exchange_strong(expected, next))
        d->post(static_cast<WendloStatus>(next));
}

int ASVideoPlayerControl::seek(long long ticks)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (!d->source)
        return -1;
    d->seekPending = true;
    d->seekTarget = ticks;
    d->wake.notify_one();
    return 0;
}

void ASVideoPlayerControl::stop()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->status.exchange(WendloStatusStopped) != WendloStatusStopped)
        d->post(WendloStatusStopped);
}

void ASVideoPlayerControl::setVolume(float volume)
{
    d->volume = std::clamp(volume, 0.0f, 1.5f);
}

float ASVideoPlayerControl::volume() const
{
    return d->volume;
}

void ASVideoPlayerControl::refresh()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->refreshPending = true;
    d->wake.notify_one();
}

void ASVideoPlayerControl::refreshNextFrame()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->refreshNextPending = true;
    d->wake.notify_one();
}

WendloStatus ASVideoPlayerControl::status() const
{
    return static_cast<WendloStatus>(d->status.load());
}

int ASVideoPlayerControl::snapshotToPath(const char* path)
{
    ASVideoFrame* frame = nullptr;
    {
        std::lock_guard<std::mutex> lock(d->frameMutex);
        frame = !d->shown.empty() && d->shown.front() ? d->shown.front() : d->raw;
        if (frame)
            frame->retain();
    }
    if (!frame)
        return -1;
    const int result = ASFrameImage::writeToPath(frame, path);
    frame->release();
    return result;
}

int ASVideoPlayerControl::removeWidget(int index)
{
    return removePlayerViewAtIndex(index);
}

int ASVideoPlayerControl::removePlayerViewAtIndex(int index)
{
    std::lock_guard<std::mutex> delivery(d->deliveryMutex);
    ASVideoWidget* removed = nullptr;
    {
        std::lock_guard<std::mutex> lock(d->viewMutex);
        if (index < 0 || index >= static_cast<int>(d->views.size()))
            return -1;
        removed = d->views[index];
        d->views.erase(d->views.begin() + index);
    }
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->redisplay.erase(std::remove(d->redisplay.begin(), d->redisplay.end(), removed), d->redisplay.end());
    }
    std::lock_guard<std::mutex> frames(d->frameMutex);
    if (index < static_cast<int>(d->shown.size())) {
        releaseFrame(d->shown[index]);
        d->shown.erase(d->shown.begin() + index);
    }
    return 0;
}

long long ASVideoPlayerControl::position() const
{
    return d->clock.position();
}

WendloStatistics ASVideoPlayerControl::statistics() const
{
    std::lock_guard<std::mutex> lock(d->frameMutex);
    return d->stats;
}

void ASVideoPlayerControl::attachView(ASVideoWidget* view)
{
    if (!view)
        return;
    {
        std::lock_guard<std::mutex> lock(d->viewMutex);
        if (std::find(d->views.begin(), d->views.end(), view) != d->views.end())
            return;
        d->views.push_back(view);
    }
    viewNeedsFrame(view);
}

void ASVideoPlayerControl::viewNeedsFrame(ASVideoWidget* view)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (std::find(d->redisplay.begin(), d->redisplay.end(), view) == d->redisplay.end())
        d->redisplay.push_back(view);
    d->wake.notify_one();
}

void ASVideoPlayerControl::detachView(ASVideoWidget* view)
{
    int index = -1;
    {
        std::lock_guard<std::mutex> lock(d->viewMutex);
        auto it = std::find(d->views.begin(), d->views.end(), view);
        if (it == d->views.end())
            return;
        index = static_cast<int>(it - d->views.begin());
    }
    removePlayerViewAtIndex(index);
}

void ASVideoPlayerControl::viewDidPaintFrame(ASVideoWidget* view, long long ticks)
{
    size_t index = 0;
    {
        std::lock_guard<std::mutex> lock(d->viewMutex);
        const auto it = std::find(d->views.begin(), d->views.end(), view);
        if (it == d->views.end())
            return;
        index = static_cast<size_t>(it - d->views.begin());
    }
    {
        std::lock_guard<std::mutex> frames(d->frameMutex);
        if (d->stats.framesPaintedBySurface.size() <= index)
            d->stats.framesPaintedBySurface.resize(index + 1, 0);
        ++d->stats.framesPaintedBySurface[index];
    }
    if (index != 0)
        return;
    const long long error = d->clock.position() - ticks;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->paintedTicks = ticks;
    }
    d->wake.notify_one();
    std::lock_guard<std::mutex> frames(d->frameMutex);
    ++d->stats.framesPainted;
    if (status() == WendloStatusPlaying && d->clock.isRunning())
        d->stats.displayErrors.push_back(error);
}

int ASVideoPlayerControl::viewCount() const
{
    std::lock_guard<std::mutex> lock(d->viewMutex);
    return static_cast<int>(d->views.size());
}

void ASVideoPlayerControl::execute(void*)
{
    d->playerThread = std::this_thread::get_id();
    d->run();
}

void ASVideoPlayerControl::Private::run()
{
    for (;;) {
        bool quitNow = false;
        long long wait = takeCommands(&quitNow);
        if (quitNow) {
            resetStreams();
            audio.close();
            return;
        }
        if (active && status == WendloStatusPlaying)
            wait = std::min(wait, playStep());
        else if (active && wantNextFrame)
            wait = std::min(wait, showNextFrame());
        std::unique_lock<std::mutex> lock(mutex);
        const bool commandWaiting = quit || seekPending || refreshNextPending || refreshPending || !events.empty()
            || !redisplay.empty()
            || sourceGeneration != adoptedGeneration || (awaitingPaint && paintedTicks == awaitedTicks);
        if (!commandWaiting && wait > 0)
            wake.wait_for(lock, std::chrono::microseconds(wait));
    }
}

// Applies what the public operations asked for; returns the longest wait.
long long ASVideoPlayerControl::Private::takeCommands(bool* quitNow)
{
    std::deque<WendloStatus> todo;
    bool seekNow = false;
    long long target = 0;
    bool refreshNow = false;
    bool nextNow = false;
    std::vector<ASVideoWidget*> again;
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (quit) {
            *quitNow = true;
            adopted.notify_all();
            return 0;
        }
        if (sourceGeneration != adoptedGeneration) {
            // Opening the audio device may take a while: not under the lock
            // the public operations take.
            const long long generation = sourceGeneration;
            ASVideoPlayerDataSource* next = source;
            lock.unlock();
            adoptSource(next);
            lock.lock();
            adoptedGeneration = generation;
            adopted.notify_all();
        }
        todo.swap(events);
        seekNow = seekPending;
        target = seekTarget;
        seekPending = false;
        nextNow = refreshNextPending;
        refreshNextPending = false;
        refreshNow = refreshPending;
        refreshPending = false;
        again.swap(redisplay);
    }
    for (WendloStatus event : todo)
        deliver(event);
    const bool playing = status == WendloStatusPlaying;
    if (seekNow && active) {
        applySeek(target);
        if (!playing) {
            wantNextFrame = true;
            seekRefreshOwed = !nextNow;
        }
    } else if (nextNow && active && !playing) {
        // After a seek the callers ask for the next frame; the seek's first
        // frame (on screen or coming) is what they want, not the one after.
        if (wantNextFrame)
            seekRefreshOwed = false;
        else if (seekFrameOnScreen)
            seekFrameOnScreen = false;
        else
            wantNextFrame = true;
    }
    if (playing) {
        // Playback shows the frames itself; a single-frame request left from
        // before would otherwise step the picture on after the next pause.
        wantNextFrame = false;
        seekFrameOnScreen = false;
    }
    if (refreshNow)
        presentAgain();
    else if (!again.empty())
        deliver(&again, {});
    const bool run = playing && !anchorPending && !awaitingPaint;
    clock.setRunning(run);
    audio.setPaused(!run);
    return playing ? kPlayingWaitTicks : kIdleWaitTicks;
}

void ASVideoPlayerControl::Private::adoptSource(ASVideoPlayerDataSource* next)
{
    resetStreams();
    active = next;
    hasVideo = next && next->playerHasVideo();
    hasAudio = next && next->playerHasAudio();
    anchorPending = true;
    awaitingPaint = false;
    wantNextFrame = false;
    seekFrameOnScreen = false;
    lastShownTicks = -1;
    lastProgressTicks = -1;
    clearPicture();
    clock.setRunning(false);
    clock.setPosition(0);
    if (hasAudio && !audioTried) {
        audioTried = true;
        audio.open();
    }
    std::lock_guard<std::mutex> lock(frameMutex);
    stats = WendloStatistics();
    stats.audioClock = audio.isOpen();
}

void ASVideoPlayerControl::Private::resetStreams()
{
    for (ASVideoFrame* frame : videoQueue)
        frame->release();
    videoQueue.clear();
    releaseFrame(heldAudio);
    heldAudio = nullptr;
    videoEnded = false;
    audioEnded = false;
    skipVideo = false;
    skipAudio = false;
    audioEndTicks = -1;
    audio.reset();
}

void ASVideoPlayerControl::Private::applySeek(long long target)
{
    resetStreams();
    active->playerSeek(target);
    skipVideo = hasVideo;
    skipAudio = hasAudio;
    skipTarget = target;
    anchorPending = true;
    awaitingPaint = false;
    seekFrameOnScreen = false;
    lastShownTicks = -1;
    lastProgressTicks = -1;
    clock.setRunning(false);
    clock.setPosition(target);
}

void ASVideoPlayerControl::Private::deliver(WendloStatus event)
{
    std::lock_guard<std::recursive_mutex> lock(delegateMutex);
    if (!delegate)
        return;
    switch (event) {
    case WendloStatusPaused:
        delegate->playerDidPaused(q);
        break;
    case WendloStatusStopped:
        delegate->playerDidStopped(q);
        break;
    case WendloStatusPlaying:
        delegate->playerDidPlaying(q);
        break;
    }
}

void ASVideoPlayerControl::Private::pullVideo(bool* starved)
{
    // Before the first frame of a start or seek is shown nothing else is
    // needed: it goes on screen as soon as it is decoded.
    while (hasVideo && !videoEnded && videoQueue.size() < kVideoQueueLength
           && !(anchorPending && !videoQueue.empty())) {
        ASVideoFrame* frame = nullptr;
        const int result = active->playerNextVideoFrame(&frame);
        if (result == 0 && frame) {
            if (skipVideo && ASPlayerClock::ticksOf(frame) < skipTarget) {
                frame->release();
                continue;
            }
            skipVideo = false;
            videoQueue.push_back(frame);
            continue;
        }
        releaseFrame(frame);
        if (result == 1)
            videoEnded = true;
        else
            *starved = true;
        return;
    }
}

// Makes sure a frame at or after the seek target is held: 0 when one is,
// 1 at the end of the sound, −1 when the source has none ready.
int ASVideoPlayerControl::Private::fetchAudio()
{
    while (!heldAudio) {
        ASAudioFrame* frame = nullptr;
        const int result = active->playerNextAudioFrame(&frame);
        if (result != 0 || !frame) {
            releaseFrame(frame);
            audioEnded = result == 1;
            return audioEnded ? 1 : -1;
        }
        if (skipAudio && ASPlayerClock::ticksOf(frame) + frame->frameDuration() <= skipTarget) {
            frame->release();
            continue;
        }
        skipAudio = false;
        heldAudio = frame;
    }
    return 0;
}

void ASVideoPlayerControl::Private::pullAudio()
{
    // Bounded so a source with endless tiny frames cannot starve the picture.
    for (int round = 0; round < 64 && hasAudio && !audioEnded; ++round) {
        if (fetchAudio() != 0)
            return;
        const long long ticks = ASPlayerClock::ticksOf(heldAudio);
        if (audio.isOpen()) {
            if (!audio.wantsMore() || ticks > clock.position() + kAudioLeadTicks)
                return;
        } else if (anchorPending || ticks > clock.position() + kSilentAudioLeadTicks) {
            return;
        }
        ASAudioFrame* replacement = nullptr;
        int verdict = 0;
        {
            std::lock_guard<std::recursive_mutex> lock(delegateMutex);
            if (delegate)
                verdict = delegate->playerWillPlayAudioFrame(q, heldAudio, &replacement);
        }
        const ASAudioFrame* played = replacement ? replacement : heldAudio;
        if (verdict == 0 && audio.isOpen())
            audio.write(played, ticks, volume);
        audioEndTicks = std::max(audioEndTicks, ticks + played->frameDuration());
        releaseFrame(replacement);
        heldAudio->release();
        heldAudio = nullptr;
    }
}

long long ASVideoPlayerControl::Private::playStep()
{
    audio.flush();
    bool starved = false;
    pullVideo(&starved);
    if (anchorPending)
        return anchorOnFirstFrame();
    if (awaitingPaint) {
        const long long wait = waitForFirstPaint(&starved);
        if (awaitingPaint)
            return wait;
    }
    pullAudio();
    if (audio.isOpen()) {
        const long long played = audio.playedPosition();
        const long long drift = played - clock.position();
        if (played >= 0 && std::llabs(drift) > kAudioSyncToleranceTicks && drift < kAudioAheadLimitTicks
            && drift > -kAudioBehindLimitTicks)
            clock.setPosition(played);
    }

    const long long now = clock.position();
    // A surface that prepares its picture on this thread gets it that much early.
    const long long due = now + presentationLead();
    if (!videoQueue.empty() && ASPlayerClock::ticksOf(videoQueue.front()) <= due) {
        ASVideoFrame* frame = videoQueue.front();
        videoQueue.pop_front();
        // Show only the newest frame that is due; older ones are late.
        while (!videoQueue.empty() && ASPlayerClock::ticksOf(videoQueue.front()) <= due) {
            frame->release();
            {
                std::lock_guard<std::mutex> lock(frameMutex);
                ++stats.framesDropped;
            }
            frame = videoQueue.front();
            videoQueue.pop_front();
        }
        present(frame, true);
        pullVideo(&starved);
    } else if (hasAudio && now <= audioEndTicks && (!hasVideo || (videoEnded && videoQueue.empty()))
               && now > lastProgressTicks
               && (lastProgressTicks < 0 || now - lastProgressTicks >= kAudioOnlyProgressTicks)) {
        // Sound without pictures (or outlasting them) still moves the position.
        progress(now);
    }

    const bool videoDone = !hasVideo || (videoEnded && videoQueue.empty());
    const bool audioDone = !hasAudio || (audioEnded && !heldAudio);
    long long wait = kPlayingWaitTicks;
    if (videoDone && audioDone) {
        const long long endTicks = std::max(lastShownTicks + lastShownDuration, audioEndTicks);
        if (now >= endTicks) {
            finishPlayback();
            return kIdleWaitTicks;
        }
        wait = std::min(wait, endTicks - now);
    }
    if (!videoQueue.empty())
        wait = std::min(wait, ASPlayerClock::ticksOf(videoQueue.front()) - due);
    if (starved)
        wait = std::min(wait, kStarvedWaitTicks);
    return std::max(wait, 0LL);
}

// Sets the clock at the first frame of a start or seek and shows that frame
// at once; the clock runs when it is on screen. Returns the wait.
long long ASVideoPlayerControl::Private::anchorOnFirstFrame()
{
    if (hasVideo && !videoEnded) {
        if (videoQueue.empty())
            return kStarvedWaitTicks;
        ASVideoFrame* first = videoQueue.front();
        videoQueue.pop_front();
        const long long ticks = ASPlayerClock::ticksOf(first);
        clock.setPosition(ticks);
        paintedTicks = kNoPaint;
        awaitingPaint = firstViewOnScreen();
        awaitedTicks = ticks;
        paintDeadline = std::chrono::steady_clock::now() + std::chrono::microseconds(kFirstPaintWaitTicks);
        anchorPending = false;
        present(first, true);
        if (awaitingPaint)
            return 0;
    } else if (hasAudio && !audioEnded) {
        const int result = fetchAudio();
        if (result != 0)
            return result == 1 ? 0 : kStarvedWaitTicks;
        clock.setPosition(ASPlayerClock::ticksOf(heldAudio));
    }
    anchorPending = false;
    clock.setRunning(true);
    audio.setPaused(false);
    return 0;
}

// Reads ahead while the first frame is being drawn; starts the clock at that
// frame once it is on screen, or when the surface takes too long.
long long ASVideoPlayerControl::Private::waitForFirstPaint(bool* starved)
{
    const auto now = std::chrono::steady_clock::now();
    if (paintedTicks != awaitedTicks && now < paintDeadline) {
        pullVideo(starved);
        const long long left = std::chrono::duration_cast<std::chrono::microseconds>(paintDeadline - now).count();
        return std::min(left, *starved ? kStarvedWaitTicks : kIdleWaitTicks);
    }
    awaitingPaint = false;
    clock.setPosition(awaitedTicks);
    clock.setRunning(true);
    audio.setPaused(false);
    return 0;
}

bool ASVideoPlayerControl::Private::firstViewOnScreen() const
{
    std::lock_guard<std::mutex> lock(viewMutex);
    return !views.empty() && views.front()->isOnScreen();
}

// While not playing: shows the next frame (after a seek, the first one at or
// after its target) and sets the clock there.
long long ASVideoPlayerControl::Private::showNextFrame()
{
    if (!hasVideo) {
        wantNextFrame = false;
        return kIdleWaitTicks;
    }
    bool starved = false;
    if (videoQueue.empty())
        pullVideo(&starved);
    if (videoQueue.empty()) {
        if (videoEnded)
            wantNextFrame = false;
        return starved ? kStarvedWaitTicks : kIdleWaitTicks;
    }
    ASVideoFrame* frame = videoQueue.front();
    videoQueue.pop_front();
    const bool afterSeek = anchorPending;
    present(frame, false);
    clock.setPosition(lastShownTicks);
    anchorPending = false;
    wantNextFrame = false;
    seekFrameOnScreen = afterSeek && seekRefreshOwed;
    seekRefreshOwed = false;
    return kIdleWaitTicks;
}

long long ASVideoPlayerControl::Private::presentationLead() const
{
    std::lock_guard<std::mutex> lock(viewMutex);
    long long lead = 0;
    for (const ASVideoWidget* view : views)
        lead = std::max(lead, view->presentationLead());
    return lead;
}

int ASVideoPlayerControl::Private::hookCount() const
{
    std::lock_guard<std::mutex> lock(viewMutex);
    return std::max<int>(1, static_cast<int>(views.size()));
}

// Takes over `frame`; runs the delegate's hook for every surface and hands
// each its version.
void ASVideoPlayerControl::Private::present(ASVideoFrame* frame, bool countShown)
{
    const int count = hookCount();
    std::vector<ASVideoFrame*> versions(count, nullptr);
    std::vector<bool> dropped(count, false);
    {
        std::lock_guard<std::recursive_mutex> lock(delegateMutex);
        for (int i = 0; i < count; ++i) {
            ASVideoFrame* replacement = nullptr;
            const int verdict = delegate ? delegate->playerWillDisplayVideoFrame(q, frame, &replacement, i) : 0;
            if (verdict < 0) {
                releaseFrame(replacement);
                dropped[i] = true;
                continue;
            }
            if (!replacement) {
                frame->retain();
                replacement = frame;
            }
            versions[i] = drawableFrame(replacement);
        }
    }
    lastShownTicks = ASPlayerClock::ticksOf(frame);
    lastShownDuration = frame->frameDuration();
    if (lastShownDuration <= 0 && active && active->playerFrameRate() > 0)
        lastShownDuration = static_cast<long long>(1000000.0 / active->playerFrameRate());
    {
        std::lock_guard<std::mutex> lock(frameMutex);
        releaseFrame(raw);
        raw = frame;
        if (static_cast<int>(shown.size()) < count)
            shown.resize(count, nullptr);
        for (int i = 0; i < count; ++i) {
            if (dropped[i])
                continue;
            releaseFrame(shown[i]);
            shown[i] = versions[i];
        }
        if (countShown && !dropped[0])
            ++stats.framesShown;
    }
    deliver(nullptr, dropped);
    seekFrameOnScreen = false;
    progress(lastShownTicks);
}

void ASVideoPlayerControl::Private::presentAgain()
{
    ASVideoFrame* frame = nullptr;
    {
        std::lock_guard<std::mutex> lock(frameMutex);
        frame = raw;
        if (frame)
            frame->retain();
    }
    if (!frame)
        return;
    const bool keepSeekFrame = seekFrameOnScreen;
    present(frame, false);
    seekFrameOnScreen = keepSeekFrame;
}

void ASVideoPlayerControl::Private::deliver(const std::vector<ASVideoWidget*>* only, const std::vector<bool>& skip)
{
    std::lock_guard<std::mutex> delivery(deliveryMutex);
    std::vector<ASVideoWidget*> targets;
    {
        std::lock_guard<std::mutex> lock(viewMutex);
        targets = views;
    }
    for (size_t i = 0; i < targets.size(); ++i) {
        if ((i < skip.size() && skip[i])
            || (only && std::find(only->begin(), only->end(), targets[i]) == only->end()))
            continue;
        ASVideoFrame* frame = nullptr;
        {
            std::lock_guard<std::mutex> lock(frameMutex);
            frame = i < shown.size() && shown[i] ? shown[i] : raw;
            if (frame)
                frame->retain();
        }
        // Not under the frame lock: a raster surface converts the frame here.
        targets[i]->showFrame(frame);
        releaseFrame(frame);
    }
}

void ASVideoPlayerControl::Private::progress(long long ticks)
{
    lastProgressTicks = ticks;
    std::lock_guard<std::recursive_mutex> lock(delegateMutex);
    if (delegate)
        delegate->playerProcess(q, ticks);
}

void ASVideoPlayerControl::Private::finishPlayback()
{
    clock.setRunning(false);
    audio.setPaused(true);
    int expected = WendloStatusPlaying;
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        changed = status.compare_exchange_strong(expected, WendloStatusStopped);
    }
    if (changed)
        deliver(WendloStatusStopped);
}

void ASVideoPlayerControl::Private::clearPicture()
{
    std::lock_guard<std::mutex> lock(frameMutex);
    releaseFrame(raw);
    raw = nullptr;
    for (ASVideoFrame*& frame : shown) {
        releaseFrame(frame);
        frame = nullptr;
    }
    std::lock_guard<std::mutex> viewLock(viewMutex);
    // Clearing converts nothing, so it may happen under the locks.
    for (ASVideoWidget* view : views)
        view->showFrame(nullptr);
}
