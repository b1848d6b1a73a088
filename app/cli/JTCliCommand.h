#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// One subcommand of quenra-cli. Each command lives in a source file of its own
// and registers a single static instance with JT_REGISTER_CLI_COMMAND.
class JTCliCommand {
public:
    virtual ~JTCliCommand() = default;
    // The word after "quenra-cli", e.g. "convert".
    virtual QString name() const = 0;
    // One line for the command list of --help.
    virtual QString summary() const = 0;
    // Full usage text for "quenra-cli help <name>" and "<name> --help".
    virtual QString usage() const = 0;
    // args: what follows the command word. Returns the process exit status.
    virtual int run(const QStringList& args) = 0;

    // Every registered command, in registration order (not owned by the caller).
    static std::vector<JTCliCommand*>& registry();
    static JTCliCommand* find(const QString& name);
};

template <typename Command>
struct JTCliCommandRegistration {
    JTCliCommandRegistration()
    {
        static Command command;
        JTCliCommand::registry().push_back(&command);
    }
};

#define JT_REGISTER_CLI_COMMAND(Command) \
    static const JTCliCommandRegistration<Command> g_register##Command;
