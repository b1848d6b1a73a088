// dvd-vs-handbrake: the DVD side of Quenra against HandBrakeCLI and ffmpeg,
// on the same disc in the same run:
//   (a) loading: "quenra-cli dvd info" (open, check every title, thumbnails)
//       against "HandBrakeCLI --scan -t 0"; target <= 1.0;
//   (b) ripping the 60 s title with the default preset through
//       "quenra-cli dvd convert" against HandBrakeCLI given the encoder,
//       picture size and bit rates our output has; targets wall <= 0.95 and
//       peak memory <= 0.8;
//   (c) reading every packet of every title through the titles' input
//       sources, in this process, against "ffmpeg -i concat:<VOBs> -c copy
//       -f null -" over the same VOBs; target <= 1.1.
//
// The disc (full-size PAL, titles of 60, 20 and 15 s, one AC-3 track) is made
// with tests/support/make-test-dvd.sh.
//
// Usage: dvd-vs-handbrake [work folder [rounds]]   (default: a temporary
// folder, 1 round; with several rounds the fastest run of each side counts).
// Without HandBrakeCLI (Debian package handbrake-cli; tools/install-deps.sh
// --bench) parts (a) and (b) are skipped with a message.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "ASDVDContext.h"
#include "ASDVDLoader.h"
#include "ASDVDLoaderDelegate.h"
#include "ASDVDTitle.h"

extern "C" {
#include <libavcodec/packet.h>
}

#include "BenchArguments.h"
#include "BenchMeasure.h"
#include "BenchProbe.h"
#include "BenchReport.h"
#include "BenchWorkFolder.h"

namespace {

class Waiter : public ASDVDLoaderDelegate {
public:
    void loadStarted(ASDVDLoader*) override {}
    void loadProgress(float, const std::string&, ASDVDLoader*) override {}
    void loadCompleted(ASDVDContext* loaded, const std::string&, ASDVDLoader*) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        context = loaded;
        done = true;
        finished.notify_all();
    }
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    ASDVDContext* context = nullptr;
};

// Counts and frees a packet a title handed out; false at the end of its
// stream. A seek marker is no packet of the stream.
bool takePacket(const AVPacket* packet, long* packets)
{
    if (!packet)
        return false;
    if (!ASIOSource::isSeekPacket(packet)) {
        AVPacket* owned = const_cast<AVPacket*>(packet);
        av_packet_free(&owned);
        ++*packets;
    }
    return true;
}

