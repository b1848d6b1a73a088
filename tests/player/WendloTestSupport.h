/*
 * ScriptedSource builds every frame as a Tracked frame and stamps its index into the top-left
 * luma, which markOf reads back. The player calls RecordingDelegate from its own thread. The
 * delegate stores events, positions with steady-clock times, and (mark, surface) pairs under one
 * mutex, and hands out copies. waitFor lets the test thread keep Qt's event loop running while it
 * polls for those recordings.
 */
#pragma once

// Synthetic frames, a scripted data source and a recording delegate for the
// player's tests. Every frame made here is counted while alive, so tests can
// prove the player frees what it takes.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ASAudioFrame.h"
#include "ASVideoFrame.h"
#include "ASVideoPlayerDataSource.h"
#include "WendloDelegate.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

namespace wendlotest {

inline std::atomic<int>& liveFrames()
{
    // One counter shared by every test in the process and by both frame kinds.
    static std::atomic<int> count{0};
    return count;
}

class TrackedVideoFrame : public ASVideoFrame {
public:
    // The count rises when a frame object is built and falls only when it is destroyed, so a frame
    // the player never frees leaves it above zero.
    TrackedVideoFrame(AVFrame* frame, const AVRational* timeBase) : ASVideoFrame(frame, timeBase) { ++liveFrames(); }
    ~TrackedVideoFrame() override { --liveFrames(); }
};

class TrackedAudioFrame : public ASAudioFrame {
public:
    TrackedAudioFrame(AVFrame* frame, const AVRational* timeBase) : ASAudioFrame(frame, timeBase) { ++liveFrames(); }
    ~TrackedAudioFrame() override { --liveFrames(); }
};

struct Yuv {
    // Values are stored as 8-bit bytes, so anything outside 0–255 wraps.
    int y, u, v;
};

// A 4:2:0 picture (planar or NV12) of `width` × `height`; `fill(x, y)` gives
// each pixel's YUV (chroma taken at the even positions).
inline ASVideoFrame* makePicture(int width, int height, long long pts, AVRational timeBase,
                                 const std::function<Yuv(int, int)>& fill, int format = AV_PIX_FMT_YUV420P,
                                 AVColorSpace space = AVCOL_SPC_UNSPECIFIED,
                                 AVColorRange range = AVCOL_RANGE_UNSPECIFIED, AVRational sar = {1, 1})
{
    AVFrame* av = av_frame_alloc();
    av->width = width;
    av->height = height;
    av->format = format;
    av->pts = pts;
    av->colorspace = space;
    av->color_range = range;
    av->sample_aspect_ratio = sar;
    // Allocates the planes for the chosen format with 32-byte alignment; rows may be padded, so
    // writes use linesize, not width.
    av_frame_get_buffer(av, 32);
    // Luma is written for every pixel, but chroma only where row and column are both even. Other
    // chroma values that fill returns inside a 2×2 block are discarded.
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            const Yuv value = fill(col, row);
            av->data[0][row * av->linesize[0] + col] = static_cast<uint8_t>(value.y);
            if (format == AV_PIX_FMT_NV12) {
                if (row % 2 == 0 && col % 2 == 0) {
                    // NV12 keeps U and V interleaved in one plane; col is even, so col and col + 1
                    // are the pair for chroma column col / 2.
                    av->data[1][(row / 2) * av->linesize[1] + col] = static_cast<uint8_t>(value.u);
                    av->data[1][(row / 2) * av->linesize[1] + col + 1] = static_cast<uint8_t>(value.v);
                }
            } else if (row % 2 == 0 && col % 2 == 0) {
                av->data[1][(row / 2) * av->linesize[1] + col / 2] = static_cast<uint8_t>(value.u);
                av->data[2][(row / 2) * av->linesize[2] + col / 2] = static_cast<uint8_t>(value.v);
            }
        }
    return new TrackedVideoFrame(av, &timeBase);
}

inline ASVideoFrame* makeUniform(int width, int height, long long pts, AVRational timeBase, Yuv value)
{
    // Every pixel gets the same value, with the default format, tags and square pixels.
    return makePicture(width, height, pts, timeBase, [value](int, int) { return value; });
}

// The luma of a frame's top-left pixel: tests stamp frame numbers there.
inline int markOf(const ASVideoFrame* frame)
{
    // -1 for a missing frame or AVFrame, which no stamped mark (16–215) can equal.
    return frame && frame->frame() ? frame->frame()->data[0][0] : -1;
}

// Plays `seconds` of 16×16 video at `fps` (frame i has luma i % 200 + 16 and
// pts i in 1/fps) and optional 48 kHz stereo sound in 1024-sample frames.
// Seeking lands on the key frame (every `gop` frames) at or before the target,
// as a demuxer does. `stallAfter` frames in, it has nothing ready any more.
class ScriptedSource : public ASVideoPlayerDataSource {
public:
    // Counts are truncated: 0.6 s at 25 fps gives 15 frames, and 1.0 s of sound gives 48000 / 1024
    // = 46 frames. A false flag gives zero frames, and playerHasVideo or playerHasAudio then
    // reports false.
    ScriptedSource(double seconds, int fps, bool video = true, bool audio = false)
        : m_fps(fps), m_videoFrames(video ? static_cast<int>(seconds * fps) : 0),
          m_audioFrames(audio ? static_cast<int>(seconds * 48000 / 1024) : 0)
    {
    }

