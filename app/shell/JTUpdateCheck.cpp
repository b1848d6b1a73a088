/*
 * Fetches a JSON document from the update service with a transfer time-out and reports once
 * through finished(). A network error, or a reply with no "version" string, gives ok false with a
 * message. Otherwise ok is true, and newer compares that version with the product's own.
 */
#include "JTUpdateCheck.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QVersionNumber>

#include "JTLinks.h"
#include "JTUtility.h"

JTUpdateCheck::JTUpdateCheck(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
}

bool JTUpdateCheck::isNewer(const QString& latest, const QString& current)
{
    // QVersionNumber compares segment by segment as numbers, so "2.10.0" beats "2.9.1" where a
    // plain string comparison would not.
    return QVersionNumber::fromString(latest) > QVersionNumber::fromString(current);
}

void JTUpdateCheck::start()
{
    QNetworkRequest request{QUrl(JTLinks::kUpdateService)};
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply* reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply]() {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            emit finished(false, false, QString(),
                          tr("Could not reach the update service: %1").arg(reply->errorString()));
            return;
        }
        const QString latest
            = QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("version")).toString();
        if (latest.isEmpty()) {
            emit finished(false, false, QString(), tr("The update service gave no version."));
            return;
        }
        emit finished(true, isNewer(latest, QLatin1String(JTUtility::kProductVersion)), latest, QString());
    });
}
