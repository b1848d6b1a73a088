// quenra-cli probe: what the engine sees in media files - container,
// duration, size, overall bit rate and every stream.

#include "JTCliCommand.h"
#include "JTCliJsonLine.h"
#include "JTCliOutputOptions.h"
#include "JTCliInputProblem.h"

#include "ASFileIOSource.h"
#include "ASLog.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QTextStream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/log.h>
#include <libavutil/channel_layout.h>
}

namespace {

// ticks are microseconds (JSON divides by 1000000 for seconds). 3723456789 ticks give 3723456 ms,
// shown as "01:02:03.456". A negative value means unknown.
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

// Binary units: 1536 bytes reads "1.5 KiB", and anything below 1024 stays in whole bytes.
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

// Decimal units: 1500000 reads "1.50 Mbit/s" and 128000 reads "128.0 kbit/s".
QString bitRateText(double bitsPerSecond)
{
    if (bitsPerSecond >= 1000000)
        return QStringLiteral("%1 Mbit/s").arg(bitsPerSecond / 1000000, 0, 'f', 2);
    return QStringLiteral("%1 kbit/s").arg(bitsPerSecond / 1000, 0, 'f', 1);
}

// 0 marks an unknown rate, which the JSON form writes as null.
double frameRate(int num, int den) { return num > 0 && den > 0 ? static_cast<double>(num) / den : 0.0; }

QString frameRateText(int num, int den)
{
    if (num <= 0 || den <= 0)
        return QString();
    const double rate = static_cast<double>(num) / den;
    // Whole rates show no decimals ("25 fps"), others three: 30000/1001 gives "29.970 fps". An
    // empty result tells the caller to omit the field.
    return QStringLiteral("%1 fps").arg(rate, 0, 'f', rate == static_cast<int>(rate) ? 0 : 3);
}

// What probe tells about one stream, for the text and the JSON form.
struct StreamFacts {
    // The stream's position in the file, shown as #N.
    unsigned index = 0;
    QString type;
    QString codec;
    int width = 0;
    int height = 0;
    int frameRateNum = 0;
    int frameRateDen = 0;
    // Clockwise degrees as the source's orientation reports them; the text form omits the field
    // when it is 0.
    int rotation = 0;
    bool mirrored = false;
    // A still picture (album art) rather than a moving video.
    bool cover = false;
    int sampleRate = 0;
    int channels = 0;
    // FFmpeg's description of the layout, such as "stereo"; empty when the channel order is
    // unspecified.
    QString layout;
    QString language;
    QString title;
    bool isDefault = false;
};

// An absent tag becomes an empty string, which the text form leaves out and the JSON form writes
// as null.
QString tag(ASFileIOSource& source, unsigned index, const char* key)
{
    const char* value = source.getStreamTag(index, key);
    return value ? QString::fromUtf8(value) : QString();
}

// Collects one stream's codec parameters, disposition and tags. For moving video it also makes
// that stream the source's current video stream, so calling it changes the source's state.
StreamFacts factsOf(ASFileIOSource& source, unsigned index)
{
    const AVCodecParameters* parameters = source.codecParametersAtIndex(index);
    StreamFacts facts;
    facts.index = index;
    const char* type = av_get_media_type_string(parameters->codec_type);
    facts.type = QString::fromUtf8(type ? type : "unknown");
    facts.codec = QString::fromUtf8(avcodec_get_name(parameters->codec_id));
    const int disposition = source.getStreamDisposition(index);
    // Bit tests on the disposition flags; cover is read the same way for attached pictures.
    facts.isDefault = disposition & AV_DISPOSITION_DEFAULT;
    if (parameters->codec_type == AVMEDIA_TYPE_VIDEO) {
        facts.width = parameters->width;
        facts.height = parameters->height;
        facts.cover = disposition & AV_DISPOSITION_ATTACHED_PIC;
        if (!facts.cover) {
            // The frame rate is known for the current video stream only.
            source.setCurrentVideoStream(index);
            // Read after switching the current stream, so the rate belongs to this stream.
            facts.frameRateNum = source.getVideoFrameRateNum();
            facts.frameRateDen = source.getVideoFrameRateDen();
        }
        const ASVideoOrientation orientation = source.getStreamOrientation(index);
        facts.rotation = orientation.clockwiseDegrees();
        facts.mirrored = orientation.mirrored();
    } else if (parameters->codec_type == AVMEDIA_TYPE_AUDIO) {
        facts.sampleRate = parameters->sample_rate;
        facts.channels = parameters->ch_layout.nb_channels;
        // The zeroed 64-byte buffer is taken only when describe returns a positive length;
        // unspecified orders get no description.
        char layout[64] = {};
        if (parameters->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC
            && av_channel_layout_describe(&parameters->ch_layout, layout, sizeof layout) > 0)
            facts.layout = QString::fromUtf8(layout);
    }
    facts.language = tag(source, index, "language");
    // "und" says only that nobody set a language.
    if (facts.language == QLatin1String("und"))
        facts.language.clear();
    facts.title = tag(source, index, "title");
    return facts;
}

// Fields are joined by two spaces, for example "#0  video  h264  1920x1080  25 fps  default".
QString streamLine(const StreamFacts& facts)
{
    QStringList fields;
    fields << QStringLiteral("#%1").arg(facts.index) << facts.type << facts.codec;
    if (facts.type == QLatin1String("video")) {
        fields << QStringLiteral("%1x%2").arg(facts.width).arg(facts.height);
        const QString rate = frameRateText(facts.frameRateNum, facts.frameRateDen);
        // A cover shows "cover" in place of a rate; factsOf never reads a rate for covers, so rate
        // is empty for them anyway.
        if (facts.cover)
            fields << QStringLiteral("cover");
        else if (!rate.isEmpty())
            fields << rate;
        if (facts.rotation != 0)
            fields << QStringLiteral("rotation %1").arg(facts.rotation);
        if (facts.mirrored)
            fields << QStringLiteral("mirrored");
    } else if (facts.type == QLatin1String("audio")) {
        fields << QStringLiteral("%1 Hz").arg(facts.sampleRate);
        // Singular only for exactly one channel; 0 reads "0 channels".
        fields << (facts.channels == 1 ? QStringLiteral("1 channel") : QStringLiteral("%1 channels").arg(facts.channels));
        if (!facts.layout.isEmpty())
            fields << facts.layout;
    }
    if (!facts.language.isEmpty())
        fields << facts.language;
    if (!facts.title.isEmpty())
        fields << QLatin1Char('"') + facts.title + QLatin1Char('"');
    if (facts.isDefault)
        fields << QStringLiteral("default");
    return fields.join(QStringLiteral("  "));
}

QJsonObject streamObject(const StreamFacts& facts)
{
    // Keys every stream has come first, then those of its kind. QJsonObject sorts its keys, unlike
    // the outer JTCliJsonLine.
    QJsonObject object{ { "index", int(facts.index) }, { "type", facts.type }, { "codec", facts.codec },
                        { "default", facts.isDefault },
                        { "language", facts.language.isEmpty() ? QJsonValue() : QJsonValue(facts.language) },
                        { "title", facts.title.isEmpty() ? QJsonValue() : QJsonValue(facts.title) } };
    if (facts.type == QLatin1String("video")) {
        object.insert("width", facts.width);
        object.insert("height", facts.height);
        object.insert("cover", facts.cover);
        const double rate = frameRate(facts.frameRateNum, facts.frameRateDen);
        // An unknown rate, which includes every cover, is written as null rather than 0.
        object.insert("fps", rate > 0 ? QJsonValue(rate) : QJsonValue());
        object.insert("rotation", facts.rotation);
        object.insert("mirrored", facts.mirrored);
    } else if (facts.type == QLatin1String("audio")) {
        object.insert("sample_rate", facts.sampleRate);
        object.insert("channels", facts.channels);
        object.insert("channel_layout", facts.layout.isEmpty() ? QJsonValue() : QJsonValue(facts.layout));
    }
    return object;
}

class JTCliProbeCommand : public JTCliCommand {
public:
    QString name() const override { return QStringLiteral("probe"); }
    QString summary() const override { return QStringLiteral("Show the container and streams of media files"); }
    QString usage() const override
    {
        return QStringLiteral(
            "Usage: quenra-cli probe [--json] [--quiet] [--verbose] FILE...\n"
            "\n"
            "Prints, for each file, its container, duration, size and overall bit rate, and per\n"
            "stream its number (#N, as \"convert --audio-track\" takes it), codec, picture size,\n"
            "frame rate or \"cover\" for an album picture, the rotation a player applies,\n"
            "sample rate, channels and channel layout, language, title and whether it is the\n"
            "default track. A file that cannot be read gets one line saying why.\n"
            "\n"
            "Options:\n"
            "  --verbose           also show the engine's own diagnostic lines\n"
            "  --                  everything after it is a file, even when it starts with --\n"
            "\n"
            "Options:\n")
            + JTCliOutputOptions::usageLines()
            + QStringLiteral(
                "                      (--json: one object per file with \"file\", \"container\",\n"
                "                      \"duration\" and \"size\", \"streams\", or \"error\")\n"
                "\n"
                "Exit status: 0 when every file could be read, 1 otherwise, 2 on wrong usage.\n");
    }

