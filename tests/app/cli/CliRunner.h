#pragma once

// Runs the built quenra-cli as a user or a script does, for the tests of its
// commands and of what its conversions write.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "QuenraTestCli.h"

namespace clitest {

using CliRun = QuenraTestCli::Run;

inline CliRun cli(const QStringList& arguments)
{
    return QuenraTestCli::run(arguments, 180000);
}

// Runs the ffmpeg command line; true when it succeeded.
inline bool ffmpeg(const QStringList& arguments)
{
    const QuenraTestCli::Run run
        = QuenraTestCli::runProgram("ffmpeg", QStringList{ "-v", "error", "-nostdin", "-y" } + arguments, 120000);
    if (run.exitCode != 0) {
        ADD_FAILURE() << "ffmpeg " << arguments.join(' ').toStdString() << ": " << run.err.toStdString();
        return false;
    }
    return true;
}

} // namespace clitest
