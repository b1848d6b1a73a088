// convert-vs-ffmpeg: one conversion through quenra-cli and through the ffmpeg
// command line given the very settings our destination chose, in the same
// run; prints wall-time, processor-time and peak-memory ratios, and whether
// both wrote the same video packets. Then two conversions with --jobs 2
// against --jobs 1, with the cores each kept busy, and a change of container
// whose streams are copied as they are against the same job re-encoded.
//
// Input: a 20 s 1920x1080 25 fps H.264/AAC clip made here. Output: 1280x720
// H.264 at 2.5 Mbit/s (the preset's choice, which the encoder side raises
// by 30 %) with AAC at 128 kbit/s, through a catalogue written here and
// handed to quenra-cli with --catalogue. The input's AAC already fits that
// preset and is copied, on both sides. Its second preset is Matroska with
// H.264 and AAC following the source, which the input already fits.
//
// Usage: convert-vs-ffmpeg [work folder [rounds]]   (default: a temporary
// folder, 1 round). With several rounds the two conversions alternate, and
// so do --jobs 2 and --jobs 1; the fastest run of each counts, which damps
// other load on the machine.
// Targets: wall time <= 0.92 x ffmpeg's, peak memory <= 1.10 x, two parallel
// jobs <= 0.88 x the same two one after the other, and the copied change
// of container <= 0.05 x its re-encode. Measure on a quiet machine (see
// uptime) and say the load with the figures.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QThread>

#include <cstdio>

#include "ASAudioDescription.h"
#include "ASBitRateDescription.h"
#include "ASChannelDescription.h"
#include "ASFormatDescriptionCategory.h"
#include "ASFormatDescription.h"
#include "ASFormatDescriptionMgr.h"
#include "ASFrameRateDescription.h"
#include "ASResolutionDescription.h"
#include "ASSampleRateDescription.h"
#include "ASStorage.h"
#include "ASStorageFileIO.h"
#include "ASVideoDescription.h"

#include "BenchArguments.h"
#include "BenchClip.h"
#include "BenchMeasure.h"
#include "BenchProbe.h"
#include "BenchReport.h"
#include "BenchWorkFolder.h"

