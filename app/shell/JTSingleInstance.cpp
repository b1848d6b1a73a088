#include "JTSingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

namespace {

// How long a later start waits for the running one to take its files. A
// running window answers at once; a frozen or dead one is not waited for.
constexpr int kHandOverMs = 1500;

QByteArray encode(const QStringList& paths)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << paths;
    return data;
}

} // namespace

JTSingleInstance::JTSingleInstance(const QString& name, QObject* parent)
    : QObject(parent), m_name(name.isEmpty() ? defaultName() : name)
{
}

JTSingleInstance::~JTSingleInstance() = default;

QString JTSingleInstance::defaultName()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    return QStringLiteral("quenra-%1").arg(user.isEmpty() ? QStringLiteral("user") : user);
}

bool JTSingleInstance::handOver(const QStringList& paths) const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kHandOverMs))
        return false;
    QStringList absolute;
    for (const QString& path : paths)
        absolute << QFileInfo(path).absoluteFilePath();
    const QByteArray data = encode(absolute);
    QDataStream out(&socket);
    out << quint32(data.size());
    socket.write(data);
    if (!socket.waitForBytesWritten(kHandOverMs))
        return false;
    // The running window answers once it has the paths.
    return socket.waitForReadyRead(kHandOverMs) && socket.read(1) == "1";
}

bool JTSingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // A socket left behind by a program that crashed: nobody answered
        // handOver(), so it is stale.
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &JTSingleInstance::receive);
    return true;
}

void JTSingleInstance::receive()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The message arrives in pieces, on the event loop: a length, then
        // the list.
        auto read = [this, socket]() {
            if (socket->bytesAvailable() < qint64(sizeof(quint32)))
                return;
            quint32 size = 0;
            {
                QDataStream peek(socket->peek(sizeof(quint32)));
                peek >> size;
            }
            if (socket->bytesAvailable() < qint64(sizeof(quint32) + size))
                return;
            socket->read(sizeof(quint32));
            QStringList paths;
            QDataStream in(socket->read(size));
            in >> paths;
            socket->write("1");
            socket->flush();
            emit pathsReceived(paths);
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        read();
    }
}
