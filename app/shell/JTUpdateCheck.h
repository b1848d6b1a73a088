#pragma once

#include <QObject>
#include <QString>

class QNetworkAccessManager;

// Asks the maker's update service for the latest version without blocking
// the window: the answer (or the failure, after a short time-out) arrives
// as finished(). GUI thread only.
class JTUpdateCheck : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 6000;
    explicit JTUpdateCheck(QObject* parent = nullptr);
    void start();

    // "2.10.0" vs "2.9.1": true when `latest` is newer than `current`.
    static bool isNewer(const QString& latest, const QString& current);

signals:
    // ok false: `message` says why the service could not be asked.
    void finished(bool ok, bool newer, const QString& latest, const QString& message);

private:
    QNetworkAccessManager* m_network;
};
