// Plays a 1080p25 H.264/AAC clip with the player (Wendlo over ASDemuxerSource,
// shown in a 960 × 540 surface) and with "ffplay -autoexit" in a window of
// the same size, neither with an audio device, and prints CPU seconds, frames
// shown and dropped, our display-time error (p50/p95) and our seek-to-first-
// frame latency over random seeks.
// Targets: CPU ≤ 1.0 × ffplay's, no dropped frames where ffplay drops none,
// display error p95 ≤ one frame, seek latency p95 ≤ 150 ms.
//
// Needs a display: run as  xvfb-run -a -s "-screen 0 1920x1080x24" bench/play-vs-ffplay [seconds] [seeks]

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "ASAudioFrame.h"
#include "ASDemuxerSource.h"
#include "ASVideoFrame.h"
#include "ASVideoPlayerControl.h"
#include "ASVideoPlayerDataSource.h"
#include "ASVideoWidget.h"
#include "BenchStatistics.h"
#include "WendloDelegate.h"

namespace {

constexpr int kFps = 25;

bool makeClip(const QString& path, int seconds)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString duration = QString::number(seconds);
    ffmpeg.start("ffmpeg", {"-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            "testsrc2=size=1920x1080:rate=25:duration=" + duration, "-f", "lavfi", "-i",
                            "sine=frequency=440:sample_rate=48000:duration=" + duration, "-c:v", "libx264",
                            "-preset", "veryfast", "-g", "50", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                            path});
    return ffmpeg.waitForFinished(-1) && ffmpeg.exitCode() == 0;
}

// What the application's media items do, reduced to the player's needs.
class DemuxerDataSource : public ASVideoPlayerDataSource {
public:
    explicit DemuxerDataSource(ASDemuxerSource* source) : m_source(source) {}
    ASAudioDescription* playerAudioDescription() override { return m_source->audioDescription(); }
    long long playerSourceHint() override { return static_cast<long long>(m_source->getFileDuration()); }
    int playerNextAudioFrame(ASAudioFrame** out) override
    {
        *out = m_source->nextAudio();
        return *out ? 0 : m_source->decodeEnd(ASMediaTypeAudio) ? 1 : -1;
    }
    int playerSeek(long long ticks) override { return m_source->seekTo(ticks) ? 0 : -1; }
    bool playerHasAudio() override { return m_source->hasAudioStream(); }
    long long playerAudioDuration() override { return static_cast<long long>(m_source->getFileDuration()); }
    int playerNextVideoFrame(ASVideoFrame** out) override
    {
        *out = m_source->nextVideo();
        return *out ? 0 : m_source->decodeEnd(ASMediaTypeVideo) ? 1 : -1;
    }
    bool playerHasVideo() override { return m_source->hasVideoStream(); }
    long long playerVideoDuration() override { return static_cast<long long>(m_source->getFileDuration()); }
    ASVideoDescription* playerVideoDescription() override { return m_source->videoDescription(); }
    float playerFrameRate() override { return m_source->getVideoFrameRate(); }

private:
    ASDemuxerSource* m_source;
};

class Watcher : public WendloDelegate {
public:
    void playerDidStopped(ASObject*) override { stopped = true; }
    void playerProcess(ASObject*, long long ticks) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (seekTarget >= 0 && ticks >= seekTarget && ticks < seekTarget + 1000000 / kFps) {
            latencies.push_back(seekTimer.nsecsElapsed() / 1e6);
            seekTarget = -1;
        }
    }
    void startSeek(long long target)
    {
        std::lock_guard<std::mutex> lock(mutex);
        seekTarget = target;
        seekTimer.start();
    }
    bool seekDone()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return seekTarget < 0;
    }

    std::atomic<bool> stopped{false};
    std::mutex mutex;
    long long seekTarget = -1;
    QElapsedTimer seekTimer;
    std::vector<double> latencies;
};

