#include "QuenraTestCli.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

QString QuenraTestCli::program() { return QStringLiteral(QUENRA_BINARY_DIR "/bin/quenra-cli"); }

QuenraTestCli::Run QuenraTestCli::run(const QStringList& arguments, int timeoutMs, const QString& folder)
{
    const QString cli = program();
    if (!QFileInfo::exists(cli)) {
        ADD_FAILURE() << "build quenra-cli first: " << cli.toStdString();
        return Run();
    }
    return runProgram(cli, arguments, timeoutMs, folder);
}

QuenraTestCli::Run QuenraTestCli::runProgram(const QString& program, const QStringList& arguments, int timeoutMs,
                                             const QString& folder)
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    return finish(&process, timeoutMs);
}

QuenraTestCli::Run QuenraTestCli::finish(QProcess* process, int timeoutMs)
{
    Run result;
    if (!process->waitForFinished(timeoutMs)) {
        ADD_FAILURE() << process->program().toStdString() << " did not finish: "
                      << process->arguments().join(' ').toStdString();
        process->kill();
        process->waitForFinished();
        return result;
    }
    result.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    result.outBytes = process->readAllStandardOutput();
    result.out = QString::fromUtf8(result.outBytes);
    result.err = QString::fromUtf8(process->readAllStandardError());
    return result;
}
