// quenra-cli dvd: the DVD-rip page from a terminal. "info" lists the titles
// the loader keeps with their audio and subtitle tracks; "convert" rips
// chosen titles one after the other, as the DVD-rip page does.

#include "JTCliCommand.h"
#include "JTPresetCatalogue.h"
#include "JTCliConvertChoices.h"
#include "ASLog.h"
#include "JTCliConvertJob.h"
#include "JTCliDvdLoad.h"
#include "JTOutputNaming.h"
#include "JTCliOutputOptions.h"
#include "JTCliInterrupt.h"
#include "JTCliProgress.h"
#include "JTUtility.h"

#include "ASDVDContext.h"
#include "ASDVDContextPrivate.h"
#include "ASDVDLoader.h"
#include "ASDVDTitle.h"
#include "ASDemuxerSource.h"
#include "ASFormatDescription.h"
#include "ASTimebase.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace {

// A unique_ptr deleter that hands the context back through release() instead of deleting it, so an
// early return cannot leak the loaded DVD.
struct ContextReleaser {
    void operator()(ASDVDContext* context) const { context->release(); }
};
using ContextPtr = std::unique_ptr<ASDVDContext, ContextReleaser>;

QString durationText(int64_t ticks)
{
    // Adding half a timebase before dividing rounds to the nearest second. For example, 3725 s
    // prints as "01:02:05"; hours are padded to two digits but are not capped.
    const int64_t seconds = (ticks + ASTimebase / 2) / ASTimebase;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// As the title list shows sizes: MB below 1000 MB, else GB.
QString sizeText(int64_t bytes)
{
    // A megabyte here is 1048576 bytes. For example, 500 MB prints "500.00 MB", while 1500 MB
    // gives 1500 / 1024 and prints "1.46 GB".
    const double megabytes = static_cast<double>(bytes) / 1048576.0;
    if (megabytes < 1000.0)
        return QStringLiteral("%1 MB").arg(megabytes, 0, 'f', 2);
    return QStringLiteral("%1 GB").arg(megabytes / 1024.0, 0, 'f', 2);
}

QString frameRateText(ASDVDTitle* title)
{
    const int num = title->getVideoFrameRateNum();
    const int den = title->getVideoFrameRateDen();
    // A missing or zero part of the rate gives "unknown fps" instead of a division by zero.
    if (num <= 0 || den <= 0)
        return QStringLiteral("unknown fps");
    // 'g' with 4 significant digits turns 30000/1001 into "29.97 fps" and 25/1 into "25 fps".
    return QStringLiteral("%1 fps").arg(QString::number(static_cast<double>(num) / den, 'g', 4));
}

// "English(ac3 2ch)", as the DVD-rip page labels an audio track.
QString audioLabel(ASDVDTitle* title, int i)
{
    return QStringLiteral("%1(%2 %3ch)")
        .arg(QString::fromStdString(title->GetAudioStreamLanguageAtIndex(i)),
             QString::fromStdString(title->GetAudioStreamCodecName(i)))
        .arg(title->GetAudioStreamChannelAtIndex(i));
}

// Titles are numbered by the caller from 1. An empty audio list prints as nothing after "audio:",
// while an empty subtitle list prints "none".
QString titleLine(int number, ASDVDTitle* title)
{
    QStringList audio;
    for (unsigned i = 0; i < title->getNumberOfAudioStream(); ++i)
        audio << audioLabel(title, static_cast<int>(i));
    QStringList subtitles;
    for (unsigned i = 0; i < title->getNumberOfSubpicStream(); ++i)
        subtitles << QString::fromStdString(title->GetSubtitleLanguageAtIndex(static_cast<int>(i)));
    return QStringLiteral("%1  %2  %3  %4  %5 chapter%6  %7  audio: %8  subtitles: %9")
        .arg(number)
        .arg(QString::fromUtf8(title->sourceName()), durationText(title->getFileDuration()),
             sizeText(title->GetTitleSize()))
        .arg(title->GetChapterCount())
        .arg(title->GetChapterCount() == 1 ? "" : "s", frameRateText(title), audio.join(QStringLiteral(", ")),
             subtitles.isEmpty() ? QStringLiteral("none") : subtitles.join(QStringLiteral(", ")));
}

// Track numbers here are 1-based as listed, and 0 means not given: the first audio track, and no
// subtitle. The times stay text until convert() parses them.
struct DvdOptions {
    QString path;
    QList<int> titles;
    int audio = 0;
    int subtitle = 0;
    QString preset;
    QString start;
    QString end;
    QString folder;
    QString catalogue;
    bool verbose = false;
    JTCliOutputOptions print;
};

// Rejects text that is not a number, and zero or negative numbers, because titles and tracks are
// listed from 1.
bool positiveNumber(const QString& text, int* value)
{
    bool ok = false;
    *value = text.toInt(&ok);
    return ok && *value >= 1;
}

// "--verbose" and the one DVD path are accepted for both actions. The valued options are accepted
// only when converting, so "info" with --title is an unknown option.
bool parse(const QStringList& args, bool converting, DvdOptions* options, QString* problem)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--verbose")) {
            options->verbose = true;
            continue;
        }
        if (!arg.startsWith(QLatin1String("--"))) {
            if (!options->path.isEmpty()) {
                *problem = QStringLiteral("one DVD at a time: ") + arg;
                return false;
            }
            options->path = arg;
            continue;
        }
        static const char* const kValued[] = {"--title", "--audio", "--subtitle", "--preset", "--start",
                                              "--end",   "--out",   "--catalogue"};
        bool known = false;
        // The converting test is inside the loop, so for "info" no name ever matches.
        for (const char* name : kValued)
            known = known || (converting && arg == QLatin1String(name));
        if (!known) {
            *problem = QStringLiteral("unknown option ") + arg;
            return false;
        }
        // A valued option as the last argument has nothing to take.
        if (i + 1 >= args.size()) {
            *problem = arg + QStringLiteral(" needs a value");
            return false;
        }
        const QString value = args.at(++i);
        int number = 0;
        if (arg == QLatin1String("--title") || arg == QLatin1String("--audio") || arg == QLatin1String("--subtitle")) {
            if (!positiveNumber(value, &number)) {
                *problem = arg + QStringLiteral(" needs a number of 1 or more, as \"quenra-cli dvd info\" lists them");
                return false;
            }
            // --title accumulates into a list, while a repeated --audio, --subtitle or other
            // valued option keeps only its last value.
            if (arg == QLatin1String("--title"))
                options->titles << number;
            else if (arg == QLatin1String("--audio"))
                options->audio = number;
            else
                options->subtitle = number;
        } else if (arg == QLatin1String("--preset")) {
            options->preset = value;
        } else if (arg == QLatin1String("--start")) {
            options->start = value;
        } else if (arg == QLatin1String("--end")) {
            options->end = value;
        } else if (arg == QLatin1String("--out")) {
            options->folder = value;
        } else {
            options->catalogue = value;
        }
    }
    if (options->path.isEmpty()) {
        *problem = QStringLiteral("no DVD given (a folder with VIDEO_TS, an ISO image or a disc device)");
        return false;
    }
    // Upper bounds for titles and tracks cannot be checked yet, because the DVD is loaded only
    // after parsing; chooseTitles checks them.
    if (converting && options->titles.isEmpty()) {
        *problem = QStringLiteral("choose the titles to convert with --title N (see \"quenra-cli dvd info\")");
        return false;
    }
    return true;
}

