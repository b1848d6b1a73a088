// quenra-cli convert: the converter page from a terminal. Each input file,
// each media file of an input folder, or each job of a job list becomes a
// job (or all of them one merged job), up to --jobs at a time, each with a
// progress bar; a summary follows and the exit status says whether every
// job succeeded.

#include "JTCliCommand.h"
#include "JTPresetCatalogue.h"
#include "JTCliConvertChoices.h"
#include "JTCliConvertJob.h"
#include "JTCliFolderInputs.h"
#include "JTCliJobList.h"
#include "JTCliJobListPlan.h"
#include "JTCliShard.h"
#include "JTCliInterrupt.h"
#include "JTCliAudioTrack.h"
#include "JTCliTrackOptions.h"
#include "JTCliOutputFile.h"
#include "JTOutputNaming.h"
#include "JTCliEditOptions.h"
#include "JTCliOutputOptions.h"
#include "JTCliProgress.h"
#include "JTUtility.h"

#include "ASFormatDescription.h"
#include "ASEvent.h"
#include "ASLog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTextStream>

#include <atomic>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace {

// How often a wait for the jobs looks for a stop signal: a signal cannot
// wake the event the jobs set.
constexpr long kInterruptCheckMs = 100;

// Every value the command line gives, filled in by parse. Times stay as texts here and are read
// later in run; each default is what an absent option means.
struct ConvertOptions {
    QStringList inputs;
    QString preset;
    JTCliConvertChoices choices;
    QString start;
    QString end;
    bool merge = false;
    bool reencode = false;
    // At least 1 after parseJobs; bounds how many conversions run at once.
    int jobs = 2;
    QString folder;
    QString outputFile;
    // -1 until --audio-track names a stream. The track options' parse also receives a pointer to
    // it, and every job gets the same value.
    int audioTrack = -1;
    JTCliTrackOptions tracks;
    QString catalogue;
    bool verbose = false;
    JTCliOutputOptions print;
    JTCliEditOptions edits;
    bool recursive = false;
    QString jobList;
    // Meaningful only with a job list; parse refuses --shard without one.
    JTCliShard shard;
    bool skipDone = false;
};

// One conversion as planned, before it becomes a job.
struct Planned {
    // One path, or every path of a merge in the order given.
    QStringList inputs;
    // The single input's file name, or "Merged (N files)". nameOutput also forms the output name
    // from it.
    QString label;
    QString output;
    // Borrowed.
    const ASFormatDescription* preset;
    // Start and end are in ticks. An end of 0 is how run treats an absent --end.
    int64_t start;
    int64_t end;
    // Points into the options or into the job list plan, both of which live in run until the jobs
    // are over.
    const JTCliEditOptions* edits;
    // Its output exists already and --skip-done leaves it out.
    bool done = false;
};

// Elapsed time with one decimal: 12.34 gives "12.3 s".
QString seconds(double value)
{
    return QStringLiteral("%1 s").arg(value, 0, 'f', 1);
}

