// Plays a 1080p25 H.264/AAC clip in the editor window with crop, eq, unsharp
// and a text watermark set (both previews on one player), and the same clip
// in a plain player surface, and prints the frames each dropped (late on the
// clock, or handed to a surface but never painted there); then, paused,
// makes 50 brightness changes and measures how long each takes to reach the
// output preview.
// Targets: no dropped frames where the plain player drops none; each change
// in the output preview within 100 ms (p95).
//
// Needs a display: run as  xvfb-run -a -s "-screen 0 1920x1080x24" bench/editor-preview [seconds]

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSlider>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "ASDemuxerSource.h"
#include "ASEditorSourceItem.h"
#include "ASEffectViewItem.h"
#include "ASVideoEditorContext.h"
#include "ASVideoEditorForm.h"
#include "ASVideoFrame.h"
#include "ASVideoPlayerControl.h"
#include "ASVideoSettingCrop.h"
#include "ASVideoSettingEffect.h"
#include "ASVideoSurfaceChoice.h"
#include "ASVideoWidget.h"
#include "BenchStatistics.h"
#include "ASWaterMarkViewItem.h"
#include "WendloDelegate.h"
#include "WendloStatus.h"

namespace {

// Makes the test clip: ffmpeg's lavfi test pattern at 1920x1080 and 25 fps plus a 440 Hz sine at
// 48 kHz, as H.264 with a key frame every 50 frames (2 s) and AAC. -shortest ends the file with
// the shorter stream. The call fails when ffmpeg has not finished within 600000 ms (10 minutes) or
// exits non-zero.
bool makeClip(const QString& path, int seconds)
{
    QProcess ffmpeg;
    // ffmpeg's error output goes straight to this process's stderr, so its messages show up when
    // making the clip fails.
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString duration = QString::number(seconds);
    ffmpeg.start("ffmpeg", {"-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            "testsrc2=size=1920x1080:rate=25:duration=" + duration, "-f", "lavfi", "-i",
                            "sine=frequency=440:sample_rate=48000:duration=" + duration, "-c:v", "libx264",
                            "-preset", "veryfast", "-g", "50", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                            path});
    return ffmpeg.waitForFinished(600000) && ffmpeg.exitCode() == 0;
}

// Runs the event loop until `done` holds or `timeoutMs` passes, and returns whether `done` held.
// With a predicate that is always false it is a plain wait that keeps windows painting and queued
// calls delivered. Each pass handles events for up to 5 ms, then sleeps 0.5 ms.
bool spin(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
    return true;
}

// The stop callback sets the flag, and the spin loop polls it. It is atomic, so the write and the
// read need no lock.
struct StopWatcher : WendloDelegate {
    void playerDidStopped(ASObject*) override { stopped = true; }
    std::atomic<bool> stopped{false};
};

// Gives nullptr, after releasing the source, when the clip does not open. Otherwise it seeks to 0
// so playback starts at the beginning. The caller must release the returned source.
ASDemuxerSource* openClip(const QString& clip)
{
    auto* source = new ASDemuxerSource(clip.toLocal8Bit().constData());
    if (source->openIOSource(true) != 0) {
        source->release();
        return nullptr;
    }
    source->seekTo(0);
    return source;
}

// The baseline: the same clip in one 460x315 surface with no edits. It returns empty statistics
// when the clip does not open. The 300 ms wait before play lets the window appear first.
WendloStatistics playPlain(const QString& clip, int seconds)
{
    ASDemuxerSource* source = openClip(clip);
    if (!source)
        return {};
    ASEditorSourceItem data(source);
    StopWatcher watcher;
    ASVideoWidget surface;
    surface.resize(460, 315);
    surface.show();
    ASVideoPlayerControl control;
    control.setDelegate(&watcher);
    control.setDataSource(&data);
    surface.setPlayerControl(&control);
    spin([] { return false; }, 300);
    control.play();
    spin([&] { return watcher.stopped.load(); }, (seconds + 60) * 1000);
    const WendloStatistics stats = control.statistics();
    // The player is detached from the data source and the surface before the source is released,
    // so nothing reads a released source.
    control.setDataSource(nullptr);
    surface.setPlayerControl(nullptr);
    source->release();
    return stats;
}

// The frame is released at once, so the pointer serves only to compare against a later frame and
// must not be read.
const ASVideoFrame* shownFrame(ASVideoWidget* surface)
{
    const ASVideoFrame* frame = surface->currentFrame();
    if (frame)
        frame->release();
    return frame;
}

// Frames lost on the surface at `index`: late on the clock, or handed over
// and never painted.
long long droppedOn(const WendloStatistics& stats, size_t index)
{
    // Example: 3 frames late, 500 shown and 495 painted give 3 + 5 = 8. When more frames are
    // painted than shown, the extra counts as 0. A surface index with no entry counts as 0
    // painted, so every shown frame counts as dropped.
    const long long painted = index < stats.framesPaintedBySurface.size() ? stats.framesPaintedBySurface[index] : 0;
    return stats.framesDropped + std::max(0LL, stats.framesShown - painted);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // A missing argument gives 20 s. A smaller or non-numeric argument gives 5 s, since atoi
    // yields 0 and the max lifts it.
    const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 20;
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.mp4");
    if (!makeClip(clip, seconds)) {
        std::fprintf(stderr, "ffmpeg could not make the clip.\n");
        return 1;
    }

    // The plain run finishes and tears down its surface before the editor opens, so the two never
    // share the machine.
    const WendloStatistics plain = playPlain(clip, seconds);

    ASDemuxerSource* source = openClip(clip);
    if (!source) {
        std::fprintf(stderr, "The clip does not open.\n");
        return 1;
    }
    auto* context = new ASVideoEditorContext();
    std::vector<double> latencies;
    WendloStatistics edited;
    {
        ASVideoEditorForm form;
        form.setCachePath(dir.filePath("editor"));
        form.setSourceItem(source, context);
        form.setupFilterTab();
        ASVideoSettingCrop* crop = context->cropItem();
        crop->setCropRatio(1);
        crop->setFrameWidth(1600);
        crop->setFrameLeft(160);
        crop->setFrameTop(90);
        crop->setEnableCrop(true);
        context->effectItem()->setBrightness(10);
        context->effectItem()->setSaturation(130);
        context->effectItem()->setSharp(1500);
        form.waterMarkItem()->applyText(QStringLiteral("Quenra"));
        form.show();
        spin([] { return false; }, 300);
        form.playerPlay();
        spin([&] { return form.playerControl()->status() != WendloStatus(3); }, (seconds + 60) * 1000);
        edited = form.playerControl()->statistics();

        // Setting changes while paused in the middle of the clip.
        form.playerControl()->seek(seconds * 1000000LL / 2);
        spin([] { return false; }, 800);
        QSlider* brightness = form.effectItem()->slider(ASEffectViewItem::Brightness);
        // The values alternate between +30 and -30, so each setValue is a real change. A change
        // whose output frame does not appear within 2000 ms is left out of `latencies`. That is
        // why the report prints how many of the 50 were seen.
        for (int i = 0; i < 50; ++i) {
            const ASVideoFrame* before = shownFrame(form.outputSurface());
            QElapsedTimer clock;
            clock.start();
            brightness->setValue(i % 2 ? 30 : -30);
            if (spin([&] { return shownFrame(form.outputSurface()) != before; }, 2000))
                latencies.push_back(clock.nsecsElapsed() / 1e6);
            spin([] { return false; }, 50);
        }
        // The form is closed and destroyed inside this block, before the context and source it
        // uses are released.
        form.close();
    }
    context->release();
    source->release();

    std::printf("clip: %d s 1080p25 H.264/AAC; edits: crop 16:9 1600x900, eq, unsharp, text watermark\n", seconds);
    std::printf("surface: %s\n", ASVideoSurfaceChoice::name(ASVideoSurfaceChoice::current()));
    std::printf("plain player (one 460x315 surface): frames shown %lld, dropped %lld\n", plain.framesShown,
                droppedOn(plain, 0));
    std::printf("editor (two 460x315 surfaces):       frames shown %lld, dropped %lld on the original preview, "
                "%lld on the output preview\n",
                edited.framesShown, droppedOn(edited, 0), droppedOn(edited, 1));
    std::printf("setting change -> output preview: %zu of 50 seen, p50 %.1f ms, p95 %.1f ms (target p95 <= 100 ms)\n",
                latencies.size(), percentile(latencies, 0.5), percentile(latencies, 0.95));
    return 0;
}
