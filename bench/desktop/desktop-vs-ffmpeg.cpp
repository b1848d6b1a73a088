// desktop-vs-ffmpeg: the desktop program's own speed, each figure beside the
// command-line tools doing the same job in the same run. Needs a display
// (xvfb-run -a build/bin/desktop-vs-ffmpeg [work folder [rounds]]).
//
//   (a) start-up to the first painted main window, beside `ffprobe -version`;
//   (b) adding 100 files until every item shows its thumbnail and texts,
//       beside ffprobe + one `ffmpeg -ss duration/3 -frames:v 1` per file,
//       one after the other; and the longest stall of the GUI thread meanwhile;
//   (c) converting 3 files from the list, beside `quenra-cli convert --reencode --jobs 2`
//       on the same files: rounds of each taken in turn (3 unless given),
//       the median wall time and the CPU time of each;
//   (d) removing an item while it converts a 1080p file: the time from the
//       confirmation to the next event the window handles (target < 100 ms);
//   (e) a second Ctrl-C to quenra-cli converting that file: the time from it
//       to the program's exit (target < 1 s), beside one Ctrl-C alone (the
//       file finished, the encoder drained);
//   (f) a window listing 50 five-second 720p files: its resident memory and
//       threads once they are shown (targets <= 300 MB, <= 20 threads).
//
// Inputs and outputs go to the work folder given, or to a temporary one
// removed at the end.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <csignal>

#include <sys/resource.h>

#include "ASFormatDescription.h"
#include "BenchArguments.h"
#include "BenchMeasure.h"
#include "BenchReport.h"
#include "BenchStatistics.h"
#include "BenchWorkFolder.h"

#include "JTConversionJob.h"
#include "JTConversionQueue.h"
#include "JTConvertItemWidget.h"
#include "JTConvertWidget.h"
#include "JTGridWidget.h"
#include "JTMedia.h"
#include "JTUtility.h"
#include "MainWindow.h"

namespace {
QElapsedTimer g_processClock;

double runTool(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.start(program, args);
    process.waitForFinished(600000);
    if (out)
        *out = process.readAllStandardOutput();
    if (process.exitCode() != 0)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
    return clock.elapsed() / 1000.0;
}

QString makeClip(const QString& folder, const QString& name, const QString& source, int seconds, const QString& size,
                 const QStringList& codec)
{
    const QString path = folder + QLatin1Char('/') + name;
    if (QFile::exists(path))
        return path;
    QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                     QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("%1=size=%2:rate=25:duration=%3").arg(source, size).arg(seconds),
                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("sine=frequency=440:duration=%1").arg(seconds)};
    args << codec << QStringLiteral("-shortest") << path;
    runTool(QStringLiteral("ffmpeg"), args);
    return path;
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs, qint64* longestStallMs = nullptr)
{
    QElapsedTimer clock, tick;
    clock.start();
    tick.start();
    qint64 stall = 0;
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        stall = std::max(stall, tick.restart());
        QThread::msleep(1);
    }
    if (longestStallMs)
        *longestStallMs = stall;
    return true;
}

struct Round {
    double seconds = 0;
    double cpu = 0;
};

bool allConverted(JTConvertWidget* list)
{
    for (JTConvertItemWidget* item : list->items()) {
        if (!item->media() || list->queue()->jobOf(item->media())
            || (item->media()->state() != JTMediaStateCompleted && item->media()->state() != JTMediaStateFailed))
            return false;
    }
    return true;
}

// The generated clips already are what the default preset asks for, and
// their streams would be copied in a blink: each job here encodes, as the
// figures are about conversions.
void encodeEveryItem(JTConvertWidget* list)
{
    for (JTMedia* media : list->medias()) {
        if (media->formatDescription())
            media->formatDescription()->setReencodeAlways(true);
    }
}

