/*
 * Runs ASDownloadConverter against ffmpeg and against small shell scripts put in its place,
 * checking that each run ends in exactly one completeSignal with a matching exit code and error
 * text. The scripts write the arguments they get, or their process id, into the file the converter
 * names as output, and some then sleep. That lets the tests check which arguments arrive and that
 * a replaced or destroyed run's process is gone. completions() is the shared wait: it starts a run
 * unless told not to and counts the signals that arrive.
 */
#include "ASDownloadConverter.h"

#include "DownloaderTestSupport.h"
#include "Lintrow.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

using namespace downloader_test;

namespace {

class ASDownloadConverterTest : public testing::Test {
protected:
    // ensureApplication() comes first so a Qt application exists for the event loops and
    // processes; a temporary folder that could not be made stops the test here.
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(m_dir.isValid());
    }

    // Writes a shell script into the temporary folder with a #!/bin/sh line in front of `body` and
    // owner-only read, write and execute rights, and returns its path for use as the converter
    // program.
    QString writeScript(const QString& name, const QByteArray& body)
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return file.fileName();
    }

    // Runs the event loop until the first completeSignal (bounded), then
    // drains what is still queued; returns how many signals came.
    static int completions(ASDownloadConverter& converter, bool start = true)
    {
        int count = 0;
        QEventLoop loop;
        // The loop quits on the first signal, but the counter stays connected through the
        // processEvents() below, so a second, queued signal still shows in the count.
        QObject::connect(&converter, &ASDownloadConverter::completeSignal, &loop, [&] {
            ++count;
            loop.quit();
        });
        // Bounds the wait to 60 seconds; a run that never completes returns 0.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        // With start false the caller has already called convert() itself.
        if (start)
            converter.convert();
        loop.exec();
        QCoreApplication::processEvents();
        return count;
    }

    QTemporaryDir m_dir;
};

TEST_F(ASDownloadConverterTest, ConvertsWithTheRealConverter)
{
    // Skips when no ffmpeg path is set or the program is not found on the search path.
    if (Lintrow::pathForFFMpeg().isEmpty() || QStandardPaths::findExecutable(Lintrow::pathForFFMpeg()).isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    const QString input = m_dir.filePath("tone.wav");
    // Makes a half-second 440 Hz sine tone through ffmpeg's lavfi input for the converter to read.
    ASSERT_EQ(runProgram("ffmpeg", {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=440", "-t",
                                    "0.5", input}),
              0);
    const QString output = m_dir.filePath("tone.mka");
    ASDownloadConverter converter(Lintrow::pathForFFMpeg(), input, output);
    EXPECT_EQ(completions(converter), 1);
    EXPECT_EQ(converter.exitCode(), 0);
    EXPECT_TRUE(converter.errorString().isEmpty());
    EXPECT_GT(QFileInfo(output).size(), 0);
}

TEST_F(ASDownloadConverterTest, FailingConverterCompletesOnce)
{
    // The script writes its first three arguments into the file named by the third and exits 3;
    // the final check shows the converter passes -i, the input and then the output in that order.
    const QString program = writeScript("failing", "echo \"$1 $2 $3\" > \"$3\"\nexit 3\n");
    const QString output = m_dir.filePath("out.txt");
    ASDownloadConverter converter(program, "in.mp4", output);
    EXPECT_EQ(completions(converter), 1);
    EXPECT_EQ(converter.exitCode(), 3);
    EXPECT_FALSE(converter.errorString().isEmpty());
    QFile written(output);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().trimmed(), "-i in.mp4 " + QFile::encodeName(output));
}

TEST_F(ASDownloadConverterTest, ProgramThatCannotStartStillCompletes)
{
    ASDownloadConverter converter(m_dir.filePath("no-such-converter"), "in.mp4", "out.mp4");
    bool returnedFirst = false;
    // Checks that the signal comes only after convert() has returned: returnedFirst is still false
    // inside convert(), so a signal emitted from within it fails here.
    QObject::connect(&converter, &ASDownloadConverter::completeSignal, [&] { EXPECT_TRUE(returnedFirst); });
    converter.convert();
    returnedFirst = true;
    EXPECT_EQ(completions(converter, false), 1);
    // -1 is the exit code reported when the program never started.
    EXPECT_EQ(converter.exitCode(), -1);
    EXPECT_FALSE(converter.errorString().isEmpty());
}

TEST_F(ASDownloadConverterTest, SecondConvertReplacesTheFirstRun)
{
    // The first run records its process id and waits; the second one ends at once.
    const QString marker = m_dir.filePath("first.pid");
    // A run that finds $3.pid exits 0; otherwise it writes its process id through a .tmp file and
    // mv, so the test never reads a half-written id, and exec hands that same id to the sleep.
    const QString program = writeScript("slow",
                                        "if [ -e \"$3.pid\" ]; then exit 0; fi\n"
                                        "echo $$ > \"$3.pid.tmp\" && mv \"$3.pid.tmp\" \"$3.pid\"\n"
                                        "exec sleep 60\n");
    ASDownloadConverter converter(program, "in.mp4", m_dir.filePath("first"));
    converter.convert();
    // Waits up to about ten seconds (1000 × 10 ms) for the first run to write its id.
    for (int i = 0; i < 1000 && !QFile::exists(marker); ++i)
        QThread::msleep(10);
    QFile pidFile(marker);
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t firstRun = pid_t(pidFile.readAll().trimmed().toLongLong());
    ASSERT_GT(firstRun, 0);

    // completions() calls convert() again; the one completion counted is the second run's exit 0,
    // so the stopped first run emits none.
    EXPECT_EQ(completions(converter), 1);
    EXPECT_EQ(converter.exitCode(), 0);
    // kill with signal 0 only asks whether the process exists; it fails once the process is gone,
    // while an unreaped zombie would still count as existing.
    EXPECT_NE(::kill(firstRun, 0), 0) << "the first run was stopped and reaped";
}

TEST_F(ASDownloadConverterTest, DestroyingStopsARunningConverter)
{
    const QString program = writeScript("sleeper", "echo $$ > \"$3\"\nexec sleep 60\n");
    const QString pidPath = m_dir.filePath("pid");
    {
        ASDownloadConverter converter(program, "in.mp4", pidPath);
        converter.convert();
        // Waits for echo to fill the pid file before the converter goes out of scope at the
        // closing brace.
        for (int i = 0; i < 1000 && QFileInfo(pidPath).size() == 0; ++i)
            QThread::msleep(10);
    }
    QFile pidFile(pidPath);
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(pidFile.readAll().trimmed().toLongLong());
    ASSERT_GT(pid, 0);
    // Fails unless destroying the converter stopped the script's sleep.
    EXPECT_NE(::kill(pid, 0), 0);
}

} // namespace
