/*
 * Entry point of the command-line tool. It builds the application object, installs settings, then
 * dispatches on the first argument: the help and version flags, the word "help", or a registered
 * command name whose run() result becomes the exit status. Wrong usage exits with 2, and help or
 * version output exits with 0.
 */
#include "JTCliCommand.h"
#include "JTCliEditOptions.h"
#include "JTUtility.h"

#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>
#include <memory>

extern "C" {
#include <libavutil/avutil.h>
}

namespace {

void printHelp(QTextStream& out)
{
    out << "Usage: quenra-cli <command> [options]\n\nCommands:\n";
    auto commands = JTCliCommand::registry();
    // The registry is copied and sorted by name, so the listing is alphabetical whatever the
    // registry order.
    std::sort(commands.begin(), commands.end(),
              [](const JTCliCommand* a, const JTCliCommand* b) { return a->name() < b->name(); });
    for (const JTCliCommand* command : commands)
        out << "  " << command->name().leftJustified(12) << command->summary() << "\n";
    out << "\nRun \"quenra-cli help <command>\" for the options of one command.\n"
           "--json writes one JSON object per line for scripts (probe, presets, and the\n"
           "progress of convert, download and dvd convert); --quiet writes nothing but\n"
           "errors. \"quenra-cli --version\" shows the version.\n"
           "\nExit status: 0 when everything asked for was done, 1 when a job failed or was\n"
           "stopped, 2 on wrong usage (unknown command or option, missing value), 130 when\n"
           "interrupted by Ctrl-C.\n";
}

void printVersion(QTextStream& out)
{
    out << "quenra-cli " << QUENRA_VERSION << " (Qt " << qVersion() << ", FFmpeg " << av_version_info() << ")\n";
}

} // namespace

int main(int argc, char* argv[])
{
    std::unique_ptr<QCoreApplication> app(JTCliEditOptions::createApplication(argc, argv));
    JTUtility::installSettings();

    // mid(1) drops the program name.
    QStringList args = app->arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.isEmpty() || args.first() == "--help" || args.first() == "-h") {
        printHelp(out);
        // A bare invocation is a usage error (2), while an explicit --help succeeds.
        return args.isEmpty() ? 2 : 0;
    }
    // The version flags are recognized only as the first argument.
    if (args.first() == "--version" || args.first() == "-V") {
        printVersion(out);
        return 0;
    }
    // The command word is removed so the command sees only its own options.
    const QString word = args.takeFirst();
    if (word == "help") {
        if (args.isEmpty()) {
            printHelp(out);
            return 0;
        }
        JTCliCommand* command = JTCliCommand::find(args.first());
        if (!command) {
            // stderr is flushed before the help goes to stdout, so on a shared terminal the error
            // shows first.
            err << "quenra-cli: unknown command \"" << args.first() << "\"; the commands are listed below\n";
            err.flush();
            printHelp(out);
            return 2;
        }
        out << command->usage();
        return 0;
    }
    JTCliCommand* command = JTCliCommand::find(word);
    if (!command) {
        err << "quenra-cli: unknown command \"" << word << "\"; the commands are listed below\n";
        err.flush();
        printHelp(out);
        return 2;
    }
    // --help or -h anywhere among the command's arguments shows usage instead of running.
    if (args.contains("--help") || args.contains("-h")) {
        out << command->usage();
        return 0;
    }
    return command->run(args);
}