// Every video and audio packet of every title, as the decoders would ask
// for them; the time of the reading alone.
Measured readAllPackets(const QString& disc, long* packets)
{
    Measured result;
    Waiter waiter;
    {
        ASDVDLoader loader(&waiter);
        loader.StartLoad(disc.toStdString());
        std::unique_lock<std::mutex> lock(waiter.mutex);
        waiter.finished.wait(lock, [&] { return waiter.done; });
    }
    if (!waiter.context)
        return result;
    QElapsedTimer timer;
    timer.start();
    *packets = 0;
    for (int i = 0; i < waiter.context->GetTitleDemuxingSourceCount(); ++i) {
        ASDVDTitle* title = waiter.context->GetTitleAtIndex(i);
        title->seekTo(0);
        bool videoDone = false, audioDone = false;
        while (!videoDone || !audioDone) {
            if (!videoDone)
                videoDone = !takePacket(title->getCurrentVideoPacket(), packets);
            if (!audioDone)
                audioDone = !takePacket(title->getCurrentAudioPacket(), packets);
        }
    }
    result.seconds = timer.nsecsElapsed() / 1e9;
    result.ok = true;
    waiter.context->release();
    return result;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const BenchArguments arguments(argc, argv, {BenchArguments::Folder, BenchArguments::Count});
    if (!arguments.understood())
        return arguments.usage("dvd-vs-handbrake", "[work folder [rounds]]");
    const BenchWorkFolder work("dvd-vs-handbrake", arguments.folder(0));
    if (!work.isValid())
        return 1;
    const int rounds = arguments.count(1, 1, 1);
    const QString cli = programBesideThis("dvd-vs-handbrake", "quenra-cli");
    if (cli.isEmpty())
        return 1;
    const QString discFolder = work.filePath("bench-dvd");
    const QString disc = QDir(discFolder).filePath("disc");
    if (!QFileInfo::exists(disc + "/VIDEO_TS/VIDEO_TS.IFO")) {
        announce("Authoring the benchmark DVD (60, 20 and 15 s, 720x576) ...\n");
        QDir(discFolder).removeRecursively();
        const Measured made = measure({"bash", QUENRA_SOURCE_DIR "/tests/support/make-test-dvd.sh", "bench", discFolder});
        if (!made.ok) {
            std::fprintf(stderr, "dvd-vs-handbrake: could not author the DVD (needs ffmpeg, dvdauthor, genisoimage)\n");
            return 1;
        }
    }
    const QString handbrake = QStandardPaths::findExecutable("HandBrakeCLI");
    const BenchRatioStyle style{30, 3};

    if (handbrake.isEmpty()) {
        std::printf("HandBrakeCLI not found (Debian package handbrake-cli): skipping the scan and rip comparisons.\n");
    } else {
        announce("(a) Loading: quenra-cli dvd info against HandBrakeCLI --scan -t 0 ...\n");
        const Measured ourScan = fastest(rounds, [&] { return measure({cli, "dvd", "info", disc}); });
        const Measured theirScan =
            fastest(rounds, [&] { return measure({handbrake, "-i", disc, "--scan", "-t", "0"}); });

        announce("(b) Ripping the 60 s title ...\n");
        const QString ours = work.filePath("quenra");
        const QString ourOutput = QDir(ours).filePath("title 1 in set 1.mp4");
        const Measured ourRip = fastest(rounds, [&] {
            QDir(ours).removeRecursively();
            return measure({cli, "dvd", "convert", disc, "--title", "1", "--preset", "0/0", "--out", ours});
        });
        const QJsonObject probed = probeStreams(ourOutput);
        const QJsonObject video = streamOf(probed, "video");
        const QJsonObject audio = streamOf(probed, "audio");
        const long videoKiloBits = x264BitRate(ourOutput) / 1000;
        const long audioKiloBits = audio.value("bit_rate").toString().toLong() / 1000;
        const QString width = QString::number(video.value("width").toInt());
        const QString height = QString::number(video.value("height").toInt());
        const QString fps = video.value("r_frame_rate").toString() == "25/1" ? "25" : video.value("r_frame_rate").toString();
        std::printf("Our output: %s %sx%s %s fps %ld kbit/s, %s %d ch %ld kbit/s\n",
                    qPrintable(video.value("codec_name").toString()), qPrintable(width), qPrintable(height),
                    qPrintable(fps), videoKiloBits, qPrintable(audio.value("codec_name").toString()),
                    audio.value("channels").toInt(), audioKiloBits);
        if (!ourRip.ok || videoKiloBits <= 0) {
            std::fprintf(stderr, "dvd-vs-handbrake: quenra-cli dvd convert failed or wrote no x264 stream\n");
            return 1;
        }
        const QString theirOutput = work.filePath("handbrake.mp4");
        const Measured theirRip = fastest(rounds, [&] {
            return measure({handbrake, "-i", disc, "-t", "1", "-o", theirOutput, "-e", "x264", "--encoder-preset",
                            "medium", "-b", QString::number(videoKiloBits), "-w", width, "-l", height,
                            "--crop", "0:0:0:0", "--non-anamorphic", "-r", fps, "--cfr", "-a", "1", "-E", "av_aac",
                            "-B", QString::number(std::max(64L, audioKiloBits)), "-6", "stereo",
                            "--no-deinterlace", "--no-decomb", "--no-detelecine"});
        });
        if (!theirRip.ok)
            std::fprintf(stderr, "dvd-vs-handbrake: HandBrakeCLI failed to rip\n");
        std::printf("\n");
        printRatio(style, "(a) load all titles, wall", "HandBrake", ourScan.seconds, theirScan.seconds, 1.0, "s  ");
        printRatio(style, "(b) rip 60 s title, wall", "HandBrake", ourRip.seconds, theirRip.seconds, 0.95, "s  ");
        printRatio(style, "(b) rip 60 s title, memory", "HandBrake", ourRip.peakKiB / 1024.0,
                   theirRip.peakKiB / 1024.0, 0.8, "MiB");
    }

    announce("(c) Reading every packet of every title ...\n");
    long packets = 0;
    const Measured ourRead = fastest(rounds, [&] { return readAllPackets(disc, &packets); });
    QStringList vobs;
    for (const QFileInfo& vob : QDir(disc + "/VIDEO_TS").entryInfoList({"VTS_01_*.VOB"}, QDir::Files, QDir::Name)) {
        if (!vob.fileName().endsWith("_0.VOB"))
            vobs << vob.filePath();
    }
    const Measured theirRead = fastest(rounds, [&] {
        return measure({"ffmpeg", "-v", "error", "-nostdin", "-i", "concat:" + vobs.join('|'), "-map", "0:v", "-map",
                        "0:a", "-c", "copy", "-f", "null", "-"});
    });
    std::printf("Read %ld packets\n", packets);
    printRatio(style, "(c) read every packet, wall", "ffmpeg   ", ourRead.seconds, theirRead.seconds, 1.1, "s  ");
    return 0;
}