// The convert subcommand, added to the registry at the end of this file. run parses and plans,
// convert turns the plan into jobs, runJobs schedules them, and summarize reports them.
class JTCliConvertCommand : public JTCliCommand {
public:
    QString name() const override { return QStringLiteral("convert"); }
    QString summary() const override { return QStringLiteral("Convert or merge media files to an output preset"); }
    QString usage() const override
    {
        return QStringLiteral(
            "Usage: quenra-cli convert [options] FILE|FOLDER...\n"
            "       quenra-cli convert [options] --job-list LIST [--shard I/N]\n"
            "\n"
            "Converts each FILE to an output preset of the catalogue (see \"quenra-cli presets\"),\n"
            "or joins them all into one file with --merge. A FOLDER stands for the media files in\n"
            "it, judged by their content (hidden files and temporary outputs are left out, and so\n"
            "are files that are not media, counted); DVDs found in it are named and skipped.\n"
            "Output files are named as the program names them (clip.mp4 -> clip.mp4.mkv); an\n"
            "existing file is never replaced, the next free name (\"clip.mp4 1.mkv\" ...) is\n"
            "taken instead. A file is written under a temporary name\n"
            "(\"clip.mp4.partial-XXXXXX.mkv\") and named only when complete.\n"
            "\n"
            "Options:\n"
            "  --preset P          the preset by number (\"0/0\", \"3/1/2\"), key (\"mp4-video\") or name\n"
            "                      (default: the converter page's preset, 0/0)\n"
            "  --video-codec C     advanced settings, chosen by the texts the program's\n"
            "  --resolution R        \"Advanced Settings\" dialog shows for the preset\n"
            "  --fps F               (e.g. h264, \"1280x720(16:9 720p)\" or just 1280x720,\n"
            "  --quality Q           \"25 FPS\", high|normal|lower, aac, \"44.1 khz\", STEREO);\n"
            "  --audio-codec C       a text the preset does not offer is an error that\n"
            "  --sample-rate S       lists the valid ones\n"
            "  --channels L\n"
            "  --start T           convert from T (seconds or hh:mm:ss)\n"
            "  --end T             convert up to T (seconds or hh:mm:ss)\n"
            "  --merge             join all files, in the order given, into one output\n"
            "  --reencode          encode every stream, even one the input already has as\n"
            "                      the preset wants it (by default such a stream is copied\n"
            "                      as it is, and a cut then starts at the key frame before it)\n"
            "                      Spellings such as 720p, 1280x720, 25, 29.97, 44100,\n"
            "                      44.1kHz, mono, stereo and 5.1 are understood too.\n"
            "  --audio-track N     convert audio stream #N of the input, numbered as\n"
            "                      \"quenra-cli probe\" lists the streams (default: the\n"
            "                      engine's choice)\n"
            "  --audio-tracks A    the audio tracks the output keeps: first (the default: one\n"
            "                      track), all (in the input's order), or stream numbers\n"
            "                      N,M,... (the first is the one --audio-track names); each\n"
            "                      keeps its language\n"
            "  --subtitles S       none (the default), keep (every text subtitle track, as\n"
            "                      the container's text format: MKV SubRip or ASS, MP4\n"
            "                      mov_text; a container without text subtitles or a\n"
            "                      picture track is named in a warning), or burn:N (burn\n"
            "                      picture subtitle stream #N into the video; text tracks\n"
            "                      are burnt in with --subtitle-stream)\n"
            "  --recursive         a FOLDER's subfolders too; their outputs go to the same\n"
            "                      subfolders of the output folder (in/a/b/c.mp4 ->\n"
            "                      OUT/a/b/c.mp4.mkv), made as needed; links to folders are\n"
            "                      not followed\n"
            "  --jobs N            conversions running at once (default 2); a value that is\n"
            "                      not a whole number is a job list: --jobs LIST\n"
            "  --job-list LIST     convert the jobs of LIST, one JSON object per line:\n"
            "                        {\"input\": \"a.mov\", \"preset\": \"mp4-video\", \"out\": \"/srv/out\",\n"
            "                         \"edit\": \"a.edit\", \"start\": \"0:30\", \"end\": 90}\n"
            "                      only \"input\" is needed; what a job leaves out the command\n"
            "                      line gives (--preset, --out, --edit, --start, --end); empty\n"
            "                      lines and lines starting with # are no jobs\n"
            "  --shard I/N         only the jobs I, I+N, I+2N ... of the list, counted from 0:\n"
            "                      N runs with I = 0 ... N-1 share the list, each job in\n"
            "                      exactly one of them; every line is checked in each run\n"
            "  --skip-done         leave out a conversion whose output (under its first name,\n"
            "                      clip.mp4.mkv) exists already, as a re-run after a stop wants\n"
            "  --out DIR           output folder (default: the converted-files folder,\n"
            "                      settings key \"videoconvert-savepath\"); created when missing\n"
            "  -o, --output FILE   the output file of a single conversion (one FILE, or\n"
            "                      --merge); the preset's extension is added when FILE has\n"
            "                      none; an existing file is refused, never replaced\n"
            "  --catalogue DIR     read format.fcfg from DIR instead of the program's folder\n"
            "  --verbose           also show the engine's own diagnostic lines\n"
            "  --                  everything after it is a file, even when it starts with --\n")
            + JTCliOutputOptions::usageLines() + QStringLiteral(
            "                      (--json: one line per job event with the keys job, label,\n"
            "                      state, percent, speed, eta, output and reason; state is\n"
            "                      started, running, done, failed, stopped or skipped; a\n"
            "                      job's last line is its result and adds the keys input,\n"
            "                      status (its state) and seconds)\n"
            "\n"
            "Ctrl-C, SIGTERM or SIGHUP stops the running conversions; their files are finished,\n"
            "only shorter. A second one gives them up at once and deletes their files.\n"
            "Exit status: 0 when every conversion succeeded, 1 when one failed, 2 on wrong usage,\n"
            "130 when interrupted (the conversions were stopped by one of those signals).\n") + JTCliEditOptions::usage();
    }