namespace {

// H.264 whose size and frame rate follow the source.
ASVideoDescription followingVideo()
{
    ASVideoDescription video;
    video.setCodecID(ASCodecIDH264);
    const ASResolutionDescription autoSize(0, 0, "Auto");
    video.addResolution(autoSize);
    const ASFrameRateDescription autoRate(0, 0, "Auto");
    video.addFramerateList(&autoRate);
    return video;
}

// AAC whose sample rate and channels follow the source.
ASAudioDescription followingAudio()
{
    ASAudioDescription audio;
    audio.setCodecID(ASCodecIDAAC);
    const ASSampleRateDescription autoSampleRate(0, "Auto");
    audio.addSamplerateList(&autoSampleRate);
    const ASChannelDescription autoChannels(0, "Auto");
    audio.addChannelLayoutList(&autoChannels);
    return audio;
}

// Matroska with H.264 and AAC that follow the source in everything.
ASFormatDescription* followingPreset()
{
    auto* preset = new ASFormatDescription("Bench MKV", "H.264 and AAC as the source has them", 0, ASFormatIDMKV);
    preset->addVideoDescription(new ASVideoDescription(followingVideo()));
    preset->addAudioDescription(new ASAudioDescription(followingAudio()));
    return preset;
}

// One category: MP4, H.264 at 1280x720 and 2.5 Mbit/s with the frame rate
// following the source, AAC at 128 kbit/s; then followingPreset().
bool writeCatalogue(const QString& folder)
{
    ASVideoDescription video = followingVideo();
    const ASResolutionDescription hd(1280, 720, "1280x720(16:9 720p)");
    video.addResolution(hd);
    video.setResolutionSelectIdx(1);
    const ASBitRateDescription autoBits(0, "Auto");
    const ASBitRateDescription videoBits(2500000, "2.5 mbps");
    video.addBitrateList(&autoBits);
    video.addBitrateList(&videoBits);
    video.setBitRateSelectIdx(1);

    ASAudioDescription audio = followingAudio();
    const ASBitRateDescription audioBits(128000, "128 kbps");
    audio.addBitrateList(&autoBits);
    audio.addBitrateList(&audioBits);
    audio.setBitRateSelectIdx(1);

    auto* preset = new ASFormatDescription("Bench 720p", "H.264 1280x720 2.5 Mbit/s, AAC 128 kbit/s", 0, ASFormatIDMP4);
    preset->addVideoDescription(new ASVideoDescription(video));
    preset->addAudioDescription(new ASAudioDescription(audio));
    auto* category = new ASFormatDescriptionCategory("Bench", "Benchmark", 0, nullptr);
    // The category takes both over.
    category->addDescription(*preset);
    category->addDescription(*followingPreset());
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

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const BenchArguments arguments(argc, argv, { BenchArguments::Folder, BenchArguments::Count });
    if (!arguments.understood())
        return arguments.usage("convert-vs-ffmpeg", "[work folder [rounds]]");
    const BenchWorkFolder work("convert-vs-ffmpeg", arguments.folder(0));
    if (!work.isValid())
        return 1;
    const int rounds = arguments.count(1, 1, 1);
    const QString cli = programBesideThis("convert-vs-ffmpeg", "quenra-cli");
    if (cli.isEmpty())
        return 1;
    const QString input = work.filePath("input.mp4");
    const BenchClip clip = BenchClip::conversionSource();
    announce("Making the 20 s 1920x1080 input ...\n");
    if (!clip.make(input) || !writeCatalogue(work.filePath("catalogue"))) {
        std::fprintf(stderr, "convert-vs-ffmpeg: could not prepare the input\n");
        return 1;
    }

    const QString oursFolder = work.filePath("quenra");
    QDir(oursFolder).removeRecursively();
    const QStringList quenra = { cli, "convert", "--catalogue", work.filePath("catalogue"), "--preset", "0/0",
                                 "--out", oursFolder };
    const QString ourOutput = QDir(oursFolder).filePath("input.mp4.mp4");
    const auto runOurs = [&]() {
        QDir(oursFolder).removeRecursively();
        announce("Converting with quenra-cli ...\n");
        return measure(quenra + QStringList{ input });
    };
    Measured ours = runOurs();
    if (!ours.ok || !QFileInfo::exists(ourOutput)) {
        std::fprintf(stderr, "convert-vs-ffmpeg: quenra-cli failed\n");
        return 1;
    }

    // What our destination chose, read back from its output.
    const QJsonObject probed = probeStreams(ourOutput);
    const QJsonObject video = streamOf(probed, "video");
    const QJsonObject audio = streamOf(probed, "audio");
    const QString size = QString("%1:%2").arg(video.value("width").toInt()).arg(video.value("height").toInt());
    const QString rate = video.value("r_frame_rate").toString();
    const QString pixelFormat = video.value("pix_fmt").toString();
    const long videoBits = x264BitRate(ourOutput);
    const QString sampleRate = audio.value("sample_rate").toString();
    const QString channels = QString::number(audio.value("channels").toInt());
    const QString audioBits = "128000";
    // The input's AAC already fits the preset's audio, so our side copies it;
    // ffmpeg must then copy it too, or it would be timed for an extra encode.
    const bool audioCopied = sameStream(audio, streamOf(probeStreams(input), "audio"));
    const QStringList audioArguments = audioCopied
        ? QStringList{ "-c:a", "copy" }
        : QStringList{ "-c:a", "aac", "-b:a", audioBits, "-ar", sampleRate, "-ac", channels };
    std::printf("Our destination chose: libx264 %s %s fps %s %ld bit/s, %s\n", qPrintable(size), qPrintable(rate),
                qPrintable(pixelFormat), videoBits,
                audioCopied ? "audio copied as it is"
                            : qPrintable(QString("aac %1 Hz %2 channels %3 bit/s").arg(sampleRate, channels, audioBits)));
    if (videoBits <= 0) {
        std::fprintf(stderr, "convert-vs-ffmpeg: could not read the video bit rate back\n");
        return 1;
    }

    const QString theirOutput = work.filePath("ffmpeg.mp4");
    const QStringList ffmpeg = QStringList{ "ffmpeg", "-y", "-v", "error", "-i", input, "-vf", "scale=" + size,
                                            "-r", rate, "-pix_fmt", pixelFormat, "-c:v", "libx264", "-b:v",
                                            QString::number(videoBits) }
        + audioArguments + QStringList{ theirOutput };
    const auto runTheirs = [&]() {
        announce("Converting with ffmpeg ...\n");
        return measure(ffmpeg);
    };
    Measured theirs = runTheirs();
    if (!theirs.ok) {
        std::fprintf(stderr, "convert-vs-ffmpeg: ffmpeg failed\n");
        return 1;
    }
    // The two sides alternate, so that a busy spell of the machine does not
    // fall on one side only.
    for (int round = 1; round < rounds; ++round) {
        keepFaster(&theirs, runTheirs());
        keepFaster(&ours, runOurs());
    }

    // Same settings and same frames in give x264 the very same work, and the
    // very same packets out.
    const QByteArray ourVideo = videoPacketDigest(ourOutput);
    const bool sameVideo = !ourVideo.isEmpty() && ourVideo == videoPacketDigest(theirOutput);

    // Two inputs: in parallel, then one after the other.
    const QString second = work.filePath("input2.mp4");
    QFile::remove(second);
    QFile::copy(input, second);
    const auto runBoth = [&](const QString& jobs) {
        QDir(oursFolder).removeRecursively();
        announce("Two conversions with --jobs %s ...\n", qPrintable(jobs));
        return measure(quenra + QStringList{ "--jobs", jobs, input, second });
    };
    Measured parallel = runBoth("2");
    Measured serial = runBoth("1");
    for (int round = 1; round < rounds; ++round) {
        keepFaster(&serial, runBoth("1"));
        keepFaster(&parallel, runBoth("2"));
    }

    // The same change of container, streams copied and re-encoded.
    const QString copyFolder = work.filePath("copy");
    const QStringList following = { cli, "convert", "--catalogue", work.filePath("catalogue"), "--preset", "0/1",
                                    "--out", copyFolder, input };
    announce("Changing the container: streams copied, then re-encoded ...\n");
    const auto runCopy = [&](const QStringList& extra) {
        QDir(copyFolder).removeRecursively();
        return measure(following + extra);
    };
    const Measured copied = fastest(rounds, [&] { return runCopy({}); });
    const Measured reencoded = runCopy({ "--reencode" });

    std::printf("\n");
    const BenchRatioStyle style{ 26, 2 };
    printRatio(style, "wall time", "ffmpeg", ours.seconds, theirs.seconds, 0.92, "s ");
    std::printf("%-26s quenra %9.2f s    ffmpeg %9.2f s    ratio %.3f  (cores busy: %.2f and %.2f)\n",
                "processor time", ours.cpuSeconds, theirs.cpuSeconds,
                theirs.cpuSeconds > 0 ? ours.cpuSeconds / theirs.cpuSeconds : 0,
                ours.seconds > 0 ? ours.cpuSeconds / ours.seconds : 0,
                theirs.seconds > 0 ? theirs.cpuSeconds / theirs.seconds : 0);
    std::printf("%-26s %s\n", "video stream",
                sameVideo ? "the same bytes as ffmpeg's: the same encoding work"
                          : "differs from ffmpeg's: compare the settings or frames before trusting the ratios");
    printRatio(style, "peak memory", "ffmpeg", ours.peakKiB / 1024.0, theirs.peakKiB / 1024.0, 1.10, "MiB");
    const double twoJobs = parallel.ok && serial.ok && serial.seconds > 0 ? parallel.seconds / serial.seconds : 0;
    std::printf("%-26s --jobs 2 %7.2f s   --jobs 1 %7.2f s   ratio %.3f  (target <= 0.88: %s)\n", "two jobs",
                parallel.seconds, serial.seconds, twoJobs, twoJobs > 0 && twoJobs <= 0.88 ? "met" : "MISSED");
    // Running two at once can only win the cores one job leaves idle.
    std::printf("%-26s --jobs 2 %7.2f      --jobs 1 %7.2f      of %d\n", "  cores busy",
                parallel.seconds > 0 ? parallel.cpuSeconds / parallel.seconds : 0,
                serial.seconds > 0 ? serial.cpuSeconds / serial.seconds : 0, QThread::idealThreadCount());
    printRatio(style, "copied container change", "re-encoded", copied.seconds, reencoded.ok ? reencoded.seconds : 0,
               0.05, "s ");
    return 0;
}
