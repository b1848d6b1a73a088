#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// Shared pieces of the widget tests.
class JTTestSupport {
public:
    // Before the QApplication: a fresh home folder of this test program so
    // settings and default folders start empty, and Qt's test paths.
    static void prepare(const char* testName);
    // The scratch folder prepare() made (the fake home is inside it).
    static QString scratch();

    // A media file made once with the ffmpeg command line: `seconds` long,
    // a small picture of solid `colour` (e.g. "red") and a tone; empty
    // colour gives audio only; a `size` ("1920x1080") gives a moving test
    // picture of that size instead. Cached across runs.
    static QString media(const QString& name, double seconds, const QString& colour,
                         const QString& size = QString());
    // A file that is not media.
    static QString textFile(const QString& name);

    // Runs the event loop until `done` or the time-out; false on time-out.
    static bool waitUntil(const std::function<bool()>& done, int timeoutMs = 60000);
    // Answers the next modal message box with `button` (a
    // QMessageBox::StandardButton) and keeps its title and text; `answered`
    // runs just before the button is pressed.
    static void answerNextMessageBox(int button, QString* title, QString* text,
                                     const std::function<void()>& answered = {});

    // Answers the next file dialog as the user does: types `path` into its
    // name box and presses its Open button. Keeps the dialog's title.
    static void answerNextFileDialog(const QString& path, QString* title = nullptr);
    // Chooses the action titled `text` in the menu `menu` shows as a popup,
    // by a click on it. False when the menu holds no such visible action.
    static bool chooseFromMenu(class QMenu* menu, const QString& text);

    // Duration in seconds as ffprobe reads it; -1 when it cannot.
    static double probeDuration(const QString& path);
    // The average colour of the picture at `seconds` as "r,g,b" of 0..255.
    static QList<int> colourAt(const QString& path, double seconds);
    // Threads of this process right now.
    static int threadCount();

    // Runs the Qt Test object `test` and then lets the conversions it left
    // behind wind down, as the program does at exit. The test program's
    // main() returns this.
    static int exec(QObject* test, int argc, char** argv);
};
