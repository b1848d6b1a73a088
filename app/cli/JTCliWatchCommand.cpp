// quenra-cli watch: a folder whose new media files are converted once they
// are complete, one at a time, until Ctrl-C or SIGTERM; a journal in the
// output folder keeps a restart from converting a file twice.

#include "JTCliCommand.h"
#include "JTCliConvertJob.h"
#include "JTCliInterrupt.h"
#include "JTCliOutputOptions.h"
#include "JTCliProgress.h"
#include "JTCliWatchJournal.h"
#include "JTFolderScan.h"
#include "JTPresetCatalogue.h"
#include "JTUtility.h"

#include "ASEvent.h"
#include "ASFormatDescription.h"
#include "ASLog.h"
#include "ASPlatform.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>

#include <memory>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace {

// How often the folder is looked at, and a stop signal looked for.
constexpr long kLookEveryMs = 1000;
// Every wait is cut into slices this long, so a stop signal is noticed within about 100 ms, both
// between looks and during a conversion.
constexpr long kInterruptCheckMs = 100;
constexpr int kDefaultSettleSeconds = 5;

// Filled by parse, except for print, which run takes out of the arguments before parse sees them.
struct WatchOptions {
    QString folder;
    QString preset;
    QString out;
    QString catalogue;
    bool recursive = false;
    int settleSeconds = kDefaultSettleSeconds;
    bool verbose = false;
    JTCliOutputOptions print;
};

// Lets unique_ptr hand the copied preset back through release() instead of delete.
struct PresetReleaser {
    void operator()(ASFormatDescription* preset) const { preset->release(); }
};

// A file seen in the folder and not yet converted: since when it has looked
// as it does now.
struct Candidate {
    // The file's signature when last seen. A different signature restarts the unchanged timer.
    JTCliWatchJournal::Signature seen;
    QElapsedTimer unchanged;
};

class JTCliWatchCommand : public JTCliCommand {
public:
    QString name() const override { return QStringLiteral("watch"); }
    QString summary() const override { return QStringLiteral("Convert each new media file of a folder"); }
    QString usage() const override
    {
        return QStringLiteral(
            "Usage: quenra-cli watch [options] FOLDER\n"
            "\n"
            "Watches FOLDER and converts each media file that appears in it, once it is\n"
            "complete: its size and time unchanged for a few seconds (--settle) and no program\n"
            "holding it open for writing. Files are judged by their content; hidden files,\n"
            "temporary outputs and files that are not media are left alone, and DVDs found are\n"
            "named once. Conversions run one at a time and are named as convert names them, never\n"
            "replacing a file.\n"
            "\n"
            "The journal quenra-watch-journal.jsonl in the output folder records each file\n"
            "converted (or failed), so a restart never converts a file twice; the files of an\n"
            "earlier run that are already there are converted at start unless the journal has\n"
            "them. A file that failed is tried once more after it has changed.\n"
            "\n"
            "Options:\n"
            "  --preset P          the preset by number (\"0/0\"), key (\"mp4-video\") or name\n"
            "                      (default: the converter page's preset)\n"
            "  --out DIR           output folder (default: the converted-files folder); never\n"
            "                      watched itself, even when it lies inside FOLDER\n"
            "  --recursive         FOLDER's subfolders too, their outputs in the same\n"
            "                      subfolders of the output folder\n"
            "  --settle S          seconds a file must stay unchanged (default 5)\n"
            "  --catalogue DIR     read format.fcfg from DIR instead of the program's folder\n"
            "  --verbose           also show the engine's own diagnostic lines\n")
            + JTCliOutputOptions::usageLines() + QStringLiteral(
            "                      (--json: the progress events and result lines of convert)\n"
            "\n"
            "Ctrl-C, SIGTERM or SIGHUP ends the watch: a conversion under way is given up and\n"
            "its file deleted (the journal does not have it, so the next start converts it).\n"
            "Exit status: 0 when stopped so, 1 when the folder cannot be watched or the journal\n"
            "not written, 2 on wrong usage.\n");
    }