    // Seeks round the target frame down to a multiple of this, e.g. 182 becomes 180.
    int gop = 12;
    // -1 turns stalling off.
    int stallAfter = -1;
    // Atomic because the player thread increments these while tests read them.
    std::atomic<int> videoCalls{0};
    std::atomic<int> videoCallsSinceSeek{0};
    std::atomic<int> seeks{0};

    ASAudioDescription* playerAudioDescription() override { return nullptr; }
    long long playerSourceHint() override { return 10; }
    int playerNextAudioFrame(ASAudioFrame** out) override
    {
        // 1 signals the end of the sound; 0 means *out holds a new frame.
        if (m_nextAudio >= m_audioFrames)
            return 1;
        AVFrame* av = av_frame_alloc();
        av->format = AV_SAMPLE_FMT_S16;
        av->sample_rate = 48000;
        av->nb_samples = 1024;
        av_channel_layout_default(&av->ch_layout, 2);
        av_frame_get_buffer(av, 0);
        av_samples_set_silence(av->data, 0, 1024, 2, AV_SAMPLE_FMT_S16);
        // pts counts samples at 1/48000 s, so frame n starts at n × 1024.
        av->pts = static_cast<long long>(m_nextAudio++) * 1024;
        const AVRational base{1, 48000};
        *out = new TrackedAudioFrame(av, &base);
        return 0;
    }
    int playerSeek(long long ticks) override
    {
        ++seeks;
        videoCallsSinceSeek = 0;
        // 7300000 µs × 25 / 1000000 = frame 182; the key frame is then 182 / 12 × 12 = 180. Sound
        // restarts one frame before the target's: 7300000 × 48000 / 1000000 / 1024 = 342, minus 1
        // is 341, clamped at 0.
        const int target = static_cast<int>(ticks * m_fps / 1000000);
        m_nextVideo = std::max(0, std::min(target, m_videoFrames) / gop * gop);
        m_nextAudio = std::max(0, static_cast<int>(ticks * 48000 / 1000000 / 1024) - 1);
        return 0;
    }
    bool playerHasAudio() override { return m_audioFrames > 0; }
    // In microseconds: 46 × 1024 × 1000000 / 48000 = 981333.
    long long playerAudioDuration() override { return static_cast<long long>(m_audioFrames) * 1024 * 1000000 / 48000; }
    int playerNextVideoFrame(ASVideoFrame** out) override
    {
        ++videoCalls;
        ++videoCallsSinceSeek;
        // Checked before the end test and without advancing, so once frame stallAfter is reached
        // every later call returns -1.
        if (stallAfter >= 0 && m_nextVideo >= stallAfter)
            return -1;
        if (m_nextVideo >= m_videoFrames)
            return 1;
        const int index = m_nextVideo++;
        *out = makeUniform(16, 16, index, AVRational{1, m_fps}, Yuv{index % 200 + 16, 128, 128});
        return 0;
    }
    bool playerHasVideo() override { return m_videoFrames > 0; }
    long long playerVideoDuration() override { return static_cast<long long>(m_videoFrames) * 1000000 / m_fps; }
    ASVideoDescription* playerVideoDescription() override { return nullptr; }
    float playerFrameRate() override { return static_cast<float>(m_fps); }

private:
    int m_fps;
    int m_videoFrames;
    int m_audioFrames;
    int m_nextVideo = 0;
    int m_nextAudio = 0;
};

// Records what the player reports. The hook can be scripted per surface.
class RecordingDelegate : public WendloDelegate {
public:
    using Hook = std::function<int(const ASVideoFrame*, ASVideoFrame**, int)>;

    void playerDidPaused(ASObject*) override { note("paused"); }
    void playerDidStopped(ASObject*) override { note("stopped"); }
    void playerDidPlaying(ASObject*) override { note("playing"); }
    void playerProcess(ASObject*, long long ticks) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The steady-clock time lets tests compare media time with real time.
        positions.push_back({ticks, std::chrono::steady_clock::now()});
    }
    int playerWillDisplayVideoFrame(ASObject*, const ASVideoFrame* frame, ASVideoFrame** out, int count) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Recorded before the hook runs, so frames the hook refuses with -1 still appear.
            displayed.push_back({markOf(frame), count});
        }
        // Without a hook, *out is left untouched and the frame is accepted.
        return hook ? hook(frame, out, count) : 0;
    }
    int playerWillPlayAudioFrame(ASObject*, const ASAudioFrame*, ASAudioFrame**) override
    {
        ++audioFrames;
        return 0;
    }

    // Each accessor returns a copy taken under the lock, so tests can iterate while the player
    // keeps appending.
    std::vector<std::string> events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<std::pair<long long, std::chrono::steady_clock::time_point>> progress() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return positions;
    }
    std::vector<std::pair<int, int>> displays() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return displayed;
    }

    Hook hook;
    std::atomic<int> audioFrames{0};

private:
    void note(const char* event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
    std::vector<std::pair<long long, std::chrono::steady_clock::time_point>> positions;
    std::vector<std::pair<int, int>> displayed;
};

// Runs the GUI event loop until `done` holds or `ms` pass; true when it held.
inline bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        // Runs pending events for up to 5 ms, then sleeps 2 ms. The timeout is only checked
        // between polls, so a wait can overrun it by one round.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

}  // namespace wendlotest