class JTCliDvdCommand : public JTCliCommand {
public:
    QString name() const override { return QStringLiteral("dvd"); }
    QString summary() const override { return QStringLiteral("List the titles of a DVD or rip them to an output preset"); }
    QString usage() const override
    {
        return QStringLiteral(
            "Usage: quenra-cli dvd info PATH\n"
            "       quenra-cli dvd convert PATH --title N [--title N ...] [options]\n"
            "\n"
            "PATH is a DVD folder (holding VIDEO_TS), an ISO image or a disc device such as\n"
            "/dev/sr0. Titles of 10 s or less and duplicate titles are left out, as on the\n"
            "DVD-rip page.\n"
            "\n"
            "info     lists the volume name and each title: its number, name, duration, size,\n"
            "         chapters, frame rate, audio tracks and subtitles.\n"
            "convert  rips the titles numbered N (as \"info\" lists them) one after the other.\n"
            "         Output files are named after the title (\"title 1 in set 1.mp4\"); an\n"
            "         existing file is never replaced.\n"
            "\n"
            "Options of convert:\n"
            "  --title N           a title to rip (repeat for several)\n"
            "  --audio I           the audio track, numbered as listed (default: the first)\n"
            "  --subtitle J        burn subtitle track J into the picture (default: none)\n"
            "  --preset P          the preset by number (\"0/0\") or by name (default: the\n"
            "                      DVD-rip page's preset)\n"
            "  --start T           convert from T (seconds or hh:mm:ss)\n"
            "  --end T             convert up to T (seconds or hh:mm:ss)\n"
            "  --out DIR           output folder (default: the converted-files folder)\n"
            "  --catalogue DIR     read format.fcfg from DIR instead of the program's folder\n"
            "  --verbose           also show the engine's own diagnostic lines\n"
            "\n"
            "  --json              convert: the progress as one JSON object per line, as\n"
            "                      \"quenra-cli help convert\" describes\n"
            "  --quiet, -q         write nothing but errors\n"
            "\n"
            "Exit status: 0 on success, 1 when the DVD cannot be read or a rip failed,\n"
            "2 on wrong usage, 130 when interrupted.\n");
    }

