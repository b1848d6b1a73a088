// quenra-cli download: the download workspace from a terminal. Each URL gets
// a Lintrow object; its information pass lists the formats, its download
// pass saves the chosen one with a progress bar.

#include "JTCliCommand.h"
#include "JTCliOutputOptions.h"
#include "JTCliProgress.h"
#include "JTUtility.h"

#include "ASLog.h"
#include "ASMediaFileCheck.h"
#include "ASSaveFolder.h"
#include "ASVideoFormat.h"
#include "Lintrow.h"

#include <QDir>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTextStream>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <vector>

namespace {

// Written by the signal handler and read by the 100 ms poll in runUntilDone and by run(); it is
// atomic because the write can land in the middle of any other code.
std::atomic<bool> g_interrupted{false};

// The handler does nothing but set the flag, because a signal can arrive while any Qt or library
// code is running. The event loop notices the flag on its next poll.
extern "C" void onDownloadInterrupt(int)
{
    g_interrupted = true;
}

// Ctrl-C, SIGTERM and SIGHUP stop the tool and remove its partial files
// instead of leaving yt-dlp running behind us.
class InterruptGuard {
public:
    // Clears the flag first, so an interrupt left over from an earlier guard does not stop this
    // run before it starts.
    InterruptGuard()
    {
        g_interrupted = false;
        for (int signal : handledSignals())
            std::signal(signal, onDownloadInterrupt);
    }
    // Puts back the default disposition, not whatever handler was installed before, so a later
    // signal ends the process normally.
    ~InterruptGuard()
    {
        for (int signal : handledSignals())
            std::signal(signal, SIG_DFL);
    }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    // A function-local static, so the constructor and the destructor walk the same list. SIGHUP is
    // added only where the platform defines it.
    static const std::vector<int>& handledSignals()
    {
#ifdef SIGHUP
        static const std::vector<int> handled{SIGINT, SIGTERM, SIGHUP};
#else
        static const std::vector<int> handled{SIGINT, SIGTERM};
#endif
        return handled;
    }
};

// Runs `loop` until it quits, asking `downloader` to stop once an interrupt
// has come.
void runUntilDone(QEventLoop& loop, Lintrow& downloader)
{
    // A signal handler cannot call into the downloader, so this timer polls the flag inside the
    // running loop. Once an interrupt has come, terminateDownload is called on every 100 ms tick
    // until the loop quits.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&downloader] {
        if (g_interrupted)
            downloader.terminateDownload();
    });
    watch.start(100);
    loop.exec();
    // The loop can quit on the completion signal while the tool is still winding down, so this
    // waits for it before the caller reads results or removes the object.
    downloader.wait();
}

// The library's fixed words for a tool that never ran, in a user's terms.
QString plainReason(const QString& error)
{
    // The comparison is exact, so only that one message is reworded. Every other error string
    // passes through unchanged.
    if (error == QLatin1String("start process failed!"))
        return QStringLiteral("yt-dlp could not be started (install it, or put it beside quenra-cli or on PATH)");
    return error;
}

// Filled by parse(). The format is an index into an item's tidy format list. The folder stays
// empty until parse() fills in the default, and only a real download gets one. The timeout is in
// milliseconds, 120 s by default.
struct DownloadOptions {
    QStringList urls;
    bool listOnly = false;
    int format = 0;
    QString folder;
    quint32 timeoutMs = 120000;
    JTCliOutputOptions print;
};

QString stateReason(const Lintrow& downloader, ASDownloaderState state)
{
    const QString detail = downloader.errorString();
    switch (state) {
    case ASDownloaderStateLoginRequired:
        // The library's detail is appended in parentheses only when it has one, for example "the
        // page needs an account (detail)".
        return QStringLiteral("the page needs an account") + (detail.isEmpty() ? QString() : QLatin1String(" (") + detail + QLatin1Char(')'));
    case ASDownloaderStateTerminated:
        return QStringLiteral("the download was stopped");
    default:
        // For any other state, an empty error string gives a generic text, and a non-empty one
        // goes through plainReason.
        return detail.isEmpty() ? QStringLiteral("the download failed") : plainReason(detail);
    }
}

