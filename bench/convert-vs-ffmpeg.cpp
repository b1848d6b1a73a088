// convert-vs-ffmpeg: one conversion through quenra-cli and through the ffmpeg
// command line given the very settings our destination chose, in the same
// run; prints wall-time and peak-memory ratios. Then two conversions with
// --jobs 2 against --jobs 1.
//
// Input: a 20 s 1920x1080 25 fps H.264/AAC clip made here. Output: 1280x720
// H.264 at 2.5 Mbit/s (the preset's choice, which the encoder side raises
// by 30 %) with AAC at 128 kbit/s, through a one-preset catalogue written
// here and handed to quenra-cli with --catalogue.
//
// Usage: convert-vs-ffmpeg [work folder [rounds]]   (default: a temporary
// folder, 1 round). With several rounds the two conversions alternate and
// the fastest run of each counts, which damps other load on the machine.
// Targets: wall time <= 1.05 x ffmpeg's, peak memory <= 1.25 x, and two
// parallel jobs no slower than the same two one after the other.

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

#include "ASAudioDescription.h"
#include "ASBitRateDescription.h"
#include "ASChannelDescription.h"
#include "ASFormatDecriptionCategory.h"
#include "ASFormatDescription.h"
#include "ASFormatDescriptionMgr.h"
#include "ASFrameRateDescription.h"
#include "ASResolutionDescription.h"
#include "ASSampleRateDescription.h"
#include "ASStorage.h"
#include "ASStorageFileIO.h"
#include "ASVideoDescription.h"

#include "BenchMeasure.h"

