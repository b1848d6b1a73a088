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
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ASFilterParameter.h"
#include "ASVideoEditorContext.h"
#include "ASVideoSettingsItem.h"

#include "BenchMeasure.h"

namespace {

bool makeInput(const QString& path)
{
    return measure({"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25:d=20", "-f", "lavfi",
                    "-i", "sine=frequency=440:sample_rate=48000:duration=20", "-ac", "2", "-c:v", "libx264", "-preset",
                    "veryfast", "-b:v", "8M", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k", "-shortest", path})
        .ok;
}

QJsonObject streamOf(const QString& path, const QString& type)
{
    QProcess process;
    process.start("ffprobe", {"-v", "error", "-show_streams", "-of", "json", path});
    process.waitForFinished(60000);
    const QJsonObject probed = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    for (const QJsonValue& stream : probed.value("streams").toArray()) {
        if (stream.toObject().value("codec_type").toString() == type)
            return stream.toObject();
    }
    return {};
}

// The rate x264 was configured with, from the settings it writes into the
// stream: "... bitrate=3250 ..." (kbit/s).
long x264BitRate(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.read(4 * 1024 * 1024);
    const int header = bytes.indexOf("x264 - core");
    const int key = header < 0 ? -1 : bytes.indexOf(" bitrate=", header);
    if (key < 0 || key - header > 4096)
        return 0;
    return bytes.mid(key + 9, 12).split(' ').first().toLong() * 1000;
}

QStringList stepsOf(const ASVideoEditorContext* context, int position)
{
    QStringList steps;
    if (ASVideoSettingsItem* item = context->getItemWith(position)) {
        for (ASFilterParameter* step : item->filterArr())
            steps << QString::fromUtf8(step->args());
    }
    return steps;
}

void report(const char* what, double ours, double theirs, double target, const char* unit)
{
    const double ratio = theirs > 0 ? ours / theirs : 0;
    std::printf("%-14s quenra %9.2f %s   ffmpeg %9.2f %s   ratio %.3f  (target <= %.2f: %s)\n", what, ours, unit, theirs,
                unit, ratio, target, ratio <= target ? "met" : "MISSED");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    QDir().mkpath(work);
    const QString cli = QDir(QCoreApplication::applicationDirPath()).filePath("quenra-cli");
    if (!QFileInfo(cli).isExecutable()) {
        std::fprintf(stderr, "edit-vs-ffmpeg: build quenra-cli and quenra_catalogue first (%s)\n", qPrintable(cli));
        return 1;
    }
    const QString input = QDir(work).filePath("input.mp4");
    std::printf("Making the 20 s 1920x1080 input ...\n");
    std::fflush(stdout);
    if (!makeInput(input)) {
        std::fprintf(stderr, "edit-vs-ffmpeg: could not make the input\n");
        return 1;
    }

    const QString saved = QDir(work).filePath("context.data");
    const QString oursFolder = QDir(work).filePath("quenra");
    const QStringList quenra = {cli, "convert", "--preset", "0/0", "--out", oursFolder,
                                "--crop", "160,90,1600,900", "--brightness", "10", "--contrast", "900",
                                "--saturation", "120", "--sharpen", "1300", "--watermark-text", "Quenra bench",
                                "--watermark-color", "#ffffff", "--watermark-rect", "60,60,480,96",
                                "--watermark-opacity", "80", "--volume", "150", "--fade-in", "2", "--fade-out", "2",
                                "--save-edit", saved, input};
    const QString ourOutput = QDir(oursFolder).filePath("input.mp4.mp4");
    const auto runOurs = [&]() {
        QDir(oursFolder).removeRecursively();
        std::printf("Converting with quenra-cli ...\n");
        std::fflush(stdout);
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

    const QJsonObject video = streamOf(ourOutput, "video");
    const QJsonObject audio = streamOf(ourOutput, "audio");
    const QString rate = video.value("r_frame_rate").toString();
    const QString pixelFormat = video.value("pix_fmt").toString();
    const long videoBits = x264BitRate(ourOutput);
    const QString audioBits = QString::number(audio.value("bit_rate").toString().toLong() / 1000 * 1000);
    std::printf("Our destination chose: libx264 %dx%d %s fps %s %ld bit/s, aac %s Hz %d channels\n",
                video.value("width").toInt(), video.value("height").toInt(), qPrintable(rate), qPrintable(pixelFormat),
                videoBits, qPrintable(audio.value("sample_rate").toString()), audio.value("channels").toInt());
    if (videoBits <= 0) {
        std::fprintf(stderr, "edit-vs-ffmpeg: could not read the video bit rate back\n");
        return 1;
    }

    const QString theirOutput = QDir(work).filePath("ffmpeg.mp4");
    const QStringList ffmpeg = {"ffmpeg", "-y", "-v", "error", "-i", input, "-vf", videoGraph, "-af", audioGraph,
                                "-r", rate, "-pix_fmt", pixelFormat, "-c:v", "libx264", "-b:v",
                                QString::number(videoBits), "-c:a", "aac", "-b:a", "128000",
                                "-ar", audio.value("sample_rate").toString(),
                                "-ac", QString::number(audio.value("channels").toInt()), theirOutput};
    const auto runTheirs = [&]() {
        std::printf("Converting with ffmpeg ...\n");
        std::fflush(stdout);
        return measure(ffmpeg);
    };
    Measured theirs = runTheirs();
    if (!theirs.ok) {
        std::fprintf(stderr, "edit-vs-ffmpeg: ffmpeg failed\n");
        return 1;
    }
    const int rounds = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 1;
    for (int round = 1; round < rounds; ++round) {
        const Measured moreTheirs = runTheirs();
        const Measured moreOurs = runOurs();
        if (moreTheirs.ok && moreTheirs.seconds < theirs.seconds)
            theirs = moreTheirs;
        if (moreOurs.ok && moreOurs.seconds < ours.seconds)
            ours = moreOurs;
    }
    std::printf("\n");
    report("wall time", ours.seconds, theirs.seconds, 1.05, "s ");
    report("peak memory", ours.peakKiB / 1024.0, theirs.peakKiB / 1024.0, 1.25, "MiB");
    return 0;
}