void spin(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// CPU seconds per thread name of this process (decoder threads, llvmpipe's
// rasterisers, the player's thread, the GUI thread ...).
std::map<QString, double> cpuByThread()
{
    std::map<QString, double> result;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    const QDir tasks("/proc/self/task");
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(tid + "/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString line = QString::fromLatin1(stat.readAll());
        const int open = line.indexOf('('), close = line.lastIndexOf(')');
        const QString name = line.mid(open + 1, close - open - 1);
        const QStringList fields = line.mid(close + 2).split(' ');
        if (fields.size() > 12)
            result[name] += (fields[11].toDouble() + fields[12].toDouble()) / ticksPerSecond;
    }
    return result;
}

struct FfplayRun {
    double cpu = -1;
    int dropped = -1;
};

FfplayRun playWithFfplay(const QString& clip)
{
    FfplayRun run;
    // Where no audio device opens, ffplay goes on without sound on its
    // external clock, as the player does.
    QProcess ffplay;
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    ffplay.start("ffplay", {"-hide_banner", "-autoexit", "-x", "960", "-y", "540", clip});
    if (!ffplay.waitForFinished(-1) || ffplay.exitCode() != 0)
        return run;
    run.cpu = cpuSeconds(RUSAGE_CHILDREN) - before;
    const QString log = QString::fromLocal8Bit(ffplay.readAllStandardError());
    QRegularExpression droppedField("fd=\\s*(\\d+)");
    auto it = droppedField.globalMatch(log);
    while (it.hasNext())
        run.dropped = it.next().captured(1).toInt();
    return run;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 20;
    const int seeks = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.mp4");
    if (!makeClip(clip, seconds)) {
        std::fprintf(stderr, "ffmpeg could not make the clip.\n");
        return 1;
    }

    ASDemuxerSource* source = new ASDemuxerSource(clip.toLocal8Bit().constData());
    if (source->openIOSource(true) != 0) {
        std::fprintf(stderr, "The clip does not open.\n");
        return 1;
    }
    source->setDecodeCacheEnabled(true);
    // A player shows nothing before a seek target: no need to decode it all.
    source->setSkipFramesBeforeSeekTarget(true);
    source->seekTo(0);
    DemuxerDataSource dataSource(source);
    Watcher watcher;
    ASVideoWidget surface;
    surface.resize(960, 540);
    surface.show();
    ASVideoPlayerControl control;
    control.setDelegate(&watcher);
    control.setDataSource(&dataSource);
    surface.setPlayerControl(&control);
    spin([] { return false; }, 300);

    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer wall;
    wall.start();
    control.play();
    spin([&] { return watcher.stopped.load(); }, (seconds + 30) * 1000);
    const double ourWall = wall.nsecsElapsed() / 1e9;
    const double ourCpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    const std::map<QString, double> threads = cpuByThread();
    const WendloStatistics stats = control.statistics();
    std::vector<double> errorsMs;
    for (long long error : stats.displayErrors)
        errorsMs.push_back(std::abs(error) / 1000.0);

    // Random seeks while playing.
    control.seek(0);
    control.play();
    spin([] { return false; }, 500);
    for (int i = 0; i < seeks; ++i) {
        const long long target = QRandomGenerator::global()->bounded((seconds - 2) * kFps) * (1000000LL / kFps);
        watcher.startSeek(target);
        control.seek(target);
        spin([&] { return watcher.seekDone(); }, 3000);
        spin([] { return false; }, 150);
    }
    control.stop();
    control.setDataSource(nullptr);
    surface.setPlayerControl(nullptr);
    source->release();

    const FfplayRun ffplay = playWithFfplay(clip);

    std::printf("clip: %d s 1080p25 H.264/AAC, surface 960x540, audio clock: %s\n", seconds,
                stats.audioClock ? "device" : "none (system clock)");
    std::printf("Wendlo:  wall %.2f s, CPU %.2f s, frames shown %lld, dropped %lld, painted %lld\n", ourWall, ourCpu,
                stats.framesShown, stats.framesDropped, stats.framesPainted);
    std::printf("         display error |shown - frame time| p50 %.1f ms, p95 %.1f ms (one frame = %d ms)\n",
                percentile(errorsMs, 0.5), percentile(errorsMs, 0.95), 1000 / kFps);
    std::printf("         seek to first frame: %zu of %d seeks, p50 %.1f ms, p95 %.1f ms\n", watcher.latencies.size(),
                seeks, percentile(watcher.latencies, 0.5), percentile(watcher.latencies, 0.95));
    std::printf("         CPU by thread (whole run up to the end of playback):");
    for (const auto& [name, cpu] : threads)
        if (cpu >= 0.05)
            std::printf(" %s %.2f;", qPrintable(name), cpu);
    std::printf("\n");
    if (ffplay.cpu < 0) {
        std::printf("ffplay:  did not run\n");
        return 1;
    }
    std::printf("ffplay:  CPU %.2f s, frames dropped %d (shown %d)\n", ffplay.cpu, ffplay.dropped,
                seconds * kFps - std::max(0, ffplay.dropped));
    std::printf("CPU ratio Wendlo / ffplay: %.2f\n", ourCpu / ffplay.cpu);
    return 0;
}
