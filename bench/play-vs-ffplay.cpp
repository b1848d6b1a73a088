// Plays a 1080p25 H.264/AAC clip with our player, with ffplay and, where it
// is installed, with mpv through its raster output ("--vo=x11"): each as a
// whole process, from its start to its exit after the clip's last frame, at
// the same window size (960 × 540, then full screen), none with an audio
// device. Prints the median over the rounds of each player's CPU seconds and
// dropped frames (ours: late on the clock plus handed to the surface but
// never painted), our display error and seek-to-first-frame latency, and
// which surface ours drew through.
// Targets with software OpenGL: CPU <= 0.7 x ffplay and <= 1.2 x mpv
// --vo=x11, no dropped frames, display error p95 <= 3.7 ms, seek p95 <= 135 ms.
//
// Needs a display: run as
//   xvfb-run -a -s "-screen 0 1920x1080x24" bench/play-vs-ffplay [work folder] [seconds] [rounds]
// QUENRA_VIDEO_SURFACE=gl|raster forces our surface.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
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
#include "ASVideoSurfaceChoice.h"
#include "ASVideoWidget.h"
#include "BenchArguments.h"
#include "BenchClip.h"
#include "BenchReport.h"
#include "BenchStatistics.h"
#include "BenchWorkFolder.h"
#include "WendloDelegate.h"

namespace {

constexpr int kFps = 25;
constexpr int kWindowWidth = 960;
constexpr int kWindowHeight = 540;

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

// CPU seconds per thread name of this process (decoder threads, the player's
// thread, the GUI thread, a software rasteriser's threads ...).
QString cpuByThread()
{
    std::map<QString, double> seconds;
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
            seconds[name] += (fields[11].toDouble() + fields[12].toDouble()) / ticksPerSecond;
    }
    QString text;
    for (const auto& [name, cpu] : seconds)
        if (cpu >= 0.05)
            text += QString(" %1 %2;").arg(name).arg(cpu, 0, 'f', 2);
    return text;
}

// --- our player, one process per run ---

struct OpenClip {
    explicit OpenClip(const QString& clip) : source(new ASDemuxerSource(clip.toLocal8Bit().constData()))
    {
        ok = source->openIOSource(true) == 0;
        // A player shows nothing before a seek target: no need to decode it all.
        source->setSkipFramesBeforeSeekTarget(true);
        source->seekTo(0);
    }
    ~OpenClip() { source->release(); }
    ASDemuxerSource* source;
    bool ok = false;
};

// The clip in a player of its own window; `ok` false when the clip does not open.
struct PlayerWindow {
    PlayerWindow(const QString& clip, bool fullScreen) : open(clip), data(open.source)
    {
        ok = open.ok;
        if (!ok)
            return;
        control.setDelegate(&watcher);
        control.setDataSource(&data);
        surface.setPlayerControl(&control);
        if (fullScreen) {
            // Without a window manager to honour the request, the size too.
            surface.setGeometry(surface.screen()->geometry());
            surface.showFullScreen();
        } else {
            surface.resize(kWindowWidth, kWindowHeight);
            surface.show();
        }
    }
    ~PlayerWindow()
    {
        control.stop();
        control.setDataSource(nullptr);
        surface.setPlayerControl(nullptr);
    }
    OpenClip open;
    DemuxerDataSource data;
    bool ok = false;
    Watcher watcher;
    ASVideoPlayerControl control;
    ASVideoWidget surface;
};

// "--play <clip> window|full": plays the clip to its end, prints its figures
// and exits, as a user's player would.
int playChild(const QString& clip, bool fullScreen)
{
    PlayerWindow window(clip, fullScreen);
    if (!window.ok)
        return 1;
    window.control.play();
    spin([&] { return window.watcher.stopped.load(); }, 600000);
    const WendloStatistics stats = window.control.statistics();
    std::vector<double> errorsMs;
    for (long long error : stats.displayErrors)
        errorsMs.push_back(std::abs(error) / 1000.0);
    std::printf("result surface=%s size=%dx%d shown=%lld late=%lld painted=%lld error50=%.2f error95=%.2f\n",
                ASVideoSurfaceChoice::name(window.surface.surfaceKind()), window.surface.width(),
                window.surface.height(), stats.framesShown, stats.framesDropped, stats.framesPainted,
                percentile(errorsMs, 0.5), percentile(errorsMs, 0.95));
    std::printf("threads%s\n", qPrintable(cpuByThread()));
    return 0;
}

// "--seeks <clip> <count>": random seeks while playing in the window.
int seekChild(const QString& clip, int seconds, int seeks)
{
    PlayerWindow window(clip, false);
    if (!window.ok)
        return 1;
    window.control.play();
    spin([] { return false; }, 500);
    for (int i = 0; i < seeks; ++i) {
        const long long target = QRandomGenerator::global()->bounded((seconds - 2) * kFps) * (1000000LL / kFps);
        window.watcher.startSeek(target);
        window.control.seek(target);
        spin([&] { return window.watcher.seekDone(); }, 3000);
        spin([] { return false; }, 150);
    }
    std::printf("seeks %zu of %d p50=%.1f p95=%.1f\n", window.watcher.latencies.size(), seeks,
                percentile(window.watcher.latencies, 0.5), percentile(window.watcher.latencies, 0.95));
    return 0;
}

