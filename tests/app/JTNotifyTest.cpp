// When a list is done, the desktop is told through its notification
// service. CTest runs this program on a private session bus
// (dbus-run-session), where the test itself is the notification service.
#include <QApplication>
#include <QDBusConnection>
#include <QTest>
#include <QVariantMap>

#include <memory>

#include "JTConvertWidget.h"
#include "JTTestSupport.h"
#include "MainWindow.h"

// What a desktop's notification service offers, recording each call.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Each Notify call appends its summary and body here, in call order, for the test to compare.
    QStringList summaries;
    QStringList bodies;

public slots:
    // Its signature follows the freedesktop notification specification so that D-Bus calls reach
    // it. It returns the call count as the notification id, which starts at 1.
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        Q_UNUSED(app);
        Q_UNUSED(replaces);
        Q_UNUSED(icon);
        Q_UNUSED(actions);
        Q_UNUSED(hints);
        Q_UNUSED(timeout);
        summaries << summary;
        bodies << body;
        return uint(summaries.size());
    }
};

class JTNotifyTest : public QObject {
    Q_OBJECT
private slots:
    void aFinishedListIsAnnounced();
};

void JTNotifyTest::aFinishedListIsAnnounced()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus there is nowhere to register the service, so the test is skipped.
    if (!bus.isConnected())
        QSKIP("no session bus (run through dbus-run-session)");
    FakeNotificationService service;
    // Exporting all slots makes Notify callable at the standard path. Claiming the service name
    // fails if another owner already holds it.
    QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                               QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));

    MainWindow window;
    window.show();
    const QString clip = JTTestSupport::media(QStringLiteral("notify.mp4"), 1, QStringLiteral("blue"));
    // The same clip is added twice, and a single notification must cover the whole list, counting
    // both files.
    window.addVideoSlot({clip, clip});
    QVERIFY(JTTestSupport::waitUntil([&] { return !window.converterPage()->isLoading(); }));
    window.converterPage()->startConvert();
    // Waits up to two minutes for the first notification; the comparisons then demand exactly one.
    QVERIFY(JTTestSupport::waitUntil([&] { return !service.summaries.isEmpty(); }, 120000));
    QCOMPARE(service.summaries, QStringList{QStringLiteral("Conversions finished")});
    QCOMPARE(service.bodies, QStringList{QStringLiteral("2 files converted.")});
}

int main(int argc, char** argv)
{
    JTTestSupport::prepare("notify");
    QApplication app(argc, argv);
    JTNotifyTest test;
    return JTTestSupport::exec(&test, argc, argv);
}

#include "JTNotifyTest.moc"
