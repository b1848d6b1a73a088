// quenra-cli probe: what the engine sees in media files - container,
// duration, size, overall bit rate and every stream.

#include "JTCliCommand.h"
#include "JTCliInputProblem.h"

#include "ASFileIOSource.h"
#include "ASLog.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/avutil.h>
#include <libavutil/log.h>
}

namespace {

QString durationText(int64_t ticks)
{
    if (ticks < 0)
        return QStringLiteral("unknown");
    const int64_t millis = ticks / 1000;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(millis / 3600000, 2, 10, QLatin1Char('0'))
        .arg(millis / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(millis / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(millis % 1000, 3, 10, QLatin1Char('0'));
}

QString sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 bytes").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KiB").arg(bytes / 1024.0, 0, 'f', 1);
    if (bytes < 1024LL * 1024 * 1024)
        return QStringLiteral("%1 MiB").arg(bytes / (1024.0 * 1024.0), 0, 'f', 2);
    return QStringLiteral("%1 GiB").arg(bytes / (1024.0 * 1024.0 * 1024.0), 0, 'f', 2);
}

QString bitRateText(double bitsPerSecond)
{
    if (bitsPerSecond >= 1000000)
        return QStringLiteral("%1 Mbit/s").arg(bitsPerSecond / 1000000, 0, 'f', 2);
    return QStringLiteral("%1 kbit/s").arg(bitsPerSecond / 1000, 0, 'f', 1);
}

QString frameRateText(int num, int den)
{
    if (num <= 0 || den <= 0)
        return QString();
    const double rate = static_cast<double>(num) / den;
    return QStringLiteral("%1 fps").arg(rate, 0, 'f', rate == static_cast<int>(rate) ? 0 : 3);
}

class JTCliProbeCommand : public JTCliCommand {
public:
    QString name() const override { return QStringLiteral("probe"); }
    QString summary() const override { return QStringLiteral("Show the container and streams of media files"); }
    QString usage() const override
    {
        return QStringLiteral(
            "Usage: quenra-cli probe [--verbose] FILE...\n"
            "\n"
            "Prints, for each file, its container, duration, size and overall bit rate, and per\n"
            "stream its codec, picture size, frame rate, sample rate, channels and language.\n"
            "A file that cannot be read gets one line saying why.\n"
            "\n"
            "Options:\n"
            "  --verbose           also show the engine's own diagnostic lines\n"
            "  --                  everything after it is a file, even when it starts with --\n"
            "\n"
            "Exit status: 0 when every file could be read, 1 otherwise, 2 on wrong usage.\n");
    }

    int run(const QStringList& args) override
    {
        QTextStream err(stderr);
        QStringList files;
        bool verbose = false;
        for (int i = 0; i < args.size(); ++i) {
            if (args.at(i) == QLatin1String("--")) {
                files << args.mid(i + 1);
                break;
            }
            if (args.at(i) == QLatin1String("--verbose"))
                verbose = true;
            else if (args.at(i).startsWith(QLatin1String("--"))) {
                err << "quenra-cli probe: unknown option " << args.at(i) << "\n";
                return 2;
            } else
                files << args.at(i);
        }
        if (files.isEmpty()) {
            err << "quenra-cli probe: no file given\n" << usage();
            return 2;
        }
        // Each unreadable file gets its own line with the reason; the
        // engine's lines about it are for those who ask.
        const bool streams = ASLog::streamsEnabled();
        ASLog::setStreamsEnabled(verbose);
        if (!verbose)
            av_log_set_level(AV_LOG_QUIET);
        int failures = 0;
        for (const QString& file : files) {
            const QString problem = probe(file);
            if (!problem.isEmpty()) {
                err << "quenra-cli probe: " << file << ": " << problem << "\n";
                err.flush();
                ++failures;
            }
        }
        ASLog::setStreamsEnabled(streams);
        return failures == 0 ? 0 : 1;
    }

private:
    // Empty when the file was shown, else why not.
    static QString probe(const QString& file)
    {
        const QString unusable = JTCliInputProblem(file);
        if (!unusable.isEmpty())
            return unusable;
        const QByteArray path = QFile::encodeName(file);
        ASFileIOSource* source = new ASFileIOSource(path.constData());
        const int opened = source->openIOSource(false);
        const bool shown = opened >= 0 && source->getNumberOfStream() > 0;
        if (shown)
            print(file, *source);
        source->release();
        return shown ? QString() : JTCliOpenProblem(opened);
    }

    static void print(const QString& file, ASFileIOSource& source)
    {
        QTextStream out(stdout);
        const int64_t duration = source.getFileDuration();
        const qint64 bytes = QFileInfo(file).size();
        out << file << "\n";
        out << "  container  " << QString::fromUtf8(source.inputFormateName()) << "\n";
        out << "  duration   " << durationText(duration) << "\n";
        out << "  size       " << sizeText(bytes) << "\n";
        if (duration > 0)
            out << "  bit rate   " << bitRateText(bytes * 8.0 * 1000000.0 / duration) << "\n";
        for (unsigned i = 0; i < source.getNumberOfStream(); ++i)
            out << "  " << streamLine(source, i) << "\n";
        out.flush();
    }

    static QString streamLine(ASFileIOSource& source, unsigned index)
    {
        const AVCodecParameters* parameters = source.codecParametersAtIndex(index);
        QStringList fields;
        fields << QStringLiteral("#%1").arg(index);
        const char* type = av_get_media_type_string(parameters->codec_type);
        fields << QString::fromUtf8(type ? type : "unknown");
        fields << QString::fromUtf8(avcodec_get_name(parameters->codec_id));
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO) {
            fields << QStringLiteral("%1x%2").arg(parameters->width).arg(parameters->height);
            // The frame rate is known for the current video stream only.
            source.setCurrentVideoStream(index);
            const QString rate = frameRateText(source.getVideoFrameRateNum(), source.getVideoFrameRateDen());
            if (!rate.isEmpty())
                fields << rate;
        } else if (parameters->codec_type == AVMEDIA_TYPE_AUDIO) {
            fields << QStringLiteral("%1 Hz").arg(parameters->sample_rate);
            const int channels = parameters->ch_layout.nb_channels;
            fields << (channels == 1 ? QStringLiteral("1 channel") : QStringLiteral("%1 channels").arg(channels));
        }
        if (const char* language = source.getStreamLanguage(index))
            fields << QString::fromUtf8(language);
        return fields.join(QStringLiteral("  "));
    }
};

} // namespace

JT_REGISTER_CLI_COMMAND(JTCliProbeCommand)