// --- the parent: runs every player as a process of its own ---

struct Run {
    bool ok = false;
    double cpu = 0;
    double wall = 0;
    double dropped = 0;
    QString output;
};

// `worstExit`: the highest exit status that still means the clip was played.
Run runProcess(const QString& program, const QStringList& arguments, int worstExit = 0)
{
    Run run;
    QProcess process;
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer wall;
    wall.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1))
        return run;
    run.wall = wall.nsecsElapsed() / 1e9;
    run.cpu = cpuSeconds(RUSAGE_CHILDREN) - before;
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() <= worstExit;
    run.output = QString::fromLocal8Bit(process.readAllStandardOutput())
        + QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

double field(const QString& text, const QString& name)
{
    const QRegularExpression pattern(QString("\\b%1=\\s*([-0-9.]+)").arg(QRegularExpression::escape(name)));
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    double value = -1;
    while (it.hasNext())
        value = it.next().captured(1).toDouble();
    return value;
}

// One player's runs at one size.
struct Figures {
    std::vector<double> cpu, wall, dropped, late, unpainted, error50, error95;
    QString surface, size, threads;
    int failed = 0;
};

void addOurs(Figures* figures, const QString& clip, bool fullScreen)
{
    const Run run = runProcess(QCoreApplication::applicationFilePath(),
                               {"--play", clip, fullScreen ? "full" : "window"});
    const QRegularExpressionMatch result =
        QRegularExpression("result surface=(\\w+) size=(\\S+)").match(run.output);
    if (!run.ok || !result.hasMatch()) {
        ++figures->failed;
        return;
    }
    figures->surface = result.captured(1);
    figures->size = result.captured(2);
    const double shown = field(run.output, "shown");
    const double late = field(run.output, "late");
    const double unpainted = std::max(0.0, shown - field(run.output, "painted"));
    figures->cpu.push_back(run.cpu);
    figures->wall.push_back(run.wall);
    figures->late.push_back(late);
    figures->unpainted.push_back(unpainted);
    figures->dropped.push_back(late + unpainted);
    figures->error50.push_back(field(run.output, "error50"));
    figures->error95.push_back(field(run.output, "error95"));
    const QRegularExpressionMatch threads = QRegularExpression("threads(.*)").match(run.output);
    figures->threads = threads.captured(1).trimmed();
}

void addFfplay(Figures* figures, const QString& clip, bool fullScreen)
{
    QStringList arguments{"-hide_banner", "-autoexit"};
    arguments << (fullScreen ? QStringList{"-fs"} : QStringList{"-x", QString::number(kWindowWidth), "-y",
                                                                QString::number(kWindowHeight)});
    // Without an audio device ffplay goes on without sound on its external
    // clock, as our player does on the system clock.
    const Run run = runProcess("ffplay", arguments << clip);
    if (!run.ok) {
        ++figures->failed;
        return;
    }
    figures->cpu.push_back(run.cpu);
    figures->wall.push_back(run.wall);
    // The status line's "fd=" counts the frames it dropped.
    figures->dropped.push_back(std::max(0.0, field(run.output, "fd")));
}

// Prints mpv's own count of dropped frames when the file ends.
const char* const kMpvDropScript = R"(
mp.register_event("end-file", function()
    io.stderr:write(string.format("mpvdropped=%d\n",
        (mp.get_property_number("frame-drop-count") or 0) + (mp.get_property_number("decoder-frame-drop-count") or 0)))
end)
)";

void addMpv(Figures* figures, const QString& clip, bool fullScreen, const QString& script)
{
    QStringList arguments{"--no-config", "--vo=x11", "--hwdec=no", "--osc=no", "--no-terminal",
                          "--script=" + script};
    arguments << (fullScreen ? QString("--fs")
                             : QString("--geometry=%1x%2").arg(kWindowWidth).arg(kWindowHeight));
    // mpv ends with 2 when a part of the file (here: the sound, without a
    // device) could not be played.
    const Run run = runProcess("mpv", arguments << clip, 2);
    if (!run.ok || field(run.output, "mpvdropped") < 0) {
        ++figures->failed;
        return;
    }
    figures->cpu.push_back(run.cpu);
    figures->wall.push_back(run.wall);
    figures->dropped.push_back(std::max(0.0, field(run.output, "mpvdropped")));
}

