/*
 * Keeps the commands that JT_REGISTER_CLI_COMMAND adds and finds one by its exact name.
 */
#include "JTCliCommand.h"

std::vector<JTCliCommand*>& JTCliCommand::registry()
{
    static std::vector<JTCliCommand*> commands;
    return commands;
}

JTCliCommand* JTCliCommand::find(const QString& name)
{
    for (JTCliCommand* command : registry())
        if (command->name() == name)
            return command;
    return nullptr;
}