class JTCliDownloadCommand : public JTCliCommand {
public:
    QString name() const override { return QStringLiteral("download"); }
    QString summary() const override { return QStringLiteral("Download the video of web pages with yt-dlp"); }
    QString usage() const override
    {
        return QStringLiteral(
            "Usage: quenra-cli download [options] URL...\n"
            "\n"
            "Downloads the video of each web page with yt-dlp (found beside quenra-cli or on PATH).\n"
            "\n"
            "Options:\n"
            "  --formats          list the formats of each video and download nothing\n"
            "  --format N         download format N of that list (default 0, the best)\n"
            "  --out DIR          save into DIR (default: the download folder,\n"
            "                     settings key \"videodownload-savepath\")\n"
            "  --timeout SECONDS  give up on reading a page after SECONDS, and on a download\n"
            "                     that makes no progress for SECONDS (default 120, 0 waits forever)\n")
            + JTCliOutputOptions::usageLines()
            + QStringLiteral("                      (--json: the download's progress as in \"quenra-cli help convert\")\n"
                             "\n"
                             "Ctrl-C stops yt-dlp and removes its partial files; when quenra-cli is killed,\n"
                             "yt-dlp ends with it and the next download removes what it left.\n"
                             "Exit status: 0 when every URL succeeded, 1 when one failed, 2 on wrong usage\n"
                             "or a folder that cannot be saved into, 130 when interrupted.\n");
    }

    // Output options are taken out first, so parse() sees only this command's own options. Exit
    // codes: 2 for usage or folder problems, 130 for an interrupt (which wins over failures), 1
    // when any URL failed, 0 otherwise.
    int run(const QStringList& args) override
    {
        QTextStream err(stderr);
        DownloadOptions options;
        QString problem;
        QStringList rest = args;
        options.print = JTCliOutputOptions::take(&rest);
        if (!parse(rest, options, problem)) {
            err << "quenra-cli download: " << problem << "\n" << usage();
            return 2;
        }
        // Before the pages are read, not after the videos are downloaded.
        const QString folderProblem = options.listOnly ? QString() : ASSaveFolder::problem(options.folder);
        // With --formats nothing is saved, so the folder is not checked then.
        if (!folderProblem.isEmpty()) {
            err << "quenra-cli download: " << folderProblem << "\n";
            return 2;
        }
        // Failures are reported below with their reason; the library's own
        // warning lines, and FFmpeg's while a download is checked, would only
        // repeat them.
        QLoggingCategory::setFilterRules(QStringLiteral("quenra.downloader.warning=false"));
        // Saved so that the engine's own setting can be put back after the URL loop.
        const bool engineLines = ASLog::streamsEnabled();
        ASLog::setStreamsEnabled(false);

        // Installed just before the first URL and kept until run() returns, so every download's
        // event loop can be interrupted.
        InterruptGuard guard;
        int failures = 0;
        for (const QString& url : std::as_const(options.urls)) {
            QString reason;
            if (!handleUrl(url, options, reason)) {
                // An interrupted URL is neither reported nor counted as a failure; the loop stops
                // and the interrupt message below covers it.
                if (g_interrupted)
                    break;
                err << "quenra-cli download: " << url << ": " << reason << "\n";
                err.flush();
                ++failures;
            }
        }
        // Restored before any early return can happen.
        ASLog::setStreamsEnabled(engineLines);
        if (g_interrupted) {
            err << "quenra-cli download: interrupted; yt-dlp was stopped and its partial files removed\n";
            return 130;
        }
        return failures == 0 ? 0 : 1;
    }

private:
    // Options are matched exactly; anything else starting with "--" is rejected, and every other
    // word is taken as a URL. Options that need a value consume the next argument; if none is
    // left, that is an error.
    static bool parse(const QStringList& args, DownloadOptions& options, QString& problem)
    {
        for (int i = 0; i < args.size(); ++i) {
            const QString& arg = args.at(i);
            const bool hasValue = i + 1 < args.size();
            if (arg == QLatin1String("--formats")) {
                options.listOnly = true;
            } else if (arg == QLatin1String("--format") || arg == QLatin1String("--out") || arg == QLatin1String("--timeout")) {
                if (!hasValue) {
                    problem = arg + QStringLiteral(" needs a value");
                    return false;
                }
                const QString value = args.at(++i);
                bool ok = true;
                if (arg == QLatin1String("--format")) {
                    options.format = value.toInt(&ok);
                    // Negative numbers are rejected here. An index past the end of the list is
                    // caught later in handleUrl, once the list is known.
                    ok = ok && options.format >= 0;
                } else if (arg == QLatin1String("--out")) {
                    options.folder = value;
                } else {
                    const uint seconds = value.toUInt(&ok);
                    // The limit keeps seconds * 1000 inside 32 bits: 4294967 * 1000 = 4294967000,
                    // which is below 4294967295. A value of 0 selects the library's infinite
                    // timeout instead.
                    ok = ok && seconds <= 4294967u;
                    options.timeoutMs = seconds == 0 ? ASINFINITETIMEOUT : seconds * 1000u;
                }
                if (!ok) {
                    problem = QStringLiteral("bad value \"%1\" for %2").arg(value, arg);
                    return false;
                }
            } else if (arg.startsWith(QLatin1String("--"))) {
                problem = QStringLiteral("unknown option ") + arg;
                return false;
            } else {
                options.urls << arg;
            }
        }
        if (options.urls.isEmpty()) {
            problem = QStringLiteral("no URL given");
            return false;
        }
        // Only a real download needs a folder; listing formats saves nothing.
        if (options.folder.isEmpty() && !options.listOnly)
            options.folder = JTUtility::downloadPath();
        return true;
    }