    // The order matters here. Output-format options are taken out first, then edit options, then
    // the rest. Times are parsed before the edits adjust them, and the preset is copied before the
    // choices change it. Usage errors return 2; a catalogue that will not load or an output folder
    // that cannot be made returns 1.
    int run(const QStringList& args) override
    {
        QTextStream err(stderr);
        ConvertOptions options;
        QString problem;
        QStringList arguments = args;
        // take removes its own options from arguments, so only the rest reaches the edit and
        // convert parsers.
        options.print = JTCliOutputOptions::take(&arguments);
        QStringList rest;
        // Options the edit parser does not know are passed on in rest to parse.
        if (!options.edits.parse(arguments, &rest, &problem) || !parse(rest, &options, &problem)) {
            err << "quenra-cli convert: " << problem << "\n";
            err.flush();
            return 2;
        }
        int64_t start = 0;
        int64_t end = 0;
        if (!parseTime("--start", options.start, &start, &problem) || !parseTime("--end", options.end, &end, &problem)) {
            err << "quenra-cli convert: " << problem << "\n";
            return 2;
        }
        if (!options.edits.prepare(&problem)) {
            err << "quenra-cli convert: " << problem << "\n";
            return 2;
        }
        // resolveWindow may change start and end, so the order check comes after it.
        options.edits.resolveWindow(&start, &end);
        // An end of 0 is no end. "--start 90 --end 30" is refused here, and so is an end equal to
        // the start.
        if (end != 0 && end <= start) {
            err << "quenra-cli convert: --end must come after --start\n";
            return 2;
        }

        JTPresetCatalogue catalogue;
        if (!catalogue.load(options.catalogue, &problem)) {
            err << "quenra-cli convert: " << problem << "\n";
            return 1;
        }
        // Without --preset, the address JTPresetCatalogue::storedAddress gives is looked up
        // exactly like a typed one.
        const QString address = options.preset.isEmpty() ? JTPresetCatalogue::storedAddress(false) : options.preset;
        const ASFormatDescription* shipped = catalogue.find(address, &problem);
        if (!shipped) {
            err << "quenra-cli convert: " << problem << "\n";
            return 2;
        }
        // The catalogue's preset is copied, so the settings below change only this copy; the
        // deleter releases it rather than deleting it.
        std::unique_ptr<ASFormatDescription, void (*)(ASFormatDescription*)> preset(
            new ASFormatDescription(*shipped), [](ASFormatDescription* p) { p->release(); });
        // Re-encoding and track selection are set on the copy before any conversion is planned
        // from it.
        preset->setReencodeAlways(options.reencode);
        preset->trackSelection() = options.tracks.selection();
        if (!options.choices.applyTo(preset.get(), &problem)) {
            err << "quenra-cli convert: " << problem << "\n";
            return 2;
        }

        // A wrong extension for the preset is a usage error (2); any other refusal from the check
        // gives 1.
        if (!options.outputFile.isEmpty()) {
            QString path;
            const JTCliOutputFile::Check check = JTCliOutputFile::check(
                options.outputFile, QString::fromUtf8(preset->getExtension()), &path, &problem);
            if (check != JTCliOutputFile::Usable) {
                err << "quenra-cli convert: " << problem << "\n";
                return check == JTCliOutputFile::WrongExtension ? 2 : 1;
            }
            // From here on, the output is the path the check returned, not the text typed.
            options.outputFile = path;
        }
        QString folder = options.folder;
        if (folder.isEmpty())
            folder = JTUtility::convertedPath();
        // The folder is needed only when outputs are named in it, so with -o it is neither made
        // nor checked. The isDir test catches a path that exists as a file.
        if (options.outputFile.isEmpty() && (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())) {
            err << "quenra-cli convert: cannot create the output folder " << QDir::toNativeSeparators(folder) << "\n";
            return 1;
        }
        // Judging the files of a folder opens them too.
        if (!options.verbose)
            av_log_set_level(AV_LOG_QUIET);
        // Made before planning because folder expansion reports through it.
        JTCliProgress progress(stdout, options.print.progressMode());
        std::vector<Planned> planned;
        JTCliJobListPlan listPlan;
        // A job list plans from its own lines. The command line's catalogue, choices, preset,
        // folder, window and edits are the defaults for whatever a line leaves out.
        if (!options.jobList.isEmpty()) {
            const JTCliJobListPlan::Defaults defaults{ &catalogue, &options.choices, preset.get(), folder, start, end,
                                                       &options.edits };
            if (!planJobList(options, defaults, &listPlan, &planned, &problem)) {
                err << "quenra-cli convert: " << problem << "\n";
                return 2;
            }
        } else {
            planned = planInputs(options, *preset, folder, start, end, &progress);
            // parse could only count the arguments; one folder may expand to several media files,
            // so -o is checked again here.
            if (!options.outputFile.isEmpty() && !options.merge && planned.size() > 1) {
                err << "quenra-cli convert: -o/--output names the output of one conversion; the folders given hold "
                    << planned.size() << " media files: give --out DIR\n";
                return 2;
            }
        }
        // A merge that found no media still has one Planned entry with no inputs, so both empty
        // cases end here with status 0.
        if (planned.empty() || planned.front().inputs.isEmpty()) {
            progress.message(QStringLiteral("Nothing to convert."));
            return 0;
        }
        return convert(options, planned, progress);
    }

private:
    // An empty text means the option was not given and leaves the tick value at 0. Otherwise the
    // two messages tell a range failure from a format one.
    static bool parseTime(const char* option, const QString& text, int64_t* ticks, QString* problem)
    {
        bool outOfRange = false;
        if (text.isEmpty() || JTCliParseTime(text, ticks, &outOfRange))
            return true;
        *problem = outOfRange ? QStringLiteral("%1 %2 is out of range (at most 100000 hours)").arg(option, text)
                              : QStringLiteral("%1 %2: times are seconds or hh:mm:ss").arg(option, text);
        return false;
    }