// One round of (c) in the program: a fresh window with the three files,
// timed from Convert until every item has ended and its file is named.
Round convertInProgram(const QStringList& files)
{
    QDir(JTUtility::convertedPath()).removeRecursively();
    auto* window = new MainWindow();
    window->show();
    JTConvertWidget* list = window->converterPage();
    window->addVideoSlot(files);
    waitUntil([&] { return !list->isLoading(); }, 60000);
    encodeEveryItem(list);
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    list->startConvert();
    waitUntil([&] { return allConverted(list); }, 1200000);
    Round round{clock.elapsed() / 1000.0, cpuSeconds(RUSAGE_SELF) - cpuBefore};
    delete window;
    return round;
}

// One round of (c) by quenra-cli, into a folder emptied first.
Round convertByCli(const QString& cli, const QString& folder, const QStringList& files)
{
    QDir(folder).removeRecursively();
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    const Measured run
        = measure(QStringList{cli, QStringLiteral("convert"), QStringLiteral("--reencode"), QStringLiteral("--jobs"),
                              QStringLiteral("2"), QStringLiteral("--out"), folder}
                      + files,
                  BenchOutput::ErrorsShown);
    if (!run.ok)
        std::fprintf(stderr, "quenra-cli convert failed\n");
    return Round{run.seconds, cpuSeconds(RUSAGE_CHILDREN) - cpuBefore};
}

// (d) once: a window converting `clip`; the item is removed as the user
// does it (selected, Delete, "Stop and remove" confirmed). Milliseconds from
// the confirmation to the next event handled.
double removalAnswerMs(const QString& clip)
{
    QDir(JTUtility::convertedPath()).removeRecursively();
    auto* window = new MainWindow();
    window->show();
    JTConvertWidget* list = window->converterPage();
    window->addVideoSlot({clip});
    waitUntil([&] { return !list->isLoading() && list->medias().size() == 1; }, 60000);
    encodeEveryItem(list);
    JTMedia* media = list->medias().first();
    list->startConvert();
    // Far enough for the encoder to hold a full look-ahead.
    waitUntil([&] {
        const JTConversionJob* job = list->queue()->jobOf(media);
        return job && job->fraction() > 0.05;
    }, 600000);
    list->grid()->clickItem(0, Qt::NoModifier);
    QElapsedTimer clock;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            answer.stop();
            clock.start();
            box->button(QMessageBox::Ok)->click();
        }
    });
    answer.start();
    list->removeSelected();
    qint64 handled = -1;
    QTimer::singleShot(0, [&] { handled = clock.elapsed(); });
    waitUntil([&] { return handled >= 0; }, 60000);
    delete window;
    waitUntil([] { return JTConversionJob::unfinishedCount() == 0; }, 60000);
    return double(handled);
}

// (e) once: quenra-cli converting `clip` gets SIGINT, and a second one
// 50 ms later when `twice`. Seconds from the last signal to its exit.
double interruptToExit(const QString& cli, const QString& folder, const QString& clip, bool twice)
{
    QDir(folder).removeRecursively();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(cli, {QStringLiteral("convert"), QStringLiteral("--reencode"), QStringLiteral("--out"), folder, clip});
    // Its progress reaches a pipe only in blocks; three seconds into the 30 s
    // clip (about a tenth of it) the encoder holds its full look-ahead.
    process.waitForFinished(3000);
    if (process.state() != QProcess::Running) {
        std::fprintf(stderr, "quenra-cli ended before it could be interrupted\n");
        return -1;
    }
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    if (twice) {
        QThread::msleep(50);
        ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    }
    QElapsedTimer clock;
    clock.start();
    process.waitForFinished(600000);
    return clock.elapsed() / 1000.0;
}

// Resident memory of this process in MiB, and its threads.
void residentAndThreads(double* mib, int* threads)
{
    QFile status(QStringLiteral("/proc/self/status"));
    *mib = -1;
    *threads = -1;
    if (!status.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            *mib = line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        else if (line.startsWith("Threads:"))
            *threads = line.mid(8).trimmed().toInt();
    }
}

double probeSeconds(const QString& path)
{
    QByteArray out;
    runTool(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                        QStringLiteral("format=duration:stream=codec_name,width,height"),
                                        QStringLiteral("-of"), QStringLiteral("csv=p=0"), path},
            &out);
    const QList<QByteArray> lines = out.trimmed().split('\n');
    return lines.isEmpty() ? 0 : lines.last().toDouble();
}
} // namespace