    int run(const QStringList& args) override
    {
        QTextStream err(stderr);
        // The action must be the first argument; everything after it is parsed as options.
        const QString action = args.value(0);
        if (action != QLatin1String("info") && action != QLatin1String("convert")) {
            err << "quenra-cli dvd: say \"info\" or \"convert\" (see \"quenra-cli help dvd\")\n";
            return 2;
        }
        const bool converting = action == QLatin1String("convert");
        DvdOptions options;
        QString problem;
        QStringList rest = args.mid(1);
        options.print = JTCliOutputOptions::take(&rest);
        if (!parse(rest, converting, &options, &problem)) {
            err << "quenra-cli dvd: " << problem << "\n";
            return 2;
        }
        return converting ? convert(options) : info(options);
    }

private:
    // While it lives, the engine's diagnostic lines stay off the terminal so
    // the bars stay clean; with --verbose they are shown above the bars.
    class EngineLines {
    public:
        // Saves the current stream setting and turns the streams off for the object's lifetime;
        // the destructor puts the saved value back.
        EngineLines(bool verbose, JTCliProgress* progress)
            : m_streams(ASLog::streamsEnabled())
            , m_receiver([verbose, progress](const ASLogLine& line) {
                // Without --verbose, engine lines are still received but dropped, so nothing
                // reaches the terminal under the bars.
                if (!verbose)
                    return;
                // Trimmed both as raw bytes and as text, so a blank line is dropped instead of
                // becoming an empty message.
                const QString text = QString::fromLocal8Bit(line.trimmed().c_str()).trimmed();
                if (!text.isEmpty())
                    progress->message(text);
            })
        {
            ASLog::setStreamsEnabled(false);
        }
        ~EngineLines() { ASLog::setStreamsEnabled(m_streams); }

    private:
        bool m_streams;
        // Held as a member, so the receiver lives exactly as long as this object and ends before
        // the stream setting is restored.
        ASLogReceiverScope m_receiver;
    };

    // Loads the DVD. Null after printing why there is nothing to convert.
    static ContextPtr load(const DvdOptions& options, JTCliProgress* progress)
    {
        // FFmpeg's log level is lowered only here and is not raised again afterwards.
        if (!options.verbose)
            av_log_set_level(AV_LOG_QUIET);
        // The loader is given the progress display only when it writes to a terminal; otherwise it
        // gets null.
        JTCliDvdLoad loading(progress && progress->isTerminal() ? progress : nullptr);
        ContextPtr context(loading.run(options.path));
        QTextStream err(stderr);
        if (!context) {
            err << "quenra-cli dvd: " << loading.message() << "\n";
            return ContextPtr();
        }
        // A loaded disc with no titles left is treated like a failed load. The loader's message is
        // shown when it has one, otherwise the generic list of rejection reasons.
        if (context->GetTitleDemuxingSourceCount() == 0) {
            if (!loading.message().isEmpty())
                err << "quenra-cli dvd: " << loading.message() << "\n";
            else
                err << "quenra-cli dvd: every title of " << options.path
                    << " was rejected (10 s or shorter, duplicated, or without video or audio)\n";
            return ContextPtr();
        }
        // Titles left out of a usable disc are only a notice; loading still succeeds.
        if (!loading.message().isEmpty())
            err << "quenra-cli dvd: some titles were left out: " << loading.message() << "\n";
        return context;
    }