    static QString extensionOf(const ASFormatDescription& preset)
    {
        return QString::fromUtf8(preset.getExtension());
    }

    // The files given, with the media files of the folders given in their
    // place, as one merged conversion or one each.
    static std::vector<Planned> planInputs(const ConvertOptions& options, const ASFormatDescription& preset,
                                           const QString& folder, int64_t start, int64_t end, JTCliProgress* progress)
    {
        const QString extension = extensionOf(preset);
        // Each input carries its path and the folder its output goes to; under --recursive that
        // folder mirrors the input's subfolder.
        const std::vector<JTCliFolderInputs::Input> inputs
            = JTCliFolderInputs(progress).expand(options.inputs, options.recursive, folder);
        std::vector<Planned> planned;
        // Shared by every naming call of this plan, so a free name given to one conversion is not
        // handed out again before either file exists.
        QSet<QString> taken;
        if (options.merge) {
            QStringList paths;
            for (const JTCliFolderInputs::Input& input : inputs)
                paths << input.path;
            // A merge is named "Merged" plus JTOutputNaming::timeSuffix(), unless -o gives the
            // file.
            const QString base = QStringLiteral("Merged") + JTOutputNaming::timeSuffix();
            const QString output = options.outputFile.isEmpty()
                ? JTOutputNaming::outputPath(folder, base, extension, &taken) : options.outputFile;
            // All inputs form one Planned entry, whose label counts them: three files give "Merged
            // (3 files)".
            planned.push_back({ paths, QStringLiteral("Merged (%1 files)").arg(paths.size()), output, &preset, start,
                                end, &options.edits });
            return planned;
        }
        for (const JTCliFolderInputs::Input& input : inputs) {
            const QString name = QFileInfo(input.path).fileName();
            // With -o the output is that file and nameOutput is skipped; parse allows this only
            // for one input or a merge, and run checks again after expansion.
            planned.push_back({ { input.path }, name, options.outputFile, &preset, start, end, &options.edits });
            if (options.outputFile.isEmpty())
                nameOutput(options, input.outputFolder, extension, &taken, &planned.back());
        }
        return planned;
    }

    static bool planJobList(const ConvertOptions& options, const JTCliJobListPlan::Defaults& defaults,
                            JTCliJobListPlan* plan, std::vector<Planned>* planned, QString* problem)
    {
        JTCliJobList list;
        if (!list.read(options.jobList, problem) || !plan->plan(list, options.shard, defaults, problem))
            return false;
        QSet<QString> taken;
        for (const JTCliJobListPlan::Job& job : plan->jobs()) {
            // The output is left empty here and set right away by nameOutput, in the job's own
            // folder with its own preset's extension.
            planned->push_back({ { job.input }, QFileInfo(job.input).fileName(), QString(), job.preset, job.start,
                                 job.end, job.edits });
            nameOutput(options, job.folder, extensionOf(*job.preset), &taken, &planned->back());
        }
        return true;
    }

    // The next free name in `folder`; with --skip-done, a conversion whose
    // first name is taken was done before and keeps that name.
    static void nameOutput(const ConvertOptions& options, const QString& folder, const QString& extension,
                           QSet<QString>* taken, Planned* plan)
    {
        // firstPath is the name given when nothing is in the way. Under --skip-done an existing
        // one marks the plan done and keeps that name for reporting; otherwise outputPath picks
        // the next free name and records it in taken.
        const QString first = JTOutputNaming::firstPath(folder, plan->label, extension);
        plan->done = options.skipDone && QFileInfo::exists(first);
        plan->output = plan->done ? first : JTOutputNaming::outputPath(folder, plan->label, extension, taken);
    }

