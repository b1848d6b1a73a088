// Quenra, the desktop converter: installs the log, opens the main window
// and adds the files named on the command line.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QScreen>
#include <QSysInfo>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ASDisposer.h"
#include "ASLogConfig.h"
#include "ASPlatform.h"
#include "JTConversionJob.h"
#include "JTConvertWidget.h"
#include "JTIconMgr.h"
#include "JTSingleInstance.h"
#include "JTUtility.h"
#include "MainWindow.h"

namespace {
// Freeing an encoder that was given up waits for the pictures its threads
// hold; at exit that is awaited, within reason.
constexpr long kExitDrainMs = 5000;

void messageHandler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    const QString line
        = QStringLiteral("%1 %2")
              .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), message)
              .trimmed();
    if (line.isEmpty())
        return;
    ASPlatform::debuggerOutput(line + QStringLiteral("\r\n"));
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

// Without a window system Qt would abort; say how to run instead.
bool haveDisplay()
{
#ifdef _WIN32
    return true;
#else
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#endif
}

QString logFilePath()
{
    const QString name = QLocale(QStringLiteral("en_EN"))
                             .toString(QDateTime::currentDateTime(), QStringLiteral("yyyy MMMM dd HH.mm.ss zzz ap"));
    return JTUtility::logPath() + QLatin1Char('/') + name + QStringLiteral("-log.log");
}
} // namespace

int main(int argc, char** argv)
{
    if (!haveDisplay()) {
        std::fprintf(stderr,
                     "Quenra needs a graphical desktop, and no display was found (DISPLAY and WAYLAND_DISPLAY are "
                     "unset).\nRun it from a desktop session, or without one under a virtual display:\n"
                     "  xvfb-run make run\n");
        return 2;
    }
    qInstallMessageHandler(messageHandler);
    ASLogConfig log;

    QApplication app(argc, argv);
    JTUtility::installSettings();
    log.setupLog(QFile::encodeName(QDir::toNativeSeparators(logFilePath())).constData());

    // A second start hands its files to the window already open.
    const QStringList paths = app.arguments().mid(1);
    JTSingleInstance instance;
    if (instance.handOver(paths))
        return 0;
    instance.listen();

    auto window = std::make_unique<MainWindow>();
    // The converter list of the last session comes back.
    window->converterPage()->keepListIn(JTUtility::appDataPath() + QStringLiteral("/converter-list.json"));
    QObject::connect(&instance, &JTSingleInstance::pathsReceived, window.get(), [&window](const QStringList& more) {
        if (!more.isEmpty())
            window->openPaths(more);
        window->bringToFront();
    });
    QApplication::setWindowIcon(JTIconMgr::instance().appIcon());
    window->setWindowIcon(JTIconMgr::instance().appIcon());

    qInfo().noquote() << "System build architecture " + QSysInfo::buildCpuArchitecture();
    qInfo().noquote() << "System running architecture " + QSysInfo::currentCpuArchitecture();
    qInfo().noquote() << "System version " + QSysInfo::prettyProductName();
    qInfo().noquote() << QStringLiteral("Product Name ") + QLatin1String(JTUtility::kProductName);
    qInfo().noquote() << QStringLiteral("Product Version ") + QLatin1String(JTUtility::kProductVersion);

    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!window->restoreStoredGeometry() && screen) {
        const QRect area = screen->geometry();
        window->move((area.width() - window->width()) / 2, (area.height() - window->height()) / 2);
    }
    window->show();
    if (!paths.isEmpty())
        window->openPaths(paths);
    const int status = app.exec();
    // The window is gone; what it gave up winds down (a picture's work) and
    // the encoders it freed are let go before the program ends.
    window.reset();
    JTConversionJob::settleAllAtExit();
    ASDisposer::drain(kExitDrainMs);
    return status;
}
