/*
 * Exercises ASVideoPlayerControl end to end, driving it with the ScriptedSource and
 * RecordingDelegate test doubles. The tests cover status changes and events, position against the
 * wall clock, dropping late frames, per-surface hooks, views, seeking, snapshots, volume and calls
 * made with no source. The player works on its own thread and reports through the delegate. Tests
 * therefore poll with waitFor, and read the delegate's recordings only through its locked copy
 * accessors. Tests that scope the source, player and widgets in a block check liveFrames()
 * afterwards, proving every frame made by the source or a hook was freed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

#include "ASAudioOutput.h"
#include "ASVideoPlayerControl.h"
#include "ASVideoWidget.h"
#include "WendloTestSupport.h"

using namespace wendlotest;

namespace {

// Positions, seek targets and durations are in microseconds. For example, 14 * kSecond / 25 =
// 560000 is the time of frame 14 at 25 fps.
constexpr long long kSecond = 1000000;

struct Player {
    // Wires one recording delegate and one source to a fresh control.
    explicit Player(ScriptedSource* source)
    {
        control.reset(new ASVideoPlayerControl);
        control->setDelegate(&delegate);
        control->setDataSource(source);
    }
    // Resetting in the body destroys the control before the delegate member it calls into. Member
    // destruction order would give the same order.
    ~Player() { control.reset(); }

    bool waitStatus(WendloStatus status, int ms = 5000)
    {
        // status() changes as soon as a command returns, while the delegate's event arrives later
        // from the player. Waiting for both makes sure the event has been recorded.
        return waitFor([&] { return control->status() == status && !delegate.events().empty()
                                    && delegate.events().back() == eventName(status); }, ms);
    }
    static const char* eventName(WendloStatus status)
    {
        // Any other status maps to "stopped".
        return status == WendloStatusPlaying ? "playing" : status == WendloStatusPaused ? "paused" : "stopped";
    }

    RecordingDelegate delegate;
    std::unique_ptr<ASVideoPlayerControl> control;
};

// currentFrame can return null (a view that gets no frames), so null is skipped.
void releaseFrame(const ASVideoFrame* frame)
{
    if (frame)
        frame->release();
}

// -1 stands for "nothing reported yet", which keeps every ">= threshold" wait false until the
// first report.
long long lastPosition(const RecordingDelegate& delegate)
{
    const auto progress = delegate.progress();
    return progress.empty() ? -1 : progress.back().first;
}

}  // namespace

// Each script is a list of steps: 'p' play, 'z' pause, 'r' resume, 's' stop,
// 'e' wait for the end of the stream.
TEST(ASVideoPlayerControlTest, StatusAndDelegateCallsFollowTheCallsInOrder)
{
    struct Case {
        const char* script;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"pe", {"playing", "stopped"}},
        {"pzre", {"playing", "paused", "playing", "stopped"}},
        {"ps", {"playing", "stopped"}},
        {"pzs", {"playing", "paused", "stopped"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // 0.6 s × 25 fps = 15 frames, indices 0–14, so the last one is at 14/25 s, as the 'e' step
        // expects.
        ScriptedSource source(0.6, 25);
        Player player(&source);
        EXPECT_EQ(player.control->status(), WendloStatusStopped);
        for (const char* step = c.script; *step; ++step) {
            switch (*step) {
            case 'p':
                // Waiting for 80000 µs (frame 2) makes the next step act on a player that is
                // really running.
                ASSERT_EQ(player.control->play(), 0);
                EXPECT_EQ(player.control->status(), WendloStatusPlaying);
                ASSERT_TRUE(waitFor([&] { return lastPosition(player.delegate) >= 80000; }));
                break;
            case 'z':
                player.control->pause(true);
                EXPECT_EQ(player.control->status(), WendloStatusPaused);
                ASSERT_TRUE(player.waitStatus(WendloStatusPaused));
                break;
            case 'r':
                // Resume is not waited on; its "playing" event is checked in the full event list
                // at the end.
                player.control->pause(false);
                EXPECT_EQ(player.control->status(), WendloStatusPlaying);
                break;
            case 's':
                player.control->stop();
                EXPECT_EQ(player.control->status(), WendloStatusStopped);
                ASSERT_TRUE(player.waitStatus(WendloStatusStopped));
                break;
            case 'e':
                // The 0.6 s stream ends well inside 3 s.
                ASSERT_TRUE(player.waitStatus(WendloStatusStopped, 3000));
                // The last frame was shown before the end was reported.
                EXPECT_EQ(lastPosition(player.delegate), 14 * kSecond / 25);
                break;
            }
        }
        // Comparing the whole list also proves that no extra or duplicated events were sent.
        EXPECT_EQ(player.delegate.events(), c.events);
    }
}

TEST(ASVideoPlayerControlTest, PauseHoldsThePosition)
{
    ScriptedSource source(3, 25);
    Player player(&source);
    player.control->play();
    // 200000 µs is frame 5, far from the 3 s end.
    ASSERT_TRUE(waitFor([&] { return lastPosition(player.delegate) >= 200000; }));
    player.control->pause(true);
    ASSERT_TRUE(player.waitStatus(WendloStatusPaused));
    const long long held = lastPosition(player.delegate);
    // Long enough for several 40 ms frame periods to pass while paused.
    QThread::msleep(300);
    EXPECT_EQ(lastPosition(player.delegate), held);
    // The control's own position may run past the last report by less than one 40 ms frame.
    EXPECT_LT(player.control->position() - held, 40000);
}

TEST(ASVideoPlayerControlTest, PositionsRiseWithTheWallClock)
{
    ScriptedSource source(6, 25);
    Player player(&source);
    player.control->play();
    // This needs 8 s of timeout for 5 s of media; the 6 s source keeps it from ending first.
    ASSERT_TRUE(waitFor([&] { return lastPosition(player.delegate) >= 5 * kSecond; }, 8000));
    const auto progress = player.delegate.progress();
    // At 25 fps, 5 s of media gives about 125 reports, so more than 100 proves steady reporting.
    ASSERT_GT(progress.size(), 100u);
    const auto start = progress.front();
    long long previous = -1;
    for (const auto& entry : progress) {
        EXPECT_GT(entry.first, previous);
        previous = entry.first;
        const long long wall =
            std::chrono::duration_cast<std::chrono::microseconds>(entry.second - start.second).count();
        // Media time since the first report must track steady-clock time since then within 50 ms
        // at every step.
        EXPECT_NEAR(static_cast<double>(entry.first - start.first), static_cast<double>(wall), 50000.0);
    }
}

// With no audio device (CI, servers) the sound is taken on the system clock;
// with one, it is played and paces the clock. Either way a second of media
// lasts a second and every sound frame passes the delegate.
TEST(ASVideoPlayerControlTest, SoundIsTakenInTimeWithOrWithoutADevice)
{
    // 25 video frames and 1.0 × 48000 / 1024 = 46 sound frames, after truncation.
    ScriptedSource source(1.0, 25, true, true);
    Player player(&source);
    QElapsedTimer timer;
    timer.start();
    player.control->play();
    ASSERT_TRUE(player.waitStatus(WendloStatusStopped, 4000));
    // One second of media may not finish in under 0.9 s of real time.
    EXPECT_GE(timer.elapsed(), 900);
    const WendloStatistics stats = player.control->statistics();
    // audioClock must be true exactly when a default output device exists.
    EXPECT_EQ(stats.audioClock, !QMediaDevices::defaultAudioOutput().isNull());
    EXPECT_EQ(player.delegate.audioFrames, static_cast<int>(1.0 * 48000 / 1024));
    // Every picture was either shown or, on a busy machine, dropped as late.
    EXPECT_EQ(stats.framesShown + stats.framesDropped, 25);
}

TEST(ASVideoPlayerControlTest, SoundOnlyPlaysToItsEnd)
{
    // Sound only: 0.5 × 48000 / 1024 = 23 frames and no video.
    ScriptedSource source(0.5, 25, false, true);
    Player player(&source);
    QElapsedTimer timer;
    timer.start();
    player.control->play();
    ASSERT_TRUE(player.waitStatus(WendloStatusStopped, 4000));
    EXPECT_GE(timer.elapsed(), 400);
    // Positions must still be reported from sound alone.
    EXPECT_GT(player.delegate.progress().size(), 5u);
}

TEST(ASVideoPlayerControlTest, LateFramesAreDroppedNotQueued)
{
    // A delegate that takes 100 ms per frame makes every frame late.
    ScriptedSource source(2, 25);
    Player player(&source);
    // 100 ms per call is two and a half 40 ms frame periods, so the player falls behind unless it
    // skips frames.
    player.delegate.hook = [](const ASVideoFrame*, ASVideoFrame**, int) {
        QThread::msleep(100);
        return 0;
    };
    player.control->play();
    // Reaching 1 s of media within 4 s is only possible if frames are skipped.
    ASSERT_TRUE(waitFor([&] { return lastPosition(player.delegate) >= kSecond; }, 4000));
    const auto progress = player.delegate.progress();
    // The picture keeps up with the clock instead of falling behind it.
    EXPECT_NEAR(static_cast<double>(player.control->position() - progress.back().first), 0.0, 250000.0);
    // More than five frames must have been counted as dropped.
    EXPECT_GT(player.control->statistics().framesDropped, 5);
}

TEST(ASVideoPlayerControlTest, HooksRunPerSurfaceAndReplacementsAreShownAndFreed)
{
    {
        ScriptedSource source(0.4, 25);
        Player player(&source);
        ASVideoWidget left;
        ASVideoWidget right;
        left.setPlayerControl(player.control.get());
        right.setPlayerControl(player.control.get());
        // Both widgets attach to the same control, giving surface indices 0 and 1.
        EXPECT_EQ(player.control->viewCount(), 2);
        // Surface 1 gets a replacement stamped 250; surface 0 the original.
        player.delegate.hook = [](const ASVideoFrame* frame, ASVideoFrame** out, int count) {
            if (count == 1)
                *out = makeUniform(16, 16, frame->frame()->pts, AVRational{1, 25}, Yuv{250, 128, 128});
            return 0;
        };
        player.control->play();
        ASSERT_TRUE(player.waitStatus(WendloStatusStopped, 3000));
        const ASVideoFrame* onLeft = left.currentFrame();
        const ASVideoFrame* onRight = right.currentFrame();
        // The 0.4 s source has 10 frames; the last, index 9, carries luma 9 % 200 + 16 = 25.
        EXPECT_EQ(markOf(onLeft), 9 % 200 + 16);
        EXPECT_EQ(markOf(onRight), 250);
        // currentFrame hands the caller a reference that must be released, or liveFrames below
        // would not reach zero.
        onLeft->release();
        onRight->release();
        // Surface by surface for each frame (late frames on a busy machine
        // are dropped before the hook and do not appear).
        const auto displays = player.delegate.displays();
        ASSERT_GE(displays.size(), 4u);
        ASSERT_EQ(displays.size() % 2, 0u);
        // The first display is frame 0 (mark 16) on surface 0.
        EXPECT_EQ(displays[0], std::make_pair(16, 0));
        // Displays come in pairs: surface 0 first, then surface 1 with the same frame mark.
        for (size_t i = 0; i + 1 < displays.size(); i += 2) {
            EXPECT_EQ(displays[i].second, 0);
            EXPECT_EQ(displays[i + 1], std::make_pair(displays[i].first, 1));
        }
        left.setPlayerControl(nullptr);
        right.setPlayerControl(nullptr);
    }
    // Counts every source frame and every replacement the hook made; all must be gone once the
    // block closes.
    EXPECT_EQ(liveFrames(), 0);
}

TEST(ASVideoPlayerControlTest, AHookReturningMinusOneDropsTheFrameOnThatSurface)
{
    {
        ScriptedSource source(0.4, 25);
        Player player(&source);
        ASVideoWidget first;
        ASVideoWidget second;
        first.setPlayerControl(player.control.get());
        second.setPlayerControl(player.control.get());
        player.delegate.hook = [](const ASVideoFrame* frame, ASVideoFrame** out, int count) {
            // Surface 0 shows only the first frame; surface 1 everything. A
            // replacement offered with −1 must be released too.
            if (count == 0 && markOf(frame) != 16) {
                *out = makeUniform(16, 16, 0, AVRational{1, 25}, Yuv{1, 128, 128});
                return -1;
            }
            return 0;
        };
        player.control->play();
        ASSERT_TRUE(player.waitStatus(WendloStatusStopped, 3000));
        const ASVideoFrame* a = first.currentFrame();
        const ASVideoFrame* b = second.currentFrame();
        // Surface 0 still holds frame 0; surface 1 went on to the last frame (index 9, mark 25).
        EXPECT_EQ(markOf(a), 16);
        EXPECT_EQ(markOf(b), 25);
        a->release();
        b->release();
        EXPECT_EQ(player.control->statistics().framesShown, 1);
        // The control is destroyed while both widgets are still attached. The destroy test below
        // shows this detaches them, so the next line acts on a widget with no control.
        player.control.reset();
        first.setPlayerControl(nullptr);
    }
    EXPECT_EQ(liveFrames(), 0);
}

TEST(ASVideoPlayerControlTest, RemovedViewsGetNoFramesAndCanComeBack)
{
    ScriptedSource source(2, 25);
    Player player(&source);
    ASVideoWidget old;
    ASVideoWidget next;
    old.setPlayerControl(player.control.get());
    next.setPlayerControl(player.control.get());
    // Index 2 is out of range with two views, so the call fails with -1.
    EXPECT_EQ(player.control->removePlayerViewAtIndex(2), -1);
    // The callers' pattern: detach the old view before a new one takes over.
    ASSERT_EQ(player.control->removePlayerViewAtIndex(0), 0);
    EXPECT_EQ(player.control->viewCount(), 1);
    // While stopped, refreshNextFrame shows just the next frame, which is frame 0 (mark 16).
    player.control->refreshNextFrame();
    ASSERT_TRUE(waitFor([&] { return !player.delegate.displays().empty(); }));
    const ASVideoFrame* onOld = old.currentFrame();
    const ASVideoFrame* onNext = next.currentFrame();
    // The removed view never received the frame.
    EXPECT_EQ(onOld, nullptr);
    EXPECT_EQ(markOf(onNext), 16);
    releaseFrame(onNext);
    // The remaining view is now the first one the hook hears about.
    for (const auto& display : player.delegate.displays())
        EXPECT_EQ(display.second, 0);
    // Re-attaching appends old at index 1 behind next. removeWidget(1) therefore removes old, and
    // detaching next leaves none.
    old.setPlayerControl(player.control.get());
    EXPECT_EQ(player.control->viewCount(), 2);
    EXPECT_EQ(player.control->removeWidget(1), 0);
    EXPECT_EQ(player.control->viewCount(), 1);
    next.setPlayerControl(nullptr);
    EXPECT_EQ(player.control->viewCount(), 0);
}

TEST(ASVideoPlayerControlTest, SeekingShowsTheFirstFrameAtOrAfterTheTarget)
{
    // 7.3 s lies between frame 182 (7.28 s) and frame 183 (7.32 s).
    const long long target = 7300000;
    const long long frame = kSecond / 25;
    for (bool playing : {true, false}) {
        SCOPED_TRACE(playing ? "playing" : "paused");
        ScriptedSource source(10, 25);
        Player player(&source);
        player.control->play();
        ASSERT_TRUE(waitFor([&] { return lastPosition(player.delegate) >= 200000; }));
        if (!playing) {
            player.control->pause(true);
            ASSERT_TRUE(player.waitStatus(WendloStatusPaused));
        }
        QElapsedTimer timer;
        timer.start();
        ASSERT_EQ(player.control->seek(target), 0);
        // seek must return at once and leave the decoding to the player thread.
        EXPECT_LT(timer.elapsed(), 50);
        ASSERT_TRUE(waitFor([&] { return lastPosition(player.delegate) >= target; }));
        if (playing)
            ASSERT_TRUE(waitFor([&] { return lastPosition(player.delegate) >= target + 5 * frame; }));
        else
            QThread::msleep(150);
        // Nothing between the old position and the target appeared, and the
        // first frame after the jump is the one the target falls in.
        bool jumped = false;
        for (const auto& entry : player.delegate.progress()) {
            // Reports from before the seek stop near 0.2 s, so anything at 1 s or later comes
            // after it.
            if (entry.first < kSecond)
                continue;
            if (!jumped) {
                EXPECT_GE(entry.first, target);
                EXPECT_LT(entry.first, target + frame);
                jumped = true;
            }
            EXPECT_GE(entry.first, target);
        }
        EXPECT_TRUE(jumped);
        if (!playing) {
            // A paused seek shows exactly one frame, the one the target falls in.
            EXPECT_LT(lastPosition(player.delegate), target + frame);
        }
    }
}

// The first frame at or after the target goes on screen as soon as the source
// has it: nothing more is read before it is shown.
TEST(ASVideoPlayerControlTest, TheSeekFrameIsShownBeforeReadingAhead)
{
    // 7.3 s at 25 fps: the key frame at 7.2 s (frame 180), then frames 181
    // and 182 before the target, frame 183 (7.32 s) at it.
    const long long target = 7300000;
    // 183 % 200 + 16 = 199.
    const int targetMark = 183 % 200 + 16;
    for (bool playing : {true, false}) {
        SCOPED_TRACE(playing ? "playing" : "paused");
        ScriptedSource source(10, 25);
        Player player(&source);
        // -1 means "not seen yet". The atomic is needed because the hook runs on the player's
        // thread.
        std::atomic<int> readsBeforeShown{-1};
        player.delegate.hook = [&](const ASVideoFrame* frame, ASVideoFrame**, int) {
            // The seeks check ignores frame 183 if it were shown before any seek.
            if (markOf(frame) == targetMark && source.seeks > 0)
                readsBeforeShown = source.videoCallsSinceSeek.load();
            return 0;
        };
        player.control->play();
        ASSERT_TRUE(waitFor([&] { return lastPosition(player.delegate) >= 200000; }));
        if (!playing) {
            player.control->pause(true);
            ASSERT_TRUE(player.waitStatus(WendloStatusPaused));
        }
        ASSERT_EQ(player.control->seek(target), 0);
        ASSERT_TRUE(waitFor([&] { return readsBeforeShown >= 0; }));
        // Reads since the seek are frames 180, 181, 182 and 183: four calls, with none made ahead
        // of showing 183.
        EXPECT_EQ(readsBeforeShown, 4);
    }
}

TEST(ASVideoPlayerControlTest, AfterTheEndSeekAndRefreshShowTheFirstFrame)
{
    // 0.3 × 25 = 7.5, truncated to 7 frames, so the stream ends quickly.
    ScriptedSource source(0.3, 25);
    Player player(&source);
    ASVideoWidget view;
    view.setPlayerControl(player.control.get());
    player.control->play();
    ASSERT_TRUE(player.waitStatus(WendloStatusStopped, 3000));
    // The callers' pattern: seek to the start, then ask for the next frame.
    player.control->seek(0);
    player.control->refreshNextFrame();
    // Frame 0 is at position 0.
    ASSERT_TRUE(waitFor([&] { return lastPosition(player.delegate) == 0; }));
    QThread::msleep(100);
    const ASVideoFrame* shown = view.currentFrame();
    EXPECT_EQ(markOf(shown), 16);
    shown->release();
    // A further request steps one frame on.
    player.control->refreshNextFrame();
    // One step on is frame 1 at 40000 µs.
    ASSERT_TRUE(waitFor([&] { return lastPosition(player.delegate) == kSecond / 25; }));
    player.control->play();
    // Seeking and refreshing while stopped added no events, so a second play gives exactly four:
    // playing, stopped, playing, stopped.
    ASSERT_TRUE(waitFor([&] { return player.delegate.events().size() == 4u; }, 3000));
    EXPECT_EQ(player.delegate.events().back(), "stopped");
    view.setPlayerControl(nullptr);
}

TEST(ASVideoPlayerControlTest, RefreshRunsTheHookAgainOnTheCurrentFrame)
{
    ScriptedSource source(1, 25);
    Player player(&source);
    // 1 s / 5 = 200000 µs is frame 5.
    player.control->seek(kSecond / 5);
    player.control->refreshNextFrame();
    ASSERT_TRUE(waitFor([&] { return player.delegate.displays().size() == 1u; }));
    player.control->refresh();
    ASSERT_TRUE(waitFor([&] { return player.delegate.displays().size() == 2u; }));
    // refresh repeats the hook on the same frame, mark 5 + 16 = 21, without advancing.
    EXPECT_EQ(player.delegate.displays()[1].first, 5 + 16);
}

TEST(ASVideoPlayerControlTest, DestroyingWhilePlayingStopsTheThreadAndFreesEveryFrame)
{
    {
        // Five seconds with sound, so both video and audio frames are in flight when the control
        // is destroyed.
        ScriptedSource source(5, 25, true, true);
        Player player(&source);
        ASVideoWidget view;
        view.setPlayerControl(player.control.get());
        player.control->play();
        ASSERT_TRUE(waitFor([&] { return lastPosition(player.delegate) >= 300000; }));
        QElapsedTimer timer;
        timer.start();
        player.control.reset();
        // Destruction must stop the playback thread within half a second.
        EXPECT_LT(timer.elapsed(), 500);
        // The widget is detached by the control's destruction, not by the test.
        EXPECT_EQ(view.playerControl(), nullptr);
    }
    EXPECT_EQ(liveFrames(), 0);
}

TEST(ASVideoPlayerControlTest, ASourceWithoutFramesDoesNotHangStop)
{
    ScriptedSource source(5, 25);
    // From frame 3 on, the source answers -1 on every call.
    source.stallAfter = 3;
    Player player(&source);
    player.control->play();
    // More than 50 calls shows the player keeps asking a source that has nothing.
    ASSERT_TRUE(waitFor([&] { return source.videoCalls > 50; }));
    QElapsedTimer timer;
    timer.start();
    player.control->stop();
    ASSERT_TRUE(player.waitStatus(WendloStatusStopped, 1000));
    player.control->seek(kSecond);
    player.control->setDataSource(nullptr);
    player.control.reset();
    // stop, seek, dropping the source and destruction together must take under 500 ms even with
    // the source stalled.
    EXPECT_LT(timer.elapsed(), 500);
}

TEST(ASVideoPlayerControlTest, SnapshotsWriteTheBarsAtDisplaySize)
{
    // 75 % colour bars, BT.601 limited range: white, yellow, cyan, green,
    // magenta, red, blue, black.
    const Yuv bars[8] = {{180, 128, 128}, {162, 44, 142}, {131, 156, 44}, {112, 72, 58},
                         {84, 184, 198},  {65, 100, 212}, {35, 212, 114}, {16, 128, 128}};
    // 75 % of 255 is 191 in each lit channel.
    const int rgb[8][3] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                           {191, 0, 191},   {191, 0, 0},   {0, 0, 191},   {0, 0, 0}};
    struct Case {
        const char* name;
        AVRational sar;
        int width;
        int tolerance;
    };
    // PNG allows ±4; JPEG allows ±14 for its lossy compression. A 2:1 sample aspect doubles the
    // 160-pixel width to 320 at display size.
    const Case cases[] = {{"bars.png", {1, 1}, 160, 4}, {"bars.jpeg", {1, 1}, 160, 14}, {"wide.jpg", {2, 1}, 320, 14}};
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct BarsSource : ScriptedSource {
            BarsSource(const Yuv* b, AVRational s) : ScriptedSource(1, 25), bars(b), sar(s) {}
            // Every call returns the same bars frame at pts 0 and never reports an end. x / 20
            // gives eight 20-pixel bars across 160 pixels.
            int playerNextVideoFrame(ASVideoFrame** out) override
            {
                *out = makePicture(160, 90, 0, AVRational{1, 25}, [this](int x, int) { return bars[x / 20]; },
                                   AV_PIX_FMT_YUV420P, AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG, sar);
                return 0;
            }
            const Yuv* bars;
            AVRational sar;
        } source(bars, c.sar);
        Player player(&source);
        const QString path = dir.filePath(c.name);
        // No frame has been shown yet, so there is nothing to save.
        EXPECT_EQ(player.control->snapshotToPath(path.toLocal8Bit().constData()), -1);
        player.control->refreshNextFrame();
        ASSERT_TRUE(waitFor([&] { return !player.delegate.progress().empty(); }));
        ASSERT_EQ(player.control->snapshotToPath(path.toLocal8Bit().constData()), 0);
        QImage image(path);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(c.width, 90));
        const QByteArray head = [&] {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            return file.read(4);
        }();
        // The PNG signature appears exactly when the name ends in .png, so the format follows the
        // extension.
        EXPECT_EQ(head.startsWith("\x89PNG"), path.endsWith(".png"));
        for (int bar = 0; bar < 8; ++bar) {
            // (2 × bar + 1) × width / 16 is each bar's centre, e.g. x = 10 and 30 at width 160, at
            // middle row 45 of 90.
            const QColor color = image.pixelColor((bar * 2 + 1) * c.width / 16, 45);
            EXPECT_NEAR(color.red(), rgb[bar][0], c.tolerance) << "bar " << bar;
            EXPECT_NEAR(color.green(), rgb[bar][1], c.tolerance) << "bar " << bar;
            EXPECT_NEAR(color.blue(), rgb[bar][2], c.tolerance) << "bar " << bar;
        }
    }
    QTemporaryDir missing;
    ScriptedSource source(1, 25);
    Player player(&source);
    player.control->refreshNextFrame();
    ASSERT_TRUE(waitFor([&] { return !player.delegate.progress().empty(); }));
    // An unwritable path gives -2, distinct from -1 for "no frame".
    EXPECT_EQ(player.control->snapshotToPath((missing.path() + "/no/such/dir/x.png").toLocal8Bit().constData()), -2);
}

TEST(ASVideoPlayerControlTest, SnapshotsShowTheDelegatesReplacement)
{
    ScriptedSource source(1, 25);
    Player player(&source);
    player.delegate.hook = [](const ASVideoFrame*, ASVideoFrame** out, int) {
        *out = makeUniform(32, 24, 0, AVRational{1, 25}, Yuv{235, 128, 128});
        return 0;
    };
    player.control->refreshNextFrame();
    ASSERT_TRUE(waitFor([&] { return !player.delegate.progress().empty(); }));
    QTemporaryDir dir;
    const QString path = dir.filePath("shot.png");
    ASSERT_EQ(player.control->snapshotToPath(path.toLocal8Bit().constData()), 0);
    const QImage image(path);
    // The snapshot takes the replacement's size, not the source's 16×16.
    EXPECT_EQ(image.size(), QSize(32, 24));
    EXPECT_GE(qGray(image.pixel(16, 12)), 250);
}

TEST(ASVideoPlayerControlTest, VolumeIsClampedAndGainSaturates)
{
    ASVideoPlayerControl control;
    // Volume is clamped to 0–1.5: -1 becomes 0 and 3 becomes 1.5.
    const float volumes[][2] = {{-1.0f, 0.0f}, {0.5f, 0.5f}, {1.5f, 1.5f}, {3.0f, 1.5f}};
    for (const auto& v : volumes) {
        control.setVolume(v[0]);
        EXPECT_FLOAT_EQ(control.volume(), v[1]);
    }
    int16_t samples[] = {1000, -1000, 30000, -30000, 32767, -32768};
    ASAudioOutput::applyGain(samples, 6, 1.5f);
    // 30000 × 1.5 = 45000 saturates to 32767 and -45000 saturates to -32768; in-range products
    // pass unchanged.
    const int16_t expected[] = {1500, -1500, 32767, -32768, 32767, -32768};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(samples[i], expected[i]) << i;
    int16_t quiet[] = {1000, -1000};
    ASAudioOutput::applyGain(quiet, 2, 0.25f);
    EXPECT_EQ(quiet[0], 250);
    EXPECT_EQ(quiet[1], -250);
}

TEST(ASVideoPlayerControlTest, CommandsWithoutASourceFail)
{
    ASVideoPlayerControl control;
    EXPECT_EQ(control.play(), -1);
    EXPECT_EQ(control.seek(0), -1);
    EXPECT_EQ(control.status(), WendloStatusStopped);
    EXPECT_EQ(control.removeWidget(0), -1);
    // Without a source there is never a frame, so the snapshot fails with the same -1 as before
    // the first frame.
    EXPECT_EQ(control.snapshotToPath("/tmp/none.png"), -1);
}