    // Walks the arguments once. Flags set booleans, value options store the next argument as text,
    // and anything else is an input. Checks that need every option to be known come after the
    // loop.
    static bool parse(const QStringList& args, ConvertOptions* options, QString* problem)
    {
        struct ValueOption {
            const char* name;
            QString* target;
        };
        // Options whose value is kept as text for later use; each one points at the field it
        // fills.
        const ValueOption valued[] = {
            { "--preset", &options->preset },
            { "--video-codec", &options->choices.videoCodec },
            { "--resolution", &options->choices.resolution },
            { "--fps", &options->choices.frameRate },
            { "--quality", &options->choices.quality },
            { "--audio-codec", &options->choices.audioCodec },
            { "--sample-rate", &options->choices.sampleRate },
            { "--channels", &options->choices.channels },
            { "--start", &options->start },
            { "--end", &options->end },
            { "--out", &options->folder },
            { "-o", &options->outputFile },
            { "--output", &options->outputFile },
            { "--catalogue", &options->catalogue },
            { "--job-list", &options->jobList },
        };
        // Read in the loop and interpreted only after it, once every option is known.
        QString jobs;
        QString audioTrack;
        QString audioTracks;
        QString subtitles;
        QString shard;
        for (int i = 0; i < args.size(); ++i) {
            const QString& arg = args.at(i);
            // Everything after -- is an input, even a text that begins with -.
            if (arg == QLatin1String("--")) {
                options->inputs << args.mid(i + 1);
                break;
            }
            if (arg == QLatin1String("--merge")) {
                options->merge = true;
                continue;
            }
            if (arg == QLatin1String("--reencode")) {
                options->reencode = true;
                continue;
            }
            if (arg == QLatin1String("--verbose")) {
                options->verbose = true;
                continue;
            }
            if (arg == QLatin1String("--recursive")) {
                options->recursive = true;
                continue;
            }
            if (arg == QLatin1String("--skip-done")) {
                options->skipDone = true;
                continue;
            }
            // target says where the next argument goes. The special options are tested first, then
            // the valued table; no name is in both.
            QString* target = arg == QLatin1String("--jobs") ? &jobs : nullptr;
            if (arg == QLatin1String("--shard"))
                target = &shard;
            if (arg == QLatin1String("--audio-track"))
                target = &audioTrack;
            if (arg == QLatin1String("--audio-tracks"))
                target = &audioTracks;
            if (arg == QLatin1String("--subtitles"))
                target = &subtitles;
            for (const ValueOption& option : valued) {
                if (arg == QLatin1String(option.name))
                    target = option.target;
            }
            if (target) {
                // An empty text chooses nothing: an error for what must be
                // named, "as the preset has it" for the advanced settings.
                const bool mayBeEmpty = target != &options->preset && target != &options->start
                    && target != &options->end && target != &options->folder && target != &options->catalogue
                    && target != &jobs;
                // An option in last place has no value. "--preset ''" is refused, while "--fps ''"
                // keeps the preset's own setting.
                if (i + 1 >= args.size() || (args.at(i + 1).isEmpty() && !mayBeEmpty)) {
                    *problem = arg + QStringLiteral(" needs a value");
                    return false;
                }
                *target = args.at(++i);
            } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
                *problem = QStringLiteral("unknown option ") + arg;
                return false;
            } else {
                // A lone "-" also lands here, as it is too short to be an option.
                options->inputs << arg;
            }
        }
        // --jobs is read before the job-list checks, because a text that is not a number there
        // becomes the job list.
        if (!parseJobs(jobs, options, problem))
            return false;
        if (!shard.isEmpty() && !JTCliShard::parse(shard, &options->shard, problem))
            return false;
        // Takes "2" or "#2"; a negative or non-numeric text is a usage error.
        if (!audioTrack.isEmpty() && !JTCliParseAudioTrack(audioTrack, &options->audioTrack)) {
            *problem = QStringLiteral("--audio-track needs a stream number as \"quenra-cli probe\" shows it");
            return false;
        }
        // Runs even when --audio-tracks and --subtitles were not given, and also receives the
        // audio track read above.
        if (!options->tracks.parse(audioTracks, subtitles, &options->audioTrack, problem))
            return false;
        // With a job list the checks below do not apply; jobListFits refuses the options a list
        // cannot use instead.
        if (!options->jobList.isEmpty())
            return jobListFits(*options, problem);
        if (!shard.isEmpty()) {
            *problem = QStringLiteral("--shard divides a job list: give --job-list LIST");
            return false;
        }
        if (options->inputs.isEmpty()) {
            *problem = QStringLiteral("no input file given");
            return false;
        }
        if (!options->outputFile.isEmpty() && !options->folder.isEmpty()) {
            *problem = QStringLiteral("give either -o/--output FILE or --out DIR, not both");
            return false;
        }
        // Only a count of arguments: a single folder given as input is checked again in run once
        // it is expanded.
        if (!options->outputFile.isEmpty() && options->inputs.size() > 1 && !options->merge) {
            *problem = QStringLiteral("-o/--output names the output of one conversion; give one input file or "
                                      "--merge, or --out DIR for several");
            return false;
        }
        return true;
    }

    // --jobs N is how many run at once; anything else names a job list.
    static bool parseJobs(const QString& jobs, ConvertOptions* options, QString* problem)
    {
        if (jobs.isEmpty())
            return true;
        // Signs are allowed in the pattern, so "-1" or "+0" reads as a number and fails the range
        // check below instead of becoming a job list named "-1".
        static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?\\d+$"));
        if (!wholeNumber.match(jobs.trimmed()).hasMatch()) {
            // The same file given to both --job-list and --jobs is accepted; two different ones
            // are not.
            if (!options->jobList.isEmpty() && options->jobList != jobs) {
                *problem = QStringLiteral("give one job list (--job-list LIST or --jobs LIST)");
                return false;
            }
            options->jobList = jobs;
            return true;
        }
        bool ok = false;
        options->jobs = jobs.trimmed().toInt(&ok);
        if (!ok || options->jobs < 1) {
            *problem = QStringLiteral("--jobs needs a number of 1 or more (or a job list file)");
            return false;
        }
        return true;
    }

    static bool jobListFits(const ConvertOptions& options, QString* problem)
    {
        // Only the first clash found is reported, in this order.
        const char* clash = nullptr;
        if (!options.inputs.isEmpty())
            clash = "give input files or a job list, not both";
        else if (options.merge)
            clash = "--merge joins the files given; a job list converts each job on its own";
        else if (!options.outputFile.isEmpty())
            clash = "-o/--output names one output; a job list names output folders (\"out\")";
        else if (options.recursive)
            clash = "--recursive looks through the folders given; a job list names files";
        if (clash)
            *problem = QString::fromUtf8(clash);
        return !clash;
    }

    // What one planned conversion came to. The job is created and released in convert; the other
    // fields are filled as it is started, ended or skipped.
    struct Outcome {
        JTCliConvertJob* job = nullptr;
        // On failure the reason. On success, the copy note and warning joined by "; ", or empty.
        QString failure;
        // The job's progress line, -1 until addJob gives one.
        int bar = -1;
        bool started = false;
        bool stopped = false;
        bool succeeded = false;
        double seconds = 0;
        // Left out by --skip-done.
        bool skipped = false;
        // For the result line: the input as given, or the merge's label.
        QString input;
    };

    // Creates every job up front, even those --skip-done leaves out, since reporting reads their
    // label and output path. Runs them with engine log streams silenced and signals caught, then
    // releases each job after the summary.
    static int convert(const ConvertOptions& options, const std::vector<Planned>& planned, JTCliProgress& progress)
    {
        std::vector<Outcome> outcomes;
        for (const Planned& plan : planned) {
            Outcome outcome;
            outcome.job = new JTCliConvertJob(plan.inputs, plan.label, plan.output, *plan.preset, plan.start, plan.end);
            outcome.job->setEdits(plan.edits);
            // Every job gets the same audio track choice.
            outcome.job->setAudioTrack(options.audioTrack);
            outcome.skipped = plan.done;
            // A merge's result line names its label, since it has several inputs.
            outcome.input = plan.inputs.size() == 1 ? plan.inputs.front() : plan.label;
            outcomes.push_back(outcome);
        }

        int exitStatus = 0;
        bool interrupted = false;
        {
            // stopRequested, abandonRequested and cause are all read before this scope ends.
            JTCliInterrupt interrupt;
            // The engine's lines would tear the bars; each failed job's
            // reason comes from its task, so they are shown only on request.
            const bool streams = ASLog::streamsEnabled();
            // The earlier setting is restored right after the jobs, before the summary is printed.
            ASLog::setStreamsEnabled(false);
            {
                // Engine lines reach the progress output only with --verbose, and blank ones are
                // dropped. The receiver lasts only as long as the jobs run.
                ASLogReceiverScope receiver([&progress, &options](const ASLogLine& line) {
                    if (!options.verbose)
                        return;
                    const QString text = QString::fromLocal8Bit(line.trimmed().c_str()).trimmed();
                    if (!text.isEmpty())
                        progress.message(text);
                });
                runJobs(options.jobs, &outcomes, &progress);
            }
            ASLog::setStreamsEnabled(streams);
            exitStatus = summarize(outcomes, &progress);
            interrupted = JTCliInterrupt::stopRequested();
            if (JTCliInterrupt::abandonRequested())
                progress.message(QStringLiteral("Interrupted twice by %1: the running conversions were given up and "
                                                "their files deleted.").arg(JTCliInterrupt::cause()));
            else if (interrupted)
                progress.message(QStringLiteral("Interrupted by %1: the running conversions were stopped.")
                                     .arg(JTCliInterrupt::cause()));
        }
        // Jobs are released only after summarize has read their labels, paths and results.
        for (Outcome& outcome : outcomes)
            outcome.job->release();
        // An interruption gives 130 even when every job finished.
        return interrupted ? 130 : exitStatus;
    }

    // A polling scheduler. Each pass acts once on a new stop or abandon request, starts jobs up to
    // limit, marks the rest as not started once stopping, collects finished jobs, and then waits
    // on the one shared event.
    static void runJobs(int limit, std::vector<Outcome>* outcomes, JTCliProgress* progress)
    {
        size_t next = 0;
        std::vector<Outcome*> running;
        bool stopping = false;
        bool abandoning = false;
        ASEvent jobEnded;
        // Every job sets the same event, so one wait covers all running jobs.
        for (Outcome& outcome : *outcomes)
            outcome.job->setDoneEvent(&jobEnded);
        // Ends only when every job has been started or reported and none is still running.
        while (next < outcomes->size() || !running.empty()) {
            // The flags make each request act once. A second signal still reaches abandon even
            // after stop was sent.
            if (JTCliInterrupt::stopRequested() && !stopping) {
                stopping = true;
                for (Outcome* outcome : running)
                    outcome->job->stop();
            }
            if (JTCliInterrupt::abandonRequested() && !abandoning) {
                abandoning = true;
                for (Outcome* outcome : running)
                    outcome->job->abandon();
            }
            // A skipped job takes no slot, so the same pass goes on to the next job.
            while (!stopping && next < outcomes->size() && static_cast<int>(running.size()) < limit) {
                Outcome& outcome = (*outcomes)[next++];
                if (outcome.skipped)
                    skipJob(outcome, progress);
                else if (startJob(&outcome, progress))
                    running.push_back(&outcome);
            }
            // Once stopping, every job not yet begun is reported at once, so next reaches the end
            // and the loop only waits for the running ones.
            if (stopping) {
                for (; next < outcomes->size(); ++next) {
                    Outcome& outcome = (*outcomes)[next];
                    if (outcome.skipped) {
                        skipJob(outcome, progress);
                        continue;
                    }
                    // Stopped without started is what summarize lists as "not started", and it
                    // counts as stopped.
                    outcome.stopped = true;
                    outcome.failure = QStringLiteral("not started");
                    reportUnstarted(outcome, progress);
                }
            }
            // erase returns the next iterator, so finished jobs are removed in one sweep.
            for (auto it = running.begin(); it != running.end();) {
                if (!(*it)->job->isDone()) {
                    ++it;
                    continue;
                }
                endJob(*it, progress);
                it = running.erase(it);
            }
            // Sleeps until a job ends; a Ctrl-C is noticed at the latest
            // after the time limit.
            if (!running.empty())
                jobEnded.waitEvent(kInterruptCheckMs);
        }
    }

    // A job that does not run still has its line, so that a script sees
    // a result for every job.
    static void reportUnstarted(Outcome& outcome, JTCliProgress* progress)
    {
        // The line is added and finished at once with the Skipped outcome; failure supplies the
        // reason shown.
        outcome.bar = progress->addJob(outcome.job->label(), QDir::toNativeSeparators(outcome.job->outputPath()));
        progress->setInput(outcome.bar, outcome.input);
        progress->finish(outcome.bar, JTCliProgress::Outcome::Skipped, outcome.failure);
    }

    static void skipJob(Outcome& outcome, JTCliProgress* progress)
    {
        // A skipped job's output path is the existing first name that nameOutput kept.
        outcome.failure = QStringLiteral("%1 exists already (--skip-done)")
                              .arg(QDir::toNativeSeparators(outcome.job->outputPath()));
        reportUnstarted(outcome, progress);
    }

    // The line is added before start, so a start failure can be finished on it. A job that fails
    // to start never enters the running list and counts as failed.
    static bool startJob(Outcome* outcome, JTCliProgress* progress)
    {
        JTCliConvertJob* job = outcome->job;
        outcome->bar = progress->addJob(job->label(), QDir::toNativeSeparators(job->outputPath()));
        progress->setInput(outcome->bar, outcome->input);
        job->setProgress(progress, outcome->bar);
        QString problem;
        outcome->started = job->start(&problem);
        if (outcome->started)
            return true;
        outcome->failure = problem;
        progress->finish(outcome->bar, false, outcome->failure);
        return false;
    }

    static void endJob(Outcome* outcome, JTCliProgress* progress)
    {
        JTCliConvertJob* job = outcome->job;
        // finish comes before the result and elapsed time are read.
        job->finish();
        outcome->seconds = job->elapsedSeconds();
        switch (job->result()) {
        // Success may still carry notes, kept in failure so the summary can show them.
        case ASTranscodingCompleteSuccess: {
            outcome->succeeded = true;
            QStringList notes;
            if (!job->copyNote().isEmpty())
                notes << job->copyNote();
            if (!job->warning().isEmpty())
                notes << QStringLiteral("warning: ") + job->warning();
            outcome->failure = notes.join(QStringLiteral("; "));
            break;
        }
        // Cancelling covers both stop and abandon; wasAbandoned tells which message fits.
        case ASTranscodingCompleteCanceled:
            outcome->stopped = true;
            outcome->failure = job->wasAbandoned()
                ? QStringLiteral("given up after a second %1; nothing was kept").arg(JTCliInterrupt::cause())
                : QStringLiteral("stopped by %1; the file is valid, only shorter").arg(JTCliInterrupt::cause());
            break;
        // Any other result is a failure; when the job gives no reason, a general one is used.
        default:
            outcome->failure = job->failure().isEmpty() ? QStringLiteral("the output could not be written completely")
                                                        : job->failure();
            break;
        }
        progress->finish(outcome->bar,
                         outcome->succeeded ? JTCliProgress::Outcome::Done
                                            : (outcome->stopped ? JTCliProgress::Outcome::Stopped
                                                                : JTCliProgress::Outcome::Failed),
                         outcome->failure);
    }

    // Each outcome counts in exactly one group, with skipped checked first. The status is 0 only
    // when every job either succeeded or was skipped by --skip-done, so a stopped or not-started
    // job gives 1. For example, 3 done and 1 skipped out of 4 gives 0.
    static int summarize(const std::vector<Outcome>& outcomes, JTCliProgress* progress)
    {
        int succeeded = 0;
        int stopped = 0;
        int failed = 0;
        int skipped = 0;
        for (const Outcome& outcome : outcomes) {
            if (outcome.skipped)
                ++skipped;
            else if (outcome.succeeded)
                ++succeeded;
            else if (outcome.stopped)
                ++stopped;
            else
                ++failed;
        }
        // For example "Summary: 3 converted, 1 failed, 0 stopped"; ", 2 skipped (done before)" is
        // added only when some were skipped.
        QString summary = QStringLiteral("Summary: %1 converted, %2 failed, %3 stopped").arg(succeeded).arg(failed).arg(stopped);
        if (skipped > 0)
            summary += QStringLiteral(", %1 skipped (done before)").arg(skipped);
        progress->message(summary);
        // The detail lines test the cases in the same order as the counts. A job stopped before it
        // started is shown as skipped.
        for (const Outcome& outcome : outcomes) {
            const QString output = QDir::toNativeSeparators(outcome.job->outputPath());
            if (outcome.skipped)
                progress->message(QStringLiteral("  skipped  %1: %2").arg(outcome.job->label(), outcome.failure));
            else if (outcome.succeeded && !outcome.failure.isEmpty())
                progress->message(QStringLiteral("  done     %1 -> %2 (%3); %4")
                                      .arg(outcome.job->label(), output, seconds(outcome.seconds), outcome.failure));
            else if (outcome.succeeded)
                progress->message(QStringLiteral("  done     %1 -> %2 (%3)").arg(outcome.job->label(), output, seconds(outcome.seconds)));
            else if (outcome.stopped && !outcome.started)
                progress->message(QStringLiteral("  skipped  %1: not started").arg(outcome.job->label()));
            else if (outcome.stopped)
                progress->message(QStringLiteral("  stopped  %1 -> %2: %3").arg(outcome.job->label(), output, outcome.failure));
            else
                progress->message(QStringLiteral("  failed   %1: %2").arg(outcome.job->label(), outcome.failure));
        }
        return succeeded + skipped == static_cast<int>(outcomes.size()) ? 0 : 1;
    }
};

} // namespace

// Adds one static instance of this command to the registry during static initialization.
JT_REGISTER_CLI_COMMAND(JTCliConvertCommand)