    static bool loadInformation(Lintrow& downloader, QString& reason)
    {
        QEventLoop loop;
        // The connection is made before loadInfo() so that the completion cannot be emitted before
        // anyone listens.
        QObject::connect(&downloader, &Lintrow::loadInfoCompleteSignal, &loop, &QEventLoop::quit);
        downloader.loadInfo();
        runUntilDone(loop, downloader);
        // Success is judged by whether a video was found, not by the error string. Any error text
        // is used only to explain the failure.
        if (downloader.hasVideo())
            return true;
        // The tool's own failure says more than the empty list it causes.
        const QString error = downloader.errorString();
        reason = error.isEmpty() ? QStringLiteral("no downloadable video found") : plainReason(error);
        return false;
    }

    // One row per format: N (what --format takes) and what the format is.
    static QStringList formatRow(int number, const ASVideoFormat* format)
    {
        // A blank or whitespace-only field prints as "-", so that every column keeps a value.
        auto orDash = [](const QString& text) { return text.trimmed().isEmpty() ? QStringLiteral("-") : text.trimmed(); };
        const bool audioOnly = format->audioOnly();
        const bool videoOnly = format->videoOnly();
        // An audio-only format shows "audio only" and no video codec, and a video-only format
        // shows no audio codec. The size is shown only when a byte count could be derived from it.
        return {QString::number(number),
                orDash(format->extension()),
                audioOnly ? QStringLiteral("audio only") : orDash(format->resolution()),
                audioOnly ? QStringLiteral("-") : orDash(format->vcodec_short()),
                videoOnly ? QStringLiteral("-") : orDash(format->acodec_short()),
                orDash(format->tbr()),
                format->bytesFromFormatSize() > 0 ? format->formatSize() : QStringLiteral("-")};
    }

    static void listFormats(const Lintrow& downloader)
    {
        QTextStream out(stdout);
        out << downloader.url() << "\n";
        const QList<ASPlayListItem*> items = downloader.playlistItems();
        // Every playlist item gets its own name line and its own table, with N counted from 0
        // within that item.
        for (const ASPlayListItem* item : items) {
            out << (item->filename().isEmpty() ? QStringLiteral("(no name)") : item->filename()) << "\n";
            // One number per row: the N that --format takes.
            QList<QStringList> rows{{"N", "EXT", "RESOLUTION", "VIDEO", "AUDIO", "BITRATE", "SIZE"}};
            const QList<ASVideoFormat*>& formats = item->tidyFormatList();
            for (int f = 0; f < formats.size(); ++f)
                rows << formatRow(f, formats.at(f));
            // There is one width per header column, each the widest cell in that column, header
            // included. Every row from formatRow has the same seven cells.
            QList<int> widths(rows.first().size(), 0);
            for (const QStringList& row : std::as_const(rows)) {
                for (int c = 0; c < row.size(); ++c)
                    widths[c] = qMax(widths[c], int(row.at(c).size()));
            }
            // Numbers line up on the right, words on the left.
            const QList<bool> right{true, false, false, false, false, true, true};
            for (const QStringList& row : std::as_const(rows)) {
                QString line;
                for (int c = 0; c < row.size(); ++c) {
                    line += QStringLiteral("  ")
                        + (right.at(c) ? row.at(c).rightJustified(widths[c]) : row.at(c).leftJustified(widths[c]));
                }
                // Trimming drops the padding left after the last column, and the two-space indent
                // is then put back at the front.
                out << line.trimmed().prepend(QStringLiteral("  ")) << "\n";
            }
        }
    }

