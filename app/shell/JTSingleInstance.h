#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

// One window per user: a second start of the program hands its files to the
// window already open (which raises itself) and ends, instead of opening a
// second window on top of the first. Through a local socket named after the
// user (a named pipe on Windows). GUI thread.
class JTSingleInstance : public QObject {
    Q_OBJECT
public:
    // `name` is the socket's name; empty gives the program's own.
    explicit JTSingleInstance(const QString& name = QString(), QObject* parent = nullptr);
    ~JTSingleInstance() override;

    // Hands `paths` (made absolute) to a running instance. True when one took
    // them: this start should end then.
    bool handOver(const QStringList& paths) const;
    // Starts answering later starts. False when the socket cannot be made.
    bool listen();

    static QString defaultName();

signals:
    // A later start handed these paths over; the window should add them and
    // come to the front.
    void pathsReceived(const QStringList& paths);

private:
    void receive();

    QString m_name;
    QLocalServer* m_server = nullptr;
};
