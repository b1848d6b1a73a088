/*
 * Runs one external conversion in a QProcess owned by the object and turns its end into a single
 * completeSignal. Each convert call discards the earlier process and bumps m_run. A normal finish
 * reports through the finished handler. A failure to start reports through a queued call that
 * compares m_run, so a replaced run stays silent.
 */
#include "ASDownloadConverter.h"

#include "ASPlatform.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>

namespace {

QString resolvedProgram(const QString& program)
{
    // A path with either separator is used as given. A bare name such as "ffmpeg.exe" is looked up
    // as "ffmpeg", and where ASPlatform::findTool finds nothing, QProcess is left to search for
    // the name itself.
    if (program.contains(QLatin1Char('/')) || program.contains(QLatin1Char('\\')))
        return program;
    const QString found = ASPlatform::findTool(QFileInfo(program).completeBaseName());
    return found.isEmpty() ? program : found;
}

} // namespace

ASDownloadConverter::ASDownloadConverter(const QString& program, const QString& input, const QString& output,
                                         QObject* parent)
    : QObject(parent)
    , m_program(program)
    , m_input(input)
    , m_output(output)
{
}

ASDownloadConverter::~ASDownloadConverter()
{
    discardProcess();
}

void ASDownloadConverter::discardProcess()
{
    if (!m_process)
        return;
    // Its end belongs to a run nobody waits for any more.
    m_process->disconnect(this);
    // Killing and waiting before reset keeps the QProcess from being destroyed while its program
    // still runs. The wait blocks the caller.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished();
    }
    m_process.reset();
}

void ASDownloadConverter::convert()
{
    discardProcess();
    // The new count makes any queued notice of the discarded run compare unequal, so that notice
    // is dropped.
    ++m_run;
    m_exitCode = -1;
    m_errorString.clear();
    m_process = std::make_unique<QProcess>();
    QProcess* process = m_process.get();
    connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus status) {
        // A crash gives -1 and QProcess's own message. A nonzero exit code gives a message naming
        // that code.
        m_exitCode = status == QProcess::NormalExit ? code : -1;
        if (m_exitCode != 0)
            m_errorString = status == QProcess::NormalExit ? QStringLiteral("The converter ended with code %1.").arg(code)
                                                           : process->errorString();
        // The finished signal arrives through the event loop, so this emit always comes after
        // convert has returned.
        emit completeSignal();
    }, Qt::DirectConnection);
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // Other errors, such as a crash, are followed by finished, which reports them.
        if (error != QProcess::FailedToStart)
            return;
        m_errorString = process->errorString();
        // Never started, so no finish will come; report after convert returns,
        // unless a newer run has replaced this one by then.
        const quint64 run = m_run;
        QMetaObject::invokeMethod(this, [this, run] {
            if (run == m_run)
                emit completeSignal();
        }, Qt::QueuedConnection);
    }, Qt::DirectConnection);
    process->start(resolvedProgram(m_program), {QStringLiteral("-i"), m_input, m_output}, QIODevice::ReadWrite);
}