    // Exits with 2 for wrong usage or an unknown preset, and with 1 for a catalogue, output folder
    // or journal that cannot be used. The watch starts only after all of these succeed.
    int run(const QStringList& args) override
    {
        QTextStream err(stderr);
        WatchOptions options;
        QStringList arguments = args;
        options.print = JTCliOutputOptions::take(&arguments);
        QString problem;
        if (!parse(arguments, &options, &problem)) {
            err << "quenra-cli watch: " << problem << "\n";
            return 2;
        }
        JTPresetCatalogue catalogue;
        if (!catalogue.load(options.catalogue, &problem)) {
            err << "quenra-cli watch: " << problem << "\n";
            return 1;
        }
        // Without --preset, the address stored for the converter page is used.
        const QString address = options.preset.isEmpty() ? JTPresetCatalogue::storedAddress(false) : options.preset;
        const ASFormatDescription* shipped = catalogue.find(address, &problem);
        if (!shipped) {
            err << "quenra-cli watch: " << problem << "\n";
            return 2;
        }
        // The watch converts with its own copy of the catalogue entry, and the copy is released
        // when run returns.
        const std::unique_ptr<ASFormatDescription, PresetReleaser> preset(new ASFormatDescription(*shipped));
        // Made absolute, as parse makes the watched folder, before it is used for the scan
        // exclusion and the journal.
        const QString out = QFileInfo(options.out.isEmpty() ? JTUtility::convertedPath() : options.out).absoluteFilePath();
        if (!QDir().mkpath(out)) {
            err << "quenra-cli watch: cannot create the output folder " << QDir::toNativeSeparators(out) << "\n";
            return 1;
        }
        JTCliWatchJournal journal(out);
        if (!journal.load(&problem)) {
            err << "quenra-cli watch: " << problem << "\n";
            return 1;
        }
        // This changes the process-wide libav log level; --verbose keeps the default level.
        if (!options.verbose)
            av_log_set_level(AV_LOG_QUIET);
        return Watch(options, *preset, out, &journal).run();
    }

private:
    static bool parse(const QStringList& args, WatchOptions* options, QString* problem)
    {
        struct ValueOption {
            const char* name;
            QString* target;
        };
        QString settle;
        const ValueOption valued[] = {
            { "--preset", &options->preset },
            { "--out", &options->out },
            { "--catalogue", &options->catalogue },
            { "--settle", &settle },
        };
        QStringList folders;
        for (int i = 0; i < args.size(); ++i) {
            const QString& arg = args.at(i);
            if (arg == QLatin1String("--recursive")) {
                options->recursive = true;
                continue;
            }
            if (arg == QLatin1String("--verbose")) {
                options->verbose = true;
                continue;
            }
            QString* target = nullptr;
            for (const ValueOption& option : valued) {
                // The option names are distinct, so at most one of them matches.
                if (arg == QLatin1String(option.name))
                    target = option.target;
            }
            if (target) {
                // An option given twice keeps its last value. An empty next argument counts as a
                // missing value.
                if (i + 1 >= args.size() || args.at(i + 1).isEmpty()) {
                    *problem = arg + QStringLiteral(" needs a value");
                    return false;
                }
                *target = args.at(++i);
            } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
                *problem = QStringLiteral("unknown option ") + arg;
                return false;
            } else {
                folders << arg;
            }
        }
        if (!settle.isEmpty()) {
            bool ok = false;
            options->settleSeconds = settle.toInt(&ok);
            // "abc" and "-1" are rejected. With 0, a file can be converted at the first look that
            // finds it unchanged and not open for writing.
            if (!ok || options->settleSeconds < 0) {
                *problem = QStringLiteral("--settle needs a number of seconds (0 or more)");
                return false;
            }
        }
        if (folders.size() != 1) {
            *problem = folders.isEmpty() ? QStringLiteral("no folder given") : QStringLiteral("give one folder to watch");
            return false;
        }
        // Relative folders are resolved against the current directory.
        options->folder = QFileInfo(folders.front()).absoluteFilePath();
        if (!QFileInfo(options->folder).isDir()) {
            *problem = QStringLiteral("%1 is not a folder").arg(QDir::toNativeSeparators(folders.front()));
            return false;
        }
        return true;
    }

    // One watch from start to stop.
    class Watch {
    public:
        // Holds references to the options and the preset, which run in the command keeps alive for
        // as long as this temporary Watch lives.
        Watch(const WatchOptions& options, const ASFormatDescription& preset, const QString& out,
              JTCliWatchJournal* journal)
            : m_options(options)
            , m_preset(preset)
            , m_out(out)
            , m_journal(journal)
            , m_progress(stdout, options.print.progressMode())
        {
        }

        int run()
        {
            // Lives for the whole loop; the stop state is read through the static stopRequested
            // and cause.
            JTCliInterrupt interrupt;
            m_progress.message(QStringLiteral("Watching %1 -> %2 (Ctrl-C stops)")
                                   .arg(QDir::toNativeSeparators(m_options.folder), QDir::toNativeSeparators(m_out)));
            // Saved here and restored after the loop, so the engine's streams follow --verbose
            // only while watching.
            const bool streams = ASLog::streamsEnabled();
            ASLog::setStreamsEnabled(m_options.verbose);
            int status = 0;
            // Each pass looks once and then pauses up to 1000 ms in ten 100 ms slices, leaving
            // early on a stop. A non-zero status ends the loop after its pause.
            while (!JTCliInterrupt::stopRequested() && status == 0) {
                status = lookOnce();
                for (long waited = 0; waited < kLookEveryMs && !JTCliInterrupt::stopRequested();
                     waited += kInterruptCheckMs)
                    m_pause.waitEvent(kInterruptCheckMs);
            }
            ASLog::setStreamsEnabled(streams);
            // On a non-zero status the reason has already been shown, so the summary is left out.
            if (status == 0)
                m_progress.message(QStringLiteral("Stopped by %1: %2 file(s) converted in this run.")
                                       .arg(JTCliInterrupt::cause())
                                       .arg(m_converted));
            return status;
        }

    private:
        // Converts what is complete now. 0, or the exit status that ends
        // the watch.
        int lookOnce()
        {
            // A vanished folder ends the watch with status 1.
            if (!QFileInfo(m_options.folder).isDir()) {
                m_progress.message(QStringLiteral("The watched folder %1 is gone.")
                                       .arg(QDir::toNativeSeparators(m_options.folder)));
                return 1;
            }
            std::vector<JTFolderScan::Entry> ready;
            JTFolderScan walk(m_options.folder, m_options.recursive);
            // The output folder is skipped even when it lies inside the watched folder, so outputs
            // are never taken as new inputs.
            walk.exclude(m_out);
            // Files are only collected during the walk; the conversions run after it, one at a
            // time.
            walk.onFile = [&](const JTFolderScan::Entry& entry) {
                if (isComplete(entry))
                    ready.push_back(entry);
            };
            walk.onDvd = [this](const QString& dvd) {
                // Each DVD is named once per run, however many looks find it.
                if (!m_dvdsNamed.contains(dvd))
                    m_progress.message(QStringLiteral("  skipped  %1: a DVD; \"quenra-cli dvd convert %1\" converts "
                                                      "its titles").arg(QDir::toNativeSeparators(dvd)));
                m_dvdsNamed.insert(dvd);
            };
            walk.walk();
            for (const JTFolderScan::Entry& entry : ready) {
                if (JTCliInterrupt::stopRequested())
                    return 0;
                if (!convert(entry))
                    return 1;
            }
            return 0;
        }

        // Whether the file is one to convert now: not done, unchanged for
        // the settle time, nobody writing it, and media.
        bool isComplete(const JTFolderScan::Entry& entry)
        {
            // The checks run cheapest first: journal, not-media cache and settle timer come before
            // the write check and the content probe.
            if (entry.path == m_journal->path() || m_journal->isOutput(entry.path))
                return false;
            const JTCliWatchJournal::Signature now = JTCliWatchJournal::signatureOf(entry.path);
            if (m_journal->decide(entry.path, now) != JTCliWatchJournal::Decision::Convert)
                return false;
            // A file once found not to be media is skipped until its signature changes, after
            // which it is probed again.
            if (m_notMedia.value(entry.path) == now)
                return false;
            Candidate& candidate = m_candidates[entry.path];
            if (!candidate.unchanged.isValid() || !(candidate.seen == now)) {
                candidate.seen = now;
                candidate.unchanged.start();
            }
            // A file that keeps growing restarts the timer at every look. With --settle 5 it
            // passes only after a look finds it unchanged for at least 5000 ms.
            if (candidate.unchanged.elapsed() < m_options.settleSeconds * 1000LL)
                return false;
            if (ASPlatform::isOpenForWriting(entry.path)) {
                // A writer restarts the timer, so the file must then settle for a full period
                // again.
                candidate.unchanged.start();
                return false;
            }
            if (!JTFolderScan::isMedia(entry.path)) {
                m_notMedia.insert(entry.path, now);
                return false;
            }
            return true;
        }

        // False when the journal cannot be written, which ends the watch:
        // going on would convert the same files again after a restart.
        bool convert(const JTFolderScan::Entry& entry)
        {
            // The signature is read before the candidate entry is removed. The journal records it,
            // so a file that failed is tried again only after it changes.
            const JTCliWatchJournal::Signature seen = m_candidates.value(entry.path).seen;
            m_candidates.remove(entry.path);
            const QString label = QFileInfo(entry.path).fileName();
            const QString output = entry.outputPath(m_out, QString::fromUtf8(m_preset.getExtension()), nullptr);
            // The job is given back with release() at the end rather than deleted.
            JTCliConvertJob* job = new JTCliConvertJob({ entry.path }, label, output, m_preset, 0, 0);
            ASEvent ended;
            job->setDoneEvent(&ended);
            const int bar = m_progress.addJob(label, QDir::toNativeSeparators(output));
            // With the input set, the job's last JSON line also carries input, status and seconds.
            m_progress.setInput(bar, entry.path);
            job->setProgress(&m_progress, bar);
            QString problem;
            bool recorded = true;
            if (!job->start(&problem)) {
                m_progress.finish(bar, false, problem);
                // A job that cannot start is still recorded as failed, so it is not retried until
                // the file changes.
                recorded = record(entry.path, seen, job, false, problem);
            } else {
                recorded = finish(entry.path, seen, job, bar, &ended);
            }
            job->release();
            return recorded;
        }

        bool finish(const QString& input, const JTCliWatchJournal::Signature& seen, JTCliConvertJob* job, int bar,
                    ASEvent* ended)
        {
            bool abandoned = false;
            while (!job->isDone()) {
                // Abandoned at most once. The loop then keeps waiting until the job reports it is
                // done.
                if (JTCliInterrupt::stopRequested() && !abandoned) {
                    abandoned = true;
                    job->abandon();
                }
                ended->waitEvent(kInterruptCheckMs);
            }
            job->finish();
            // A stopped job is not recorded, so the next start converts it again; it returns true
            // because the journal did not fail.
            if (abandoned || job->result() == ASTranscodingCompleteCanceled) {
                m_progress.finish(bar, JTCliProgress::Outcome::Stopped,
                                  QStringLiteral("given up by %1; converted again at the next start")
                                      .arg(JTCliInterrupt::cause()));
                return true;
            }
            const bool succeeded = job->result() == ASTranscodingCompleteSuccess;
            const QString reason = succeeded ? QString()
                : (job->failure().isEmpty() ? QStringLiteral("the output could not be written completely") : job->failure());
            m_progress.finish(bar, succeeded, reason);
            m_converted += succeeded ? 1 : 0;
            return record(input, seen, job, succeeded, reason);
        }

        bool record(const QString& input, const JTCliWatchJournal::Signature& seen, const JTCliConvertJob* job,
                    bool succeeded, const QString& reason)
        {
            QString problem;
            // A success records the job's output path, and a failure records its reason.
            const bool written = succeeded ? m_journal->recordDone(input, seen, job->outputPath(), &problem)
                                           : m_journal->recordFailed(input, seen, reason, &problem);
            if (!written)
                m_progress.message(QStringLiteral("The watch ends: ") + problem);
            return written;
        }

        const WatchOptions& m_options;
        const ASFormatDescription& m_preset;
        QString m_out;
        JTCliWatchJournal* m_journal;
        JTCliProgress m_progress;
        // Files seen but not yet converted, keyed by path, each with its settle timer.
        QHash<QString, Candidate> m_candidates;
        // The signature each non-media file had when it was probed.
        QHash<QString, JTCliWatchJournal::Signature> m_notMedia;
        QSet<QString> m_dvdsNamed;
        // Never set: a pause a stop signal is looked for in.
        ASEvent m_pause;
        // Counts only successful conversions and is shown in the stop message.
        int m_converted = 0;
    };
};

} // namespace

JT_REGISTER_CLI_COMMAND(JTCliWatchCommand)