namespace {

bool makeInput(const QString& path)
{
    const Measured made = measure({ "ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i",
                                    "testsrc2=s=1920x1080:r=25:d=20", "-f", "lavfi", "-i",
                                    "sine=frequency=440:sample_rate=48000:duration=20", "-ac", "2", "-c:v", "libx264",
                                    "-preset", "veryfast", "-b:v", "8M", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a",
                                    "192k", "-shortest", path });
    return made.ok;
}

// One category with one preset: MP4, H.264 at 1280x720 and 2.5 Mbit/s with
// the frame rate following the source, AAC at 128 kbit/s.
bool writeCatalogue(const QString& folder)
{
    ASVideoDescription video;
    video.setCodecID(ASCodecIDH264);
    const ASResolutionDescription autoSize(0, 0, "Auto");
    const ASResolutionDescription hd(1280, 720, "1280x720(16:9 720p)");
    video.addResolution(autoSize);
    video.addResolution(hd);
    video.setResolutionSelectIdx(1);
    const ASFrameRateDescription autoRate(0, 0, "Auto");
    video.addFramerateList(&autoRate);
    const ASBitRateDescription autoBits(0, "Auto");
    const ASBitRateDescription videoBits(2500000, "2.5 mbps");
    video.addBitrateList(&autoBits);
    video.addBitrateList(&videoBits);
    video.setBitRateSelectIdx(1);

    ASAudioDescription audio;
    audio.setCodecID(ASCodecIDAAC);
    const ASSampleRateDescription autoSampleRate(0, "Auto");
    audio.addSamplerateList(&autoSampleRate);
    const ASChannelDescription autoChannels(0, "Auto");
    audio.addChannelLayoutList(&autoChannels);
    const ASBitRateDescription audioBits(128000, "128 kbps");
    audio.addBitrateList(&autoBits);
    audio.addBitrateList(&audioBits);
    audio.setBitRateSelectIdx(1);

    auto* preset = new ASFormatDescription("Bench 720p", "H.264 1280x720 2.5 Mbit/s, AAC 128 kbit/s", 0, ASFormatIDMP4);
    preset->addVideoDescription(new ASVideoDescription(video));
    preset->addAudioDescription(new ASAudioDescription(audio));
    auto* category = new ASFormatDecriptionCategory("Bench", "Benchmark", 0, nullptr);
    category->addDescription(*preset);
    ASFormatDescriptionMgr catalogue(nullptr);
    category->setSuperCategory(catalogue.getRootCategory());
    catalogue.getRootCategory()->addCategory(category);

    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(QDir(folder).filePath("format.fcfg"));
    ASStorageIO* io = new ASStorageFileIO(path.constData(), true);
    ASStorage* storage = new ASStorage(io);
    io->release();
    catalogue.writeToStorage(storage, 0);
    storage->endWrite();
    storage->release();
    return QFileInfo(QString::fromLocal8Bit(path)).size() > 0;
}

QJsonObject probe(const QString& path)
{
    QProcess process;
    process.start("ffprobe", { "-v", "error", "-show_streams", "-of", "json", path });
    process.waitForFinished(60000);
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

QJsonObject streamOf(const QJsonObject& probed, const QString& type)
{
    for (const QJsonValue& stream : probed.value("streams").toArray()) {
        if (stream.toObject().value("codec_type").toString() == type)
            return stream.toObject();
    }
    return {};
}

// The rate x264 was configured with, from the settings it writes into the
// stream: "... rc=abr ... bitrate=3250 ..." (kbit/s).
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

void report(const char* what, double ours, double theirs, double target, const char* unit)
{
    const double ratio = theirs > 0 ? ours / theirs : 0;
    std::printf("%-26s quenra %9.2f %s   ffmpeg %9.2f %s   ratio %.3f  (target <= %.2f: %s)\n", what, ours, unit,
                theirs, unit, ratio, target, ratio <= target ? "met" : "MISSED");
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
        std::fprintf(stderr, "convert-vs-ffmpeg: build quenra-cli first (%s)\n", qPrintable(cli));
        return 1;
    }
    const QString input = QDir(work).filePath("input.mp4");
    std::printf("Making the 20 s 1920x1080 input ...\n");
    std::fflush(stdout);
    if (!makeInput(input) || !writeCatalogue(QDir(work).filePath("catalogue"))) {
        std::fprintf(stderr, "convert-vs-ffmpeg: could not prepare the input\n");
        return 1;
    }

    const QString oursFolder = QDir(work).filePath("quenra");
    QDir(oursFolder).removeRecursively();
    const QStringList quenra = { cli, "convert", "--catalogue", QDir(work).filePath("catalogue"), "--preset", "0/0",
                                 "--out", oursFolder };
    const int rounds = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 1;
    const QString ourOutput = QDir(oursFolder).filePath("input.mp4.mp4");
    const auto runOurs = [&]() {
        QDir(oursFolder).removeRecursively();
        std::printf("Converting with quenra-cli ...\n");
        std::fflush(stdout);
        return measure(quenra + QStringList{ input });
    };
    Measured ours = runOurs();
    if (!ours.ok || !QFileInfo::exists(ourOutput)) {
        std::fprintf(stderr, "convert-vs-ffmpeg: quenra-cli failed\n");
        return 1;
    }

    // What our destination chose, read back from its output.
    const QJsonObject probed = probe(ourOutput);
    const QJsonObject video = streamOf(probed, "video");
    const QJsonObject audio = streamOf(probed, "audio");
    const QString size = QString("%1:%2").arg(video.value("width").toInt()).arg(video.value("height").toInt());
    const QString rate = video.value("r_frame_rate").toString();
    const QString pixelFormat = video.value("pix_fmt").toString();
    const long videoBits = x264BitRate(ourOutput);
    const QString sampleRate = audio.value("sample_rate").toString();
    const QString channels = QString::number(audio.value("channels").toInt());
    const QString audioBits = "128000";
    std::printf("Our destination chose: libx264 %s %s fps %s %ld bit/s, aac %s Hz %s channels %s bit/s\n",
                qPrintable(size), qPrintable(rate), qPrintable(pixelFormat), videoBits, qPrintable(sampleRate),
                qPrintable(channels), qPrintable(audioBits));
    if (videoBits <= 0) {
        std::fprintf(stderr, "convert-vs-ffmpeg: could not read the video bit rate back\n");
        return 1;
    }

    const QString theirOutput = QDir(work).filePath("ffmpeg.mp4");
    const QStringList ffmpeg = { "ffmpeg", "-y", "-v", "error", "-i", input, "-vf", "scale=" + size, "-r", rate,
                                 "-pix_fmt", pixelFormat, "-c:v", "libx264", "-b:v", QString::number(videoBits),
                                 "-c:a", "aac", "-b:a", audioBits, "-ar", sampleRate, "-ac", channels, theirOutput };
    const auto runTheirs = [&]() {
        std::printf("Converting with ffmpeg ...\n");
        std::fflush(stdout);
        return measure(ffmpeg);
    };
    Measured theirs = runTheirs();
    if (!theirs.ok) {
        std::fprintf(stderr, "convert-vs-ffmpeg: ffmpeg failed\n");
        return 1;
    }
    for (int round = 1; round < rounds; ++round) {
        const Measured moreTheirs = runTheirs();
        const Measured moreOurs = runOurs();
        if (moreTheirs.ok && moreTheirs.seconds < theirs.seconds)
            theirs = moreTheirs;
        if (moreOurs.ok && moreOurs.seconds < ours.seconds)
            ours = moreOurs;
    }

    // Two inputs: in parallel, then one after the other.
    const QString second = QDir(work).filePath("input2.mp4");
    QFile::remove(second);
    QFile::copy(input, second);
    std::printf("Two conversions with --jobs 2, then with --jobs 1 ...\n");
    std::fflush(stdout);
    QDir(oursFolder).removeRecursively();
    const Measured parallel = measure(quenra + QStringList{ "--jobs", "2", input, second });
    QDir(oursFolder).removeRecursively();
    const Measured serial = measure(quenra + QStringList{ "--jobs", "1", input, second });

    std::printf("\n");
    report("wall time", ours.seconds, theirs.seconds, 1.05, "s ");
    report("peak memory", ours.peakKiB / 1024.0, theirs.peakKiB / 1024.0, 1.25, "MiB");
    std::printf("%-26s --jobs 2 %7.2f s   --jobs 1 %7.2f s   ratio %.3f  (target <= 1.00: %s)\n",
                "two jobs", parallel.seconds, serial.seconds, serial.seconds > 0 ? parallel.seconds / serial.seconds : 0,
                parallel.ok && serial.ok && parallel.seconds <= serial.seconds ? "met" : "MISSED");
    return 0;
}