    int run(const QStringList& args) override
    {
        QTextStream err(stderr);
        QStringList rest = args;
        const JTCliOutputOptions print = JTCliOutputOptions::take(&rest);
        QStringList files;
        bool verbose = false;
        for (int i = 0; i < rest.size(); ++i) {
            // Everything after -- is a file, even names that start with --.
            if (rest.at(i) == QLatin1String("--")) {
                files << rest.mid(i + 1);
                break;
            }
            if (rest.at(i) == QLatin1String("--verbose"))
                verbose = true;
            else if (rest.at(i).startsWith(QLatin1String("--"))) {
                err << "quenra-cli probe: unknown option " << rest.at(i) << "\n";
                return 2;
            } else
                files << rest.at(i);
        }
        // Wrong usage, exit 2, is told apart from unreadable files, exit 1.
        if (files.isEmpty()) {
            err << "quenra-cli probe: no file given\n" << usage();
            return 2;
        }
        // Each unreadable file gets its own line with the reason; the
        // engine's lines about it are for those who ask.
        const bool streams = ASLog::streamsEnabled();
        // Without --verbose, both the program's log streams and FFmpeg's log are silenced; the
        // ASLog setting is restored after the loop.
        ASLog::setStreamsEnabled(verbose);
        if (!verbose)
            av_log_set_level(AV_LOG_QUIET);
        int failures = 0;
        // Every file is tried; a failure is counted but does not stop the others.
        for (const QString& file : files) {
            const QString problem = probe(file, print);
            if (!problem.isEmpty()) {
                err << "quenra-cli probe: " << file << ": " << problem << "\n";
                // Flushed at once so each file's error appears before the output of the next file.
                err.flush();
                ++failures;
            }
        }
        ASLog::setStreamsEnabled(streams);
        return failures == 0 ? 0 : 1;
    }

private:
    // Empty when the file was shown, else why not.
    static QString probe(const QString& file, const JTCliOutputOptions& print)
    {
        // A problem found with the input before opening skips the opening step.
        QString problem = JTCliInputProblem(file);
        if (problem.isEmpty()) {
            const QByteArray path = QFile::encodeName(file);
            ASFileIOSource* source = new ASFileIOSource(path.constData());
            // A file that opens but has no streams also counts as unreadable.
            const int opened = source->openIOSource(false);
            const bool shown = opened >= 0 && source->getNumberOfStream() > 0;
            if (shown && print.json)
                printJson(file, *source);
            else if (shown && !print.quiet)
                printText(file, *source);
            // Released whether or not opening succeeded.
            source->release();
            if (!shown)
                problem = JTCliOpenProblem(opened);
        }
        // In JSON mode a failure is also an object on stdout, besides the stderr line from run;
        // JSON is checked before quiet, so --quiet does not hold it back.
        if (!problem.isEmpty() && print.json) {
            JTCliJsonLine line;
            line.add(QStringLiteral("file"), file);
            line.add(QStringLiteral("error"), problem);
            QTextStream(stdout) << line.text() << "\n";
        }
        return problem;
    }

