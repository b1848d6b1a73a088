#pragma once

#include <QString>

// A desktop notification ("Conversions finished") through the desktop's
// notification service (org.freedesktop.Notifications on the session bus).
// Where there is no such service, or no session bus, nothing is shown and
// nothing fails. GUI thread.
class JTDesktopNotifier {
public:
    // Sends the notification and returns at once; true when it was sent.
    static bool notify(const QString& summary, const QString& body);
};