int main(int argc, char** argv)
{
    g_processClock.start();
    const BenchArguments arguments(argc, argv, {BenchArguments::Folder, BenchArguments::Count});
    if (!arguments.understood())
        return arguments.usage("desktop-vs-ffmpeg", "[work folder [rounds]]");
    const BenchWorkFolder work("desktop-vs-ffmpeg", arguments.folder(0));
    if (!work.isValid())
        return 1;
    const int rounds = arguments.count(1, 3, 3);
    const QString scratch = work.path();
    const QString home = scratch + QStringLiteral("/home");
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toLocal8Bit());

    // (a) start-up
    QApplication app(argc, argv);
    auto* window = new MainWindow();
    double firstPaint = 0;
    window->show();
    waitUntil([&] { return window->isVisible() && window->grab().width() > 0; }, 10000);
    QApplication::processEvents();
    firstPaint = g_processClock.elapsed() / 1000.0;
    const double ffprobeStart = runTool(QStringLiteral("ffprobe"), {QStringLiteral("-version")});
    std::printf("(a) start-up to the first painted window: %.3f s; ffprobe -version: %.3f s\n", firstPaint,
                ffprobeStart);

    // (b) adding 100 files
    const QString media = scratch + QStringLiteral("/media");
    QDir().mkpath(media);
    const QStringList x264{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                           QStringLiteral("veryfast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
    // (f) fifty short 720p files listed in a fresh window, before the
    // hundred of (b) have grown the heap.
    {
        const QString five = makeClip(media, QStringLiteral("five.mp4"), QStringLiteral("testsrc2"), 5,
                                      QStringLiteral("1280x720"), x264);
        QStringList fifty;
        for (int i = 0; i < 50; ++i) {
            const QString copy = media + QStringLiteral("/five%1.mp4").arg(i, 2, 10, QLatin1Char('0'));
            if (!QFile::exists(copy))
                QFile::link(five, copy);
            fifty << copy;
        }
        auto* listed = new MainWindow();
        listed->show();
        listed->addVideoSlot(fifty);
        waitUntil([&] { return !listed->converterPage()->isLoading(); }, 600000);
        // Loader threads end once idle.
        QElapsedTimer settle;
        settle.start();
        double mib = 0;
        int threads = 0;
        do {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            residentAndThreads(&mib, &threads);
        } while (threads > 20 && settle.elapsed() < 60000);
        std::printf("(f) 50 listed 720p files: %.0f MB resident, %d threads (targets <= 300 MB, <= 20)\n", mib,
                    threads);
        delete listed;
    }

    QStringList kinds;
    kinds << makeClip(media, QStringLiteral("a.mp4"), QStringLiteral("testsrc2"), 20, QStringLiteral("1280x720"), x264)
          << makeClip(media, QStringLiteral("b.mkv"), QStringLiteral("smptebars"), 30, QStringLiteral("640x360"), x264)
          << makeClip(media, QStringLiteral("c.webm"), QStringLiteral("testsrc"), 10, QStringLiteral("640x360"),
                      {QStringLiteral("-c:v"), QStringLiteral("libvpx"), QStringLiteral("-deadline"),
                       QStringLiteral("realtime"), QStringLiteral("-c:a"), QStringLiteral("libopus")})
          << makeClip(media, QStringLiteral("d.avi"), QStringLiteral("rgbtestsrc"), 15, QStringLiteral("320x240"),
                      {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"), QStringLiteral("mp3")});
    QStringList files;
    for (int i = 0; i < 100; ++i) {
        const QString kind = kinds[i % kinds.size()];
        const QString copy = media + QStringLiteral("/file%1.%2").arg(i, 3, 10, QLatin1Char('0')).arg(QFileInfo(kind).suffix());
        if (!QFile::exists(copy))
            QFile::link(kind, copy);
        files << copy;
    }
    QElapsedTimer clock;
    clock.start();
    JTConvertWidget* list = window->converterPage();
    window->addVideoSlot(files);
    qint64 stall = 0;
    waitUntil([&] { return list->items().size() == files.size(); }, 600000, &stall);
    const double itemsShown = clock.elapsed() / 1000.0;
    qint64 stallFilling = 0;
    waitUntil([&] { return !list->isLoading(); }, 600000, &stallFilling);
    stall = std::max(stall, stallFilling);
    const double added = clock.elapsed() / 1000.0;
    clock.restart();
    const QString frame = scratch + QStringLiteral("/frame.png");
    for (const QString& file : files) {
        const double seconds = probeSeconds(file);
        runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                           QStringLiteral("-ss"), QString::number(seconds / 3), QStringLiteral("-i"),
                                           file, QStringLiteral("-frames:v"), QStringLiteral("1"), frame});
    }
    const double tools = clock.elapsed() / 1000.0;
    std::printf("(b) adding 100 files: %.2f s (all %d items on screen after %.3f s); ffprobe + ffmpeg one frame each: "
                "%.2f s; ratio %.2f (target <= 0.7); longest GUI stall %lld ms (target <= 100)\n",
                added, int(list->items().size()), itemsShown, tools, added / tools, stall);

    delete window;

    // (c) converting three files, the program's and the command line's
    // rounds taken in turn, each starting first every other round.
    const QString cli = programBesideThis("desktop-vs-ffmpeg", QStringLiteral("quenra-cli"));
    if (cli.isEmpty())
        return 1;
    const QStringList three{kinds[0], kinds[1], kinds[3]};
    const QString cliOut = scratch + QStringLiteral("/cli-out");
    std::vector<double> programSeconds, programCpu, cliSeconds, cliCpu;
    for (int round = 0; round < rounds; ++round) {
        Round ours, theirs;
        if (round % 2 == 0) {
            ours = convertInProgram(three);
            theirs = convertByCli(cli, cliOut, three);
        } else {
            theirs = convertByCli(cli, cliOut, three);
            ours = convertInProgram(three);
        }
        announce("(c) round %d: program %.2f s (cpu %.2f s); quenra-cli %.2f s (cpu %.2f s)\n", round + 1,
                 ours.seconds, ours.cpu, theirs.seconds, theirs.cpu);
        programSeconds.push_back(ours.seconds);
        programCpu.push_back(ours.cpu);
        cliSeconds.push_back(theirs.seconds);
        cliCpu.push_back(theirs.cpu);
    }
    const BenchRatioStyle style{40, 2};
    printRatio(style, "(c) converting 3 files, median wall", "quenra-cli --jobs 2", median(programSeconds),
               median(cliSeconds), 1.05, "s");
    std::printf("%-40s quenra %9.2f s   quenra-cli %9.2f s   ratio %.3f\n", "(c) converting 3 files, median cpu",
                median(programCpu), median(cliCpu), median(cliCpu) > 0 ? median(programCpu) / median(cliCpu) : 0);

    // (d) and (e) on a 1080p file, whose encoder holds many pictures.
    const QString hd = makeClip(media, QStringLiteral("hd.mp4"), QStringLiteral("testsrc2"), 30,
                                QStringLiteral("1920x1080"), x264);
    std::vector<double> answers;
    for (int round = 0; round < rounds; ++round)
        answers.push_back(removalAnswerMs(hd));
    std::printf("(d) removing a converting 1080p item: the window answered after %.0f ms (median of %d, worst %.0f); "
                "target < 100 ms\n",
                median(answers), rounds, *std::max_element(answers.begin(), answers.end()));
    std::vector<double> abandoned, finished;
    for (int round = 0; round < rounds; ++round) {
        abandoned.push_back(interruptToExit(cli, cliOut, hd, true));
        finished.push_back(interruptToExit(cli, cliOut, hd, false));
    }
    std::printf("(e) quenra-cli on the 1080p file: second Ctrl-C to exit %.2f s (median of %d; target < 1 s); "
                "one Ctrl-C, the file finished: %.2f s\n",
                median(abandoned), rounds, median(finished));
    return 0;
}
