#include "QuenraTestPageServer.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {
QString python()
{
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}
} // namespace

QuenraTestPageServer::QuenraTestPageServer(const QString& folder, int startWaitMs,
                                           const QProcessEnvironment& environment)
{
    const QString program = python();
    if (program.isEmpty())
        return;
    m_process.setProcessEnvironment(environment);
    // The server logs each request on its error output; nobody reads it, and
    // a full pipe would stall the server while a test blocks in a wait.
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start(program, {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                              QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                              QStringLiteral("--directory"), folder});
    // Once listening it says "Serving HTTP on 127.0.0.1 port N (...)".
    static const QRegularExpression announce(QStringLiteral("port (\\d+)"));
    const QDeadlineTimer deadline(startWaitMs);
    QByteArray said;
    while (!deadline.hasExpired() && m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
        said += m_process.readAllStandardOutput();
        const QRegularExpressionMatch match = announce.match(QString::fromUtf8(said));
        if (match.hasMatch()) {
            m_port = match.captured(1).toInt();
            return;
        }
    }
}

QuenraTestPageServer::~QuenraTestPageServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished();
}

bool QuenraTestPageServer::isAvailable()
{
    return !python().isEmpty();
}

QString QuenraTestPageServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path);
}