    static bool handleUrl(const QString& url, const DownloadOptions& options, QString& reason)
    {
        // The timeout applies to the information pass. setStallTimeout below applies the same
        // limit to a download that stops making progress.
        Lintrow downloader(url, options.timeoutMs, false);
        // A terminal shows no thumbnail, and the duration only matters to
        // progress lines of ffmpeg, which yt-dlp rarely lets download: the
        // format table and the file name are all we wait for, and one run of
        // the tool tells both.
        // A download then hands the tool what that run learnt, instead of
        // having it read the page again.
        downloader.setInfoQueries(Lintrow::FileNameQuery | Lintrow::NamesFromFormatQuery
                                  | (options.listOnly ? 0 : Lintrow::InfoForDownload));
        // The usage text promises that the timeout also applies to a download that makes no
        // progress.
        downloader.setStallTimeout(options.timeoutMs);
        downloader.setFileCheck(&ASMediaFileCheck::problem);
        if (!loadInformation(downloader, reason))
            return false;
        if (options.listOnly) {
            listFormats(downloader);
            return true;
        }
        // Only the first playlist item is downloaded. --format counts in its tidy list, the same
        // numbering --formats prints.
        ASPlayListItem* item = downloader.playlistItems().first();
        // For example, with 5 formats, --format 5 fails here with "the video offers 5".
        if (options.format >= item->numberOfTidyFormats()) {
            reason = QStringLiteral("there is no format %1 (the video offers %2; see --formats)")
                         .arg(options.format)
                         .arg(item->numberOfTidyFormats());
            return false;
        }
        item->setIndexOfFormatSelected(options.format);
        return download(downloader, item, options, reason);
    }

    static bool download(Lintrow& downloader, ASPlayListItem* item, const DownloadOptions& options, QString& reason)
    {
        const QString& folder = options.folder;
        JTCliProgress progress(stdout, options.print.progressMode());
        const ASVideoFormat* format = item->videoFormatSelected();
        // The bar is labelled with the item's name, or "video" when it has none, plus the chosen
        // format's extension.
        const QString label = (item->filename().isEmpty() ? QStringLiteral("video") : item->filename())
            + QLatin1Char('.') + format->extension();
        const int job = progress.addJob(label);

        QEventLoop loop;
        // Stays "failed" unless the completion signal reports something else.
        ASDownloaderState result = ASDownloaderStateFailed;
        QObject::connect(&downloader, &Lintrow::downloaderProgress, &loop,
                         [&](Lintrow*, double percent, int, const QString& speed) {
                             // Before it knows, the tool reports "Unknown B/s"; that shows as no rate.
                             const bool known = !speed.isEmpty() && speed.at(0).isDigit();
                             progress.update(job, percent, known ? speed : QString());
                         });
        QObject::connect(&downloader, &Lintrow::downloaderCompleteSignal, &loop, [&](Lintrow*, ASDownloaderState code) {
            result = code;
            loop.quit();
        });
        // If the download cannot start, no completion signal will come, so the bar is finished
        // here rather than waiting in the loop.
        if (!downloader.downloadToFolder(folder)) {
            reason = QStringLiteral("the download could not be started");
            progress.finish(job, false, reason);
            return false;
        }
        runUntilDone(loop, downloader);

        if (result != ASDownloaderStateCompleted) {
            reason = stateReason(downloader, result);
            // Text output repeats the reason on the error stream; JSON carries it here.
            progress.finish(job,
                            result == ASDownloaderStateTerminated ? JTCliProgress::Outcome::Stopped
                                                                  : JTCliProgress::Outcome::Failed,
                            options.print.json ? reason : QString());
            return false;
        }
        // The path is set on the job before it is finished, so the final line and the JSON record
        // can carry it.
        progress.setOutput(job, QDir::toNativeSeparators(item->GetDownloadPathFile()));
        progress.finish(job, true);
        progress.message(QStringLiteral("Saved: ") + QDir::toNativeSeparators(item->GetDownloadPathFile()));
        return true;
    }
};

} // namespace

JT_REGISTER_CLI_COMMAND(JTCliDownloadCommand)