    static int info(const DvdOptions& options)
    {
        // Progress goes to stderr, so stdout carries only the volume and title lines.
        JTCliProgress progress(stderr);
        EngineLines lines(options.verbose, &progress);
        ContextPtr context = load(options, &progress);
        if (!context)
            return 1;
        // --quiet still loads the DVD, so the exit status still tells whether it could be read.
        if (options.print.quiet)
            return 0;
        QTextStream out(stdout);
        out << "Volume: " << QString::fromStdString(context->GetPrivate()->GetVolumeName()) << "\n";
        for (int i = 0; i < context->GetTitleDemuxingSourceCount(); ++i)
            out << titleLine(i + 1, context->GetTitleAtIndex(i)) << "\n";
        return 0;
    }

    // One chosen title through its run: the title and its demuxing source come from the context,
    // and the job is created in ripAll and released there after the summary.
    struct Rip {
        int number = 0;
        ASDVDTitle* title = nullptr;
        ASDemuxerSource* source = nullptr;
        JTCliConvertJob* job = nullptr;
        bool succeeded = false;
        QString failure;
        // Something the user should know about a rip that succeeded.
        QString warning;
    };

    // Checks the numbers given against the titles and their tracks.
    static bool chooseTitles(const DvdOptions& options, ASDVDContext* context, std::vector<Rip>* rips,
                             QString* problem)
    {
        // Option numbers are 1-based, so title N is at index N - 1. parse() already made them at
        // least 1, so only the upper bound is tested here.
        const int count = context->GetTitleDemuxingSourceCount();
        for (int number : options.titles) {
            if (number > count) {
                *problem = QStringLiteral("--title %1: the DVD has %2 title%3").arg(number).arg(count).arg(count == 1 ? "" : "s");
                return false;
            }
            ASDVDTitle* title = context->GetTitleAtIndex(number - 1);
            const int audio = static_cast<int>(title->getNumberOfAudioStream());
            const int subtitles = static_cast<int>(title->getNumberOfSubpicStream());
            // Each chosen title is checked against its own track counts, since the same --audio or
            // --subtitle applies to all of them.
            if (options.audio > audio) {
                *problem = QStringLiteral("--audio %1: title %2 has %3 audio track%4")
                               .arg(options.audio).arg(number).arg(audio).arg(audio == 1 ? "" : "s");
                return false;
            }
            if (options.subtitle > subtitles) {
                *problem = QStringLiteral("--subtitle %1: title %2 has %3 subtitle track%4")
                               .arg(options.subtitle).arg(number).arg(subtitles).arg(subtitles == 1 ? "" : "s");
                return false;
            }
            Rip rip;
            rip.number = number;
            rip.title = title;
            rip.source = context->GetTitleDemuxingSource(number - 1);
            // On a failed check the vector may already hold earlier titles; convert() then reports
            // the problem and uses none of them.
            rips->push_back(rip);
        }
        return true;
    }

    static void selectTracks(const DvdOptions& options, const Rip& rip)
    {
        // Listed numbers are 1-based and 0 means the first, so both --audio 1 and no --audio give
        // index 0, and --audio 2 gives 1. The title maps that index before it reaches the source.
        const unsigned audio = static_cast<unsigned>(options.audio > 0 ? options.audio - 1 : 0);
        rip.source->setCurrentAudioStream(rip.title->convertAudioStreamIndexToAll(audio));
        // With no --subtitle, the largest unsigned value is passed instead of a converted index.
        rip.source->setCurrentSubtitleStream(options.subtitle > 0
                                                 ? rip.title->convertSubStreamIndexToAll(static_cast<unsigned>(options.subtitle - 1))
                                                 : static_cast<unsigned>(-1));
    }