void printPlayer(const char* name, const Figures& figures)
{
    if (figures.cpu.empty()) {
        std::printf("  %-14s did not run\n", name);
        return;
    }
    std::printf("  %-14s CPU %6.2f s  wall %6.2f s  dropped %4.0f", name, median(figures.cpu), median(figures.wall),
                median(figures.dropped));
    if (!figures.late.empty())
        std::printf(" (late %.0f, never painted %.0f)", median(figures.late), median(figures.unpainted));
    std::printf("   [CPU of each run:");
    for (double cpu : figures.cpu)
        std::printf(" %.2f", cpu);
    std::printf("]%s\n", figures.failed ? qPrintable(QString(" %1 runs failed").arg(figures.failed)) : "");
}

bool compareAt(bool fullScreen, const QString& clip, int rounds, const QString& mpvScript, bool withMpv)
{
    Figures ours, ffplay, mpv;
    for (int round = 0; round < rounds; ++round) {
        announce("  %s, round %d of %d ...\n", fullScreen ? "full screen" : "window", round + 1, rounds);
        addOurs(&ours, clip, fullScreen);
        addFfplay(&ffplay, clip, fullScreen);
        if (withMpv)
            addMpv(&mpv, clip, fullScreen, mpvScript);
    }
    std::printf("%s %s, medians of %d runs; our surface: %s\n", fullScreen ? "full screen" : "window",
                qPrintable(ours.size), rounds, ours.surface.isEmpty() ? "?" : qPrintable(ours.surface));
    printPlayer("quenra", ours);
    printPlayer("ffplay", ffplay);
    if (withMpv)
        printPlayer("mpv --vo=x11", mpv);
    if (ours.cpu.empty())
        return false;
    std::printf("  quenra display error |shown - frame time| p50 %.1f ms, p95 %.1f ms (target p95 <= 3.7 ms)\n",
                median(ours.error50), median(ours.error95));
    std::printf("  quenra CPU by thread (last run):%s\n", qPrintable(ours.threads));
    const BenchRatioStyle style;
    bool met = printRatio(style, "  CPU vs ffplay", "ffplay", median(ours.cpu), median(ffplay.cpu), 0.7, "s");
    if (withMpv)
        met = printRatio(style, "  CPU vs mpv --vo=x11", "mpv", median(ours.cpu), median(mpv.cpu), 1.2, "s") && met;
    const bool noDrops = median(ours.dropped) == 0;
    std::printf("  quenra dropped frames: %.0f (target 0: %s)\n", median(ours.dropped), noDrops ? "met" : "MISSED");
    return met && noDrops;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList words = app.arguments();
    if (words.size() == 4 && words[1] == "--play")
        return playChild(words[2], words[3] == "full");
    if (words.size() == 5 && words[1] == "--seeks")
        return seekChild(words[2], words[3].toInt(), words[4].toInt());

    const BenchArguments arguments(argc, argv, {BenchArguments::Folder, BenchArguments::Count, BenchArguments::Count});
    if (!arguments.understood())
        return arguments.usage("play-vs-ffplay", "[work folder] [seconds] [rounds]");
    const BenchWorkFolder folder("play-vs-ffplay", arguments.folder(0));
    if (!folder.isValid())
        return 1;
    BenchClip clip;
    clip.seconds = arguments.count(1, 20, 5);
    clip.keyInterval = 50;
    const int rounds = arguments.count(2, 3, 1);
    const QString path = folder.filePath("clip.mp4");
    announce("making the %d s 1080p25 clip ...\n", clip.seconds);
    if (!clip.make(path)) {
        std::fprintf(stderr, "play-vs-ffplay: ffmpeg could not make the clip.\n");
        return 1;
    }
    const QString script = folder.filePath("mpv-dropped.lua");
    QFile scriptFile(script);
    const bool withMpv = !QStandardPaths::findExecutable("mpv").isEmpty() && scriptFile.open(QIODevice::WriteOnly)
        && scriptFile.write(kMpvDropScript) > 0;
    scriptFile.close();

    const QString renderer = ASVideoSurfaceChoice::probeRenderer();
    std::printf("clip: %d s 1080p25 H.264/AAC, no audio device; OpenGL renderer: %s\n", clip.seconds,
                renderer.isEmpty() ? "none" : qPrintable(renderer));
    if (!withMpv)
        std::printf("mpv is not installed: measured beside ffplay only\n");
    bool met = compareAt(false, path, rounds, script, withMpv);
    met = compareAt(true, path, rounds, script, withMpv) && met;

    announce("seeking ...\n");
    const Run seeks = runProcess(QCoreApplication::applicationFilePath(),
                                 {"--seeks", path, QString::number(clip.seconds), "20"});
    const double seek95 = field(seeks.output, "p95");
    std::printf("quenra seek to first frame, window: %s (target p95 <= 135 ms: %s)\n",
                qPrintable(seeks.output.section('\n', 0, 0).mid(6)),
                seeks.ok && seek95 >= 0 && seek95 <= 135 ? "met" : "MISSED");
    return met ? 0 : 1;
}
