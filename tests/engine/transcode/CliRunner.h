#pragma once

// Runs the built quenra-cli as a user or a script does, for the tests of its
// commands and of what its conversions write.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace clitest {

const QString kCli = QStringLiteral(QUENRA_BINARY_DIR "/bin/quenra-cli");

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

inline CliRun cli(const QStringList& arguments)
{
    CliRun run;
    if (!QFileInfo::exists(kCli)) {
        ADD_FAILURE() << "build quenra-cli first: " << kCli.toStdString();
        return run;
    }
    QProcess process;
    process.start(kCli, arguments);
    if (!process.waitForFinished(180000)) {
        ADD_FAILURE() << "quenra-cli did not finish: " << arguments.join(' ').toStdString();
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Runs the ffmpeg command line; true when it succeeded.
inline bool ffmpeg(const QStringList& arguments)
{
    QProcess process;
    process.start("ffmpeg", QStringList{ "-v", "error", "-nostdin", "-y" } + arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg " << arguments.join(' ').toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

} // namespace clitest