    static void runRip(Rip* rip, JTCliProgress* progress)
    {
        // The bar is added before start(), so a job that fails to start still shows its failure on
        // a bar of its own.
        const int bar = progress->addJob(rip->job->label(), QDir::toNativeSeparators(rip->job->outputPath()));
        rip->job->setProgress(progress, bar);
        QString problem;
        if (!rip->job->start(&problem)) {
            rip->failure = problem;
            progress->finish(bar, false, problem);
            return;
        }
        bool stopping = false;
        bool abandoning = false;
        // Polls every 50 ms from the main thread. The first stop request stops the job, and an
        // abandon request also abandons it; each is sent at most once, however long the job takes
        // to end.
        while (!rip->job->isDone()) {
            if (JTCliInterrupt::stopRequested() && !stopping) {
                stopping = true;
                rip->job->stop();
            }
            if (JTCliInterrupt::abandonRequested() && !abandoning) {
                abandoning = true;
                rip->job->abandon();
            }
            QThread::msleep(50);
        }
        // finish() must follow isDone(). It names or removes the output, so outputPath() is final
        // only after this.
        rip->job->finish();
        // An encrypted title is reported as such whatever the job's result was, and is never
        // counted as a success.
        if (rip->title->IsEncrypted()) {
            rip->failure = QString::fromUtf8(ASDVDLoader::kEncryptedMessage);
        } else if (rip->job->result() == ASTranscodingCompleteSuccess) {
            rip->succeeded = true;
            rip->warning = rip->job->warning().isEmpty() ? QString() : QStringLiteral("warning: ") + rip->job->warning();
        } else if (rip->job->result() == ASTranscodingCompleteCanceled) {
            // A canceled job was either given up, with no file kept, or stopped, with a shorter
            // but finished file. The message names the signal's cause.
            rip->failure = rip->job->wasAbandoned()
                ? QStringLiteral("given up after a second %1; nothing was kept").arg(JTCliInterrupt::cause())
                : QStringLiteral("stopped by %1; the file is valid, only shorter").arg(JTCliInterrupt::cause());
        } else {
            rip->failure = rip->job->failure().isEmpty() ? QStringLiteral("the output could not be written completely")
                                                         : rip->job->failure();
        }
        // Only a canceled rip shows as "stopped"; any other failure, encrypted titles included,
        // shows as "failed".
        const bool stopped = rip->job->result() == ASTranscodingCompleteCanceled && !rip->succeeded;
        progress->finish(bar,
                         rip->succeeded ? JTCliProgress::Outcome::Done
                                        : (stopped ? JTCliProgress::Outcome::Stopped : JTCliProgress::Outcome::Failed),
                         rip->succeeded ? rip->warning : rip->failure);
    }

    static int convert(const DvdOptions& options)
    {
        QTextStream err(stderr);
        int64_t start = 0;
        int64_t end = 0;
        // Times are checked before anything is loaded. A time left empty keeps 0, and an end of 0
        // means no end.
        if ((!options.start.isEmpty() && !JTCliParseTime(options.start, &start))
            || (!options.end.isEmpty() && !JTCliParseTime(options.end, &end))) {
            err << "quenra-cli dvd: times are seconds or hh:mm:ss\n";
            return 2;
        }
        // For example, --start 60 --end 30 is refused, while --start 60 with no --end converts to
        // the title's end.
        if (end != 0 && end <= start) {
            err << "quenra-cli dvd: --end must come after --start\n";
            return 2;
        }
        JTPresetCatalogue catalogue;
        QString problem;
        if (!catalogue.load(options.catalogue, &problem)) {
            err << "quenra-cli dvd: " << problem << "\n";
            return 1;
        }
        // Without --preset, the stored DVD-rip preset address is used (storedAddress is passed
        // true); either way it is looked up in the catalogue just loaded.
        const QString address = options.preset.isEmpty() ? JTPresetCatalogue::storedAddress(true) : options.preset;
        const ASFormatDescription* preset = catalogue.find(address, &problem);
        if (!preset) {
            err << "quenra-cli dvd: " << problem << "\n";
            return 2;
        }
        const QString folder = options.folder.isEmpty() ? JTUtility::convertedPath() : options.folder;
        // mkpath also succeeds for an existing folder, and the isDir test rejects a path that
        // exists but is a file.
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
            err << "quenra-cli dvd: cannot create the output folder " << QDir::toNativeSeparators(folder) << "\n";
            return 1;
        }
        // Flushed so that anything written to stderr so far appears before the bars start on
        // stdout.
        err.flush();