    static void printText(const QString& file, ASFileIOSource& source)
    {
        QTextStream out(stdout);
        const int64_t duration = source.getFileDuration();
        const qint64 bytes = QFileInfo(file).size();
        out << file << "\n";
        out << "  container  " << QString::fromUtf8(source.inputFormatName()) << "\n";
        out << "  duration   " << durationText(duration) << "\n";
        out << "  size       " << sizeText(bytes) << "\n";
        // Bit rate is the file size over the duration: 1000000 bytes over 8000000 µs is 1000000
        // bit/s, shown as "1.00 Mbit/s". A zero duration is skipped to avoid dividing by it.
        if (duration > 0)
            out << "  bit rate   " << bitRateText(bytes * 8.0 * 1000000.0 / duration) << "\n";
        for (unsigned i = 0; i < source.getNumberOfStream(); ++i)
            out << "  " << streamLine(factsOf(source, i)) << "\n";
        out.flush();
    }

    static void printJson(const QString& file, ASFileIOSource& source)
    {
        const int64_t duration = source.getFileDuration();
        const qint64 bytes = QFileInfo(file).size();
        JTCliJsonLine line;
        line.add(QStringLiteral("file"), file);
        line.add(QStringLiteral("container"), QString::fromUtf8(source.inputFormatName()));
        // A duration of 0 is written as 0, while bit_rate then becomes null; only a negative
        // duration is null.
        if (duration >= 0)
            line.add(QStringLiteral("duration"), duration / 1000000.0);
        else
            line.addNull(QStringLiteral("duration"));
        line.add(QStringLiteral("size"), bytes);
        if (duration > 0)
            line.add(QStringLiteral("bit_rate"), qint64(bytes * 8.0 * 1000000.0 / duration));
        else
            line.addNull(QStringLiteral("bit_rate"));
        QJsonArray streams;
        // Streams keep file order, so array position equals the stream's index.
        for (unsigned i = 0; i < source.getNumberOfStream(); ++i)
            streams.append(streamObject(factsOf(source, i)));
        line.add(QStringLiteral("streams"), streams);
        QTextStream(stdout) << line.text() << "\n";
    }
};

} // namespace

JT_REGISTER_CLI_COMMAND(JTCliProbeCommand)
