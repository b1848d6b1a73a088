/*
 * Helpers shared by the app tests, run in a fixed order: prepare must come first, since it names
 * the per-test scratch folder that scratch and textFile use and points HOME and the XDG folders
 * into it before anything reads settings. Fixture clips are built with ffmpeg and cached by name,
 * so later calls and later runs reuse them. Dialogs are answered by polling timers that are armed
 * before the call that opens the dialog and blocks. exec runs a QTest object and then waits for
 * conversion jobs and deferred deletions to drain, so that objects are not torn down while work is
 * still running.
 */
#include "JTTestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtTest/QTest>

#include <unistd.h>

#include "ASDisposer.h"
#include "JTConversionJob.h"

namespace {
// Empty until prepare has run; every path built from it before then is relative.
QString g_scratch;

// A timeout and a non-zero exit both count as failure and log stderr; stdout is handed back only
// when the run succeeds.
bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return false;
    }
    if (out)
        *out = process.readAllStandardOutput();
    return true;
}
} // namespace

void JTTestSupport::prepare(const char* testName)
{
    // The test name plus the process id keeps parallel runs apart. The folder is removed first so
    // that a leftover from an earlier process with the same id starts clean.
    g_scratch = QStringLiteral(QUENRA_APP_TEST_DIR "/%1-%2").arg(QLatin1String(testName)).arg(getpid());
    QDir(g_scratch).removeRecursively();
    const QString home = g_scratch + QStringLiteral("/home");
    QDir().mkpath(home);
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toLocal8Bit());
    // offscreen lets widgets be created and shown without a display, and test mode sends
    // QStandardPaths to its test locations.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
}

QString JTTestSupport::scratch() { return g_scratch; }

QString JTTestSupport::media(const QString& name, double seconds, const QString& colour, const QString& size)
{
    const QString folder = QStringLiteral(QUENRA_APP_MEDIA_DIR);
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    // The cache is keyed by name alone: once the file exists it is returned whatever seconds,
    // colour or size are asked for, so each name must always be requested with the same values.
    if (QFile::exists(path))
        return path;
    // ffmpeg writes to a dot-named file carrying the process id and is renamed only after success,
    // so the existence check above sees only finished clips.
    const QString temp = folder + QStringLiteral("/.%1-%2").arg(getpid()).arg(name);
    QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
    // No colour gives an audio-only file. A colour alone gives a flat 160x120 picture at 10 fps. A
    // colour with a size gives the testsrc2 pattern at 25 fps at that size.
    if (!colour.isEmpty())
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << (size.isEmpty() ? QStringLiteral("color=c=%1:size=160x120:rate=10:duration=%2").arg(colour).arg(seconds)
                                : QStringLiteral("testsrc2=size=%1:rate=25:duration=%2").arg(size).arg(seconds));
    args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
         << QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds);
    if (!colour.isEmpty())
        args << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
             << QStringLiteral("ultrafast") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
    // -shortest ends the file at the end of the shorter input.
    args << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-shortest");
    const QString suffix = QFileInfo(name).suffix();
    // The container follows the suffix: "a.mkv" becomes matroska and "a.m4a" becomes ipod, while
    // any other suffix, "a.mov" included, becomes mp4.
    args << QStringLiteral("-f") << (suffix == QLatin1String("mkv") ? QStringLiteral("matroska")
                                     : suffix == QLatin1String("m4a") ? QStringLiteral("ipod")
                                                                     : QStringLiteral("mp4"))
         << temp;
    if (!run(QStringLiteral("ffmpeg"), args))
        return QString();
    QFile::rename(temp, path);
    return path;
}

QString JTTestSupport::textFile(const QString& name)
{
    // Written inside the scratch folder, so prepare must have run first.
    const QString path = g_scratch + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("These are notes, not a video.\n");
    return path;
}

bool JTTestSupport::waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        // Events are handled for up to 10 ms between checks, so timers, queued signals and dialog
        // answers still fire while the test waits.
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