        int status = 0;
        // The block ends the interrupt handling, progress display, engine-line capture and DVD
        // context in reverse order. The interrupt state is read while it is still in scope.
        bool interrupted = false;
        {
            // A closed terminal or a job runner stops the rip like Ctrl-C,
            // finishing the file; a second signal gives it up.
            JTCliInterrupt interrupt;
            JTCliProgress progress(stdout, options.print.progressMode());
            EngineLines lines(options.verbose, &progress);
            ContextPtr context = load(options, &progress);
            std::vector<Rip> rips;
            if (!context) {
                status = 1;
            } else if (!chooseTitles(options, context.get(), &rips, &problem)) {
                QTextStream(stderr) << "quenra-cli dvd: " << problem << "\n";
                status = 2;
            } else {
                const QString volume = QString::fromStdString(context->volumeName());
                status = ripAll(options, *preset, folder, volume, start, end, &rips, &progress);
            }
            interrupted = JTCliInterrupt::stopRequested();
        }
        // An interrupt gives 130 whatever the rips' status was.
        return interrupted ? 130 : status;
    }

    static int ripAll(const DvdOptions& options, const ASFormatDescription& preset, const QString& folder,
                      const QString& volume, int64_t start, int64_t end, std::vector<Rip>* rips, JTCliProgress* progress)
    {
        // taken gathers the names chosen during this run, and is passed to outputPath for each
        // title.
        const QString extension = QString::fromUtf8(preset.getExtension());
        QSet<QString> taken;
        int succeeded = 0;
        for (Rip& rip : *rips) {
            // After a stop request the remaining titles are not started; they keep a null job and
            // are listed as failed with "not started".
            if (JTCliInterrupt::stopRequested()) {
                rip.failure = QStringLiteral("not started");
                continue;
            }
            const QString label = QString::fromUtf8(rip.title->sourceName());
            selectTracks(options, rip);
            // Decoding the pictures on a thread of their own keeps the
            // encoder fed, as the DVD-rip page does.
            rip.source->setDecodeCacheEnabled(true);
            // The source is moved to the window's start before the job is built with the same
            // window.
            rip.source->seekTo(start);
            const QString name = JTOutputNaming::dvdTitleName(volume, rip.number);
            rip.job = new JTCliConvertJob(rip.source, label, JTOutputNaming::outputPath(folder, name, extension, &taken),
                                          preset, start, end);
            runRip(&rip, progress);
            succeeded += rip.succeeded ? 1 : 0;
        }
        // Jobs are released only after this summary, because each line reads its job's final
        // output path.
        progress->message(QStringLiteral("Summary: %1 of %2 titles converted").arg(succeeded).arg(rips->size()));
        for (Rip& rip : *rips) {
            const QString output = rip.job ? QDir::toNativeSeparators(rip.job->outputPath()) : QString();
            if (rip.succeeded && !rip.warning.isEmpty())
                progress->message(QStringLiteral("  done     %1 -> %2; %3").arg(rip.number).arg(output, rip.warning));
            else if (rip.succeeded)
                progress->message(QStringLiteral("  done     %1 -> %2").arg(rip.number).arg(output));
            else
                progress->message(QStringLiteral("  failed   %1: %2").arg(rip.number).arg(rip.failure));
            if (rip.job)
                rip.job->release();
            rip.job = nullptr;
            rip.source->setDecodeCacheEnabled(false);
        }
        // Returns 0 only when every chosen title succeeded; a title that was not started counts
        // against it.
        return succeeded == static_cast<int>(rips->size()) ? 0 : 1;
    }
};

} // namespace

JT_REGISTER_CLI_COMMAND(JTCliDvdCommand)
