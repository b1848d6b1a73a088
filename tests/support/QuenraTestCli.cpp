#include "QuenraTestCli.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

QString QuenraTestCli::program() { return QStringLiteral(QUENRA_BINARY_DIR "/bin/quenra-cli"); }

QuenraTestCli::Run QuenraTestCli::run(const QStringList& arguments, int timeoutMs)
{
    Run result;
    const QString cli = program();
    if (!QFileInfo::exists(cli)) {
        ADD_FAILURE() << "build quenra-cli first: " << cli.toStdString();
        return result;
    }
    QProcess process;
    process.start(cli, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        ADD_FAILURE() << "quenra-cli did not finish: " << arguments.join(' ').toStdString();
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}
