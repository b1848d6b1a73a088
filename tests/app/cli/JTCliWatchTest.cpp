// quenra-cli watch run as a service runs it: files dropped into the folder
// are converted once complete, the journal keeps a restart (even after a
// kill) from converting them twice, a failure is retried once after the
// file changes, and SIGTERM ends it cleanly.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <functional>

#include "QuenraTestCli.h"
#include "QuenraTestMedia.h"

namespace {

QString soundClip()
{
    return QString::fromStdString(QuenraTestMedia::path(QuenraTestMedia::Mp3WithCover));
}

// Whether `condition` holds within `ms`, looked at every 200 ms.
bool within(int ms, const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QThread::msleep(200);
    }
    return true;
}

class Watch {
public:
    Watch(const QString& folder, const QString& out)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QuenraTestCli::program(),
                        { "watch", folder, "--preset", "2/0", "--out", out, "--settle", "1", "--recursive" });
        EXPECT_TRUE(m_process.waitForStarted());
        EXPECT_TRUE(within(30000, [this] { return output().contains("Watching "); })) << output().toStdString();
    }
    ~Watch()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    QString output()
    {
        // Without an event loop the pipe is read only when waited on.
        m_process.waitForReadyRead(50);
        m_seen += m_process.readAll();
        return QString::fromUtf8(m_seen);
    }
    // Sends `signal` and returns the exit status, -1 after a crash or a kill.
    int end(int signal)
    {
        ::kill(pid_t(m_process.processId()), signal);
        EXPECT_TRUE(m_process.waitForFinished(60000));
        output();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

private:
    QProcess m_process;
    QByteArray m_seen;
};

// A file appears at once, as from a program that writes it elsewhere
// (`staging`, not watched) and moves it in.
void dropIn(const QString& from, const QString& to, const QString& staging)
{
    const QString written = staging + "/" + QFileInfo(to).fileName();
    ASSERT_TRUE(QFile::copy(from, written));
    ASSERT_TRUE(QFile::rename(written, to));
}

int journalLines(const QString& out, const char* status)
{
    QFile journal(out + "/quenra-watch-journal.jsonl");
    if (!journal.open(QIODevice::ReadOnly))
        return 0;
    return int(journal.readAll().count(QByteArray("\"status\":\"") + status + "\""));
}

QStringList outputs(const QString& out)
{
    QStringList files = QDir(out).entryList({ "*.mp3" }, QDir::Files);
    files.sort();
    return files;
}

} // namespace

TEST(JTCliWatch, ConvertsEachCompleteFileOnceAcrossRestarts)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("in");
    const QString out = dir.filePath("out");
    QDir().mkpath(in);
    QFile notes(in + "/notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not media\n");
    notes.close();

    {
        Watch watch(in, out);
        dropIn(soundClip(), in + "/a.mp3", dir.path());
        EXPECT_TRUE(within(60000, [&] { return journalLines(out, "done") == 1; })) << watch.output().toStdString();

        // Held open by its writer, a file waits however long it stays the same.
        QFile growing(in + "/b.mp3");
        QFile source(soundClip());
        ASSERT_TRUE(growing.open(QIODevice::WriteOnly));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        growing.write(bytes.left(bytes.size() / 2));
        growing.flush();
        QThread::msleep(4000);
        EXPECT_FALSE(QFileInfo::exists(out + "/b.mp3.mp3")) << "converted while its writer still held it";
        growing.write(bytes.mid(bytes.size() / 2));
        growing.close();
        EXPECT_TRUE(within(60000, [&] { return journalLines(out, "done") == 2; })) << watch.output().toStdString();
        EXPECT_EQ(watch.end(SIGKILL), -1);
    }
    EXPECT_EQ(outputs(out), QStringList({ "a.mp3.mp3", "b.mp3.mp3" }));

    {
        // After a hard kill the journal still knows both files.
        Watch watch(in, out);
        QDir().mkpath(in + "/sub");
        dropIn(soundClip(), in + "/sub/c.mp3", dir.path());
        EXPECT_TRUE(within(60000, [&] { return QFileInfo::exists(out + "/sub/c.mp3.mp3"); }))
            << watch.output().toStdString();
        QThread::msleep(3000);
        EXPECT_EQ(watch.end(SIGTERM), 0);
        EXPECT_TRUE(watch.output().contains("Stopped by SIGTERM: 1 file(s) converted in this run."))
            << watch.output().toStdString();
    }
    EXPECT_EQ(outputs(out), QStringList({ "a.mp3.mp3", "b.mp3.mp3" })) << "nothing converted twice";
    EXPECT_EQ(journalLines(out, "done"), 3);
    EXPECT_EQ(journalLines(out, "failed"), 0) << "notes.txt is no media and no failure";
}

// A file that fails (a video without sound, for a sound preset) is tried
// again once after it changes, and then left alone.
TEST(JTCliWatch, AFailedFileIsRetriedOnceAfterItChanges)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("in");
    const QString out = dir.filePath("out");
    QDir().mkpath(in);
    Watch watch(in, out);
    const QString silent = in + "/silent.h264";
    dropIn(QString::fromStdString(QuenraTestMedia::path(QuenraTestMedia::RawH264)), silent, dir.path());
    ASSERT_TRUE(within(60000, [&] { return journalLines(out, "failed") == 1; })) << watch.output().toStdString();
    QThread::msleep(3000);
    EXPECT_EQ(journalLines(out, "failed"), 1) << "not tried again while unchanged";

    for (int change = 0; change < 2; ++change) {
        QFile file(silent);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(QByteArray(16, '\0'));
        file.close();
        QThread::msleep(4000);
    }
    EXPECT_TRUE(within(30000, [&] { return journalLines(out, "failed") == 2; })) << watch.output().toStdString();
    QThread::msleep(3000);
    EXPECT_EQ(journalLines(out, "failed"), 2) << "given up after the second failure";
    EXPECT_EQ(watch.end(SIGINT), 0);
    EXPECT_TRUE(outputs(out).isEmpty());
}
