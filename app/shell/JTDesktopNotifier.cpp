#include "JTDesktopNotifier.h"

#ifdef QUENRA_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>
#endif

namespace {
#ifdef QUENRA_HAVE_DBUS
const char* const kService = "org.freedesktop.Notifications";
const char* const kPath = "/org/freedesktop/Notifications";
#endif
} // namespace

bool JTDesktopNotifier::notify(const QString& summary, const QString& body)
{
#ifdef QUENRA_HAVE_DBUS
    // Sent without waiting for an answer: a notification service that is
    // slow or missing must never hold up the window.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                       QLatin1String(kService), QStringLiteral("Notify"));
    call << QStringLiteral("Quenra") << 0u << QStringLiteral("quenra") << summary << body << QStringList()
         << QVariantMap() << -1;
    return bus.send(call);
#else
    Q_UNUSED(summary);
    Q_UNUSED(body);
    return false;
#endif
}
