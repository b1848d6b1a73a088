#include "JTCliCommand.h"
#include "JTCliEditOptions.h"

#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>
#include <memory>

namespace {

void printHelp(QTextStream& out)
{
    out << "Usage: quenra-cli <command> [options]\n\nCommands:\n";
    auto commands = JTCliCommand::registry();
    std::sort(commands.begin(), commands.end(),
              [](const JTCliCommand* a, const JTCliCommand* b) { return a->name() < b->name(); });
    for (const JTCliCommand* command : commands)
        out << "  " << command->name().leftJustified(12) << command->summary() << "\n";
    out << "\nRun \"quenra-cli help <command>\" for the options of one command.\n";
}

} // namespace

int main(int argc, char* argv[])
{
    std::unique_ptr<QCoreApplication> app(JTCliEditOptions::createApplication(argc, argv));
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Quenra"));

    QStringList args = app->arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.isEmpty() || args.first() == "--help" || args.first() == "-h") {
        printHelp(out);
        return args.isEmpty() ? 2 : 0;
    }
    const QString word = args.takeFirst();
    if (word == "help") {
        JTCliCommand* command = args.isEmpty() ? nullptr : JTCliCommand::find(args.first());
        if (!command) {
            printHelp(out);
            return args.isEmpty() ? 0 : 2;
        }
        out << command->usage();
        return 0;
    }
    JTCliCommand* command = JTCliCommand::find(word);
    if (!command) {
        err << "quenra-cli: unknown command \"" << word << "\"\n";
        err.flush();
        printHelp(out);
        return 2;
    }
    if (args.contains("--help") || args.contains("-h")) {
        out << command->usage();
        return 0;
    }
    return command->run(args);
}