void JTTestSupport::answerNextMessageBox(int button, QString* title, QString* text,
                                         const std::function<void()>& answered)
{
    // Parented to qApp and firing every 20 ms, the timer keeps looking until a modal message box
    // is active. It can therefore be armed before the blocking call that opens the box.
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, button, title, text, answered]() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (title)
            *title = box->windowTitle();
        if (text)
            *text = box->text();
        // The timer stops before it answers, so a second box opened by the click is not answered
        // by this same timer.
        timer->stop();
        timer->deleteLater();
        // The int is taken as a QMessageBox::StandardButton. A box without that button is rejected
        // instead.
        QAbstractButton* chosen = box->button(static_cast<QMessageBox::StandardButton>(button));
        // answered runs while the box is still open, before the click closes it.
        if (answered)
            answered();
        if (chosen)
            chosen->click();
        else
            box->reject();
    });
    timer->start();
}

void JTTestSupport::answerNextFileDialog(const QString& path, QString* title)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, path, title]() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        if (title)
            *title = dialog->windowTitle();
        // Both widgets are looked up by the object names of Qt's widget-based file dialog. If
        // either is missing, or the name field is hidden, the dialog is rejected.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        // Open is tried before Save, so the same helper answers both open and save dialogs.
        QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
        if (!open && buttons)
            open = buttons->button(QDialogButtonBox::Save);
        if (!name || !open || !name->isVisible()) {
            dialog->reject();
            return;
        }
        name->setText(path);
        QTest::mouseClick(open, Qt::LeftButton);
    });
    timer->start();
}

bool JTTestSupport::chooseFromMenu(QMenu* menu, const QString& text)
{
    // The menu must become visible within 5 s; otherwise nothing is clicked.
    if (!waitUntil([menu] { return menu->isVisible(); }, 5000))
        return false;
    for (QAction* action : menu->actions()) {
        // Only an exact text match counts, and hidden or disabled actions are passed over.
        if (action->text() != text || !action->isVisible() || !action->isEnabled())
            continue;
        // The click lands at the centre of the action's rectangle, as a user's click would.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        return true;
    }
    // With no match the menu is closed, so it does not stay open and catch later input.
    menu->close();
    return false;
}

double JTTestSupport::probeDuration(const QString& path)
{
    QByteArray out;
    // Returns -1 when ffprobe fails or when its output is not a number.
    if (!run(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                         QStringLiteral("format=duration"), QStringLiteral("-of"),
                                         QStringLiteral("csv=p=0"), path},
             &out))
        return -1;
    bool ok = false;
    const double seconds = out.trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

QList<int> JTTestSupport::colourAt(const QString& path, double seconds)
{
    QByteArray out;
    // The frame at `seconds` is shrunk to a single pixel and sent out as raw rgb24, which gives
    // exactly three bytes, red, green and blue. An empty list means ffmpeg produced nothing.
    run(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-ss"),
                                   QString::number(seconds), QStringLiteral("-i"), path, QStringLiteral("-frames:v"),
                                   QStringLiteral("1"), QStringLiteral("-vf"), QStringLiteral("scale=1:1"),
                                   QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                                   QStringLiteral("rgb24"), QStringLiteral("-")},
        &out);
    if (out.size() < 3)
        return {};
    return {uchar(out[0]), uchar(out[1]), uchar(out[2])};
}

// Each entry under /proc/self/task is one thread of this process.
int JTTestSupport::threadCount() { return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

int JTTestSupport::exec(QObject* test, int argc, char** argv)
{
    // The QTest status is returned as it is; what follows only drains leftovers. It waits up to 10
    // s for unfinished conversion jobs, settles any still left, delivers pending deferred deletes
    // and then drains the disposer.
    const int status = QTest::qExec(test, argc, argv);
    waitUntil([] { return JTConversionJob::unfinishedCount() == 0; }, 10000);
    JTConversionJob::settleAllAtExit();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASDisposer::drain(10000);
    return status;
}
