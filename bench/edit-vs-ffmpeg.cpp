// edit-vs-ffmpeg: one conversion with editing (crop, eq, unsharp, a text
// watermark, volume and fades) through quenra-cli, and through the ffmpeg
// command line given the very same filter strings, read from the steps of
// the editing context quenra-cli saved (--save-edit), and the encoder
// settings our destination chose; prints wall-time and peak-memory ratios.
//
// Input: a 20 s 1920x1080 25 fps H.264/AAC clip made here, converted with
// the shipped catalogue's "MP4 Video" preset (the output keeps the cropped
// size).
//
// Usage: edit-vs-ffmpeg [work folder [rounds]]   (default: a temporary
// folder, 1 round). With several rounds the two conversions alternate and
// the fastest run of each counts. Targets: wall time <= 1.05 x ffmpeg's,
// peak memory <= 1.25 x.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <cstdio>

#include "ASFilterParameter.h"
#include "ASVideoEditorContext.h"
#include "ASVideoSettingsItem.h"

#include "BenchArguments.h"
#include "BenchClip.h"
#include "BenchMeasure.h"
#include "BenchProbe.h"
#include "BenchReport.h"
#include "BenchWorkFolder.h"

namespace {

QStringList stepsOf(const ASVideoEditorContext* context, int position)
{
    QStringList steps;
    if (ASVideoSettingsItem* item = context->getItemWith(position)) {
        for (ASFilterParameter* step : item->filterArr())
            steps << QString::fromUtf8(step->args());
    }
    return steps;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const BenchArguments arguments(argc, argv, { BenchArguments::Folder, BenchArguments::Count });
    if (!arguments.understood())
        return arguments.usage("edit-vs-ffmpeg", "[work folder [rounds]]");
    const BenchWorkFolder work("edit-vs-ffmpeg", arguments.folder(0));
    if (!work.isValid())
        return 1;
    const QString cli = programBesideThis("edit-vs-ffmpeg", "quenra-cli", "quenra-cli and quenra_catalogue");
    if (cli.isEmpty())
        return 1;
    const QString input = work.filePath("input.mp4");
    const BenchClip clip = BenchClip::conversionSource();
    announce("Making the 20 s 1920x1080 input ...\n");
    if (!clip.make(input)) {
        std::fprintf(stderr, "edit-vs-ffmpeg: could not make the input\n");
        return 1;
    }

    const QString saved = work.filePath("context.data");
    const QString oursFolder = work.filePath("quenra");
    const QStringList quenra = {cli, "convert", "--preset", "0/0", "--out", oursFolder,
                                "--crop", "160,90,1600,900", "--brightness", "10", "--contrast", "900",
                                "--saturation", "120", "--sharpen", "1300", "--watermark-text", "Quenra bench",
                                "--watermark-color", "#ffffff", "--watermark-rect", "60,60,480,96",
                                "--watermark-opacity", "80", "--volume", "150", "--fade-in", "2", "--fade-out", "2",
                                "--save-edit", saved, input};
    const QString ourOutput = QDir(oursFolder).filePath("input.mp4.mp4");
    const auto runOurs = [&]() {
        QDir(oursFolder).removeRecursively();
        announce("Converting with quenra-cli ...\n");
        return measure(quenra);
    };
    Measured ours = runOurs();
    if (!ours.ok || !QFileInfo::exists(ourOutput)) {
        std::fprintf(stderr, "edit-vs-ffmpeg: quenra-cli failed\n");
        return 1;
    }

    // The filter strings, from the steps of the context quenra-cli used.
    ASVideoEditorContext* context = new ASVideoEditorContext();
    if (!context->loadFromFile(QFile::encodeName(saved).constData())) {
        context->release();
        std::fprintf(stderr, "edit-vs-ffmpeg: quenra-cli saved no editing context\n");
        return 1;
    }
    const QStringList main = stepsOf(context, ASVideoEditorContext::kCropPosition)
        + stepsOf(context, ASVideoEditorContext::kEffectPosition);
    const QStringList mark = stepsOf(context, ASVideoEditorContext::kWaterMarkPosition);
    const QStringList sound = stepsOf(context, ASVideoEditorContext::kVolumePosition);
    context->release();
    if (main.isEmpty() || mark.size() != 1 || sound.isEmpty()) {
        std::fprintf(stderr, "edit-vs-ffmpeg: the saved context lacks a step\n");
        return 1;
    }
    // The main chain ends in the label the overlay step reads its picture from.
    const QString videoGraph = main.join(",") + "[in];" + mark.first();
    const QString audioGraph = sound.join(",");
    std::printf("Video filters: %s\nAudio filters: %s\n", qPrintable(videoGraph), qPrintable(audioGraph));

    const QJsonObject probed = probeStreams(ourOutput);
    const QJsonObject video = streamOf(probed, "video");
    const QJsonObject audio = streamOf(probed, "audio");
    const QString rate = video.value("r_frame_rate").toString();
    const QString pixelFormat = video.value("pix_fmt").toString();
    const long videoBits = x264BitRate(ourOutput);
    std::printf("Our destination chose: libx264 %dx%d %s fps %s %ld bit/s, aac %s Hz %d channels\n",
                video.value("width").toInt(), video.value("height").toInt(), qPrintable(rate), qPrintable(pixelFormat),
                videoBits, qPrintable(audio.value("sample_rate").toString()), audio.value("channels").toInt());
    if (videoBits <= 0) {
        std::fprintf(stderr, "edit-vs-ffmpeg: could not read the video bit rate back\n");
        return 1;
    }

    const QString theirOutput = work.filePath("ffmpeg.mp4");
    const QStringList ffmpeg = {"ffmpeg", "-y", "-v", "error", "-i", input, "-vf", videoGraph, "-af", audioGraph,
                                "-r", rate, "-pix_fmt", pixelFormat, "-c:v", "libx264", "-b:v",
                                QString::number(videoBits), "-c:a", "aac", "-b:a", "128000",
                                "-ar", audio.value("sample_rate").toString(),
                                "-ac", QString::number(audio.value("channels").toInt()), theirOutput};
    const auto runTheirs = [&]() {
        announce("Converting with ffmpeg ...\n");
        return measure(ffmpeg);
    };
    Measured theirs = runTheirs();
    if (!theirs.ok) {
        std::fprintf(stderr, "edit-vs-ffmpeg: ffmpeg failed\n");
        return 1;
    }
    // The two sides alternate, so that a busy spell of the machine does not
    // fall on one side only.
    const int rounds = arguments.count(1, 1, 1);
    for (int round = 1; round < rounds; ++round) {
        keepFaster(&theirs, runTheirs());
        keepFaster(&ours, runOurs());
    }
    std::printf("\n");
    const BenchRatioStyle style{14, 2};
    printRatio(style, "wall time", "ffmpeg", ours.seconds, theirs.seconds, 1.05, "s ");
    printRatio(style, "peak memory", "ffmpeg", ours.peakKiB / 1024.0, theirs.peakKiB / 1024.0, 1.25, "MiB");
    return 0;
}
