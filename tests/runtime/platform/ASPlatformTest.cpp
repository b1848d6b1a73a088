#include "ASPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(ASPlatformTest, ExecutableNameFollowsTheSystem)
{
#ifdef _WIN32
    EXPECT_EQ(ASPlatform::executableName("yt-dlp"), "yt-dlp.exe");
#else
    EXPECT_EQ(ASPlatform::executableName("yt-dlp"), "yt-dlp");
#endif
}

TEST(ASPlatformTest, FindToolSearchesPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tool = dir.filePath("quenra-fake-tool");
    QFile file(tool);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", dir.path().toLocal8Bit() + ":" + oldPath);
    EXPECT_EQ(ASPlatform::findTool("quenra-fake-tool"), tool);
    EXPECT_TRUE(ASPlatform::findTool("quenra-surely-missing-tool").isEmpty());
    qputenv("PATH", oldPath);
}

TEST(ASPlatformTest, ProcessRunningTellsLiveFromEnded)
{
    EXPECT_TRUE(ASPlatform::isProcessRunning(QCoreApplication::applicationPid()));
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"));
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 id = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    EXPECT_FALSE(ASPlatform::isProcessRunning(id));
    EXPECT_FALSE(ASPlatform::isProcessRunning(0));
    EXPECT_FALSE(ASPlatform::isProcessRunning(-1));
}

#ifdef __linux__
// A child tool does not outlive the thread that started it, however that
// thread ends: here it just returns, leaving the tool running.
TEST(ASPlatformTest, ChildToolEndsWithTheThreadThatStartedIt)
{
    int argc = 1;
    char name[] = "platform_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QProcess* tool = nullptr;
    qint64 id = 0;
    QThread* starter = QThread::create([&] {
        tool = new QProcess;
        ASPlatform::makeChildTool(*tool);
        tool->start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
        if (tool->waitForStarted())
            id = tool->processId();
        tool->moveToThread(app.thread());
    });
    starter->start();
    ASSERT_TRUE(starter->wait(30000));
    delete starter;
    ASSERT_GT(id, 0);
    ASSERT_TRUE(tool->waitForFinished(10000)) << "the tool outlived its thread";
    EXPECT_EQ(tool->exitStatus(), QProcess::CrashExit);
    delete tool;
}
#endif

} // namespace

#ifndef _WIN32
// A file still being written, by this process or another one, is held; one
// that is only read, or that nobody has open, is not.
TEST(ASPlatformTest, IsOpenForWritingSeesWritersOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("growing.mp4");
    QFile own(path);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("data");
    EXPECT_TRUE(ASPlatform::isOpenForWriting(path)) << "held by this process";
    own.close();
    EXPECT_FALSE(ASPlatform::isOpenForWriting(path));

    struct Holder {
        const char* redirect;
        bool writes;
    };
    for (const Holder& holder : { Holder{ "3>>", true }, Holder{ "3<", false } }) {
        QProcess other;
        // The holder says "open" once its descriptor is open, then waits.
        other.start("sh", { "-c", QStringLiteral("exec %1\"$1\"; echo open; exec sleep 30").arg(holder.redirect), "sh", path });
        ASSERT_TRUE(other.waitForReadyRead(10000));
        EXPECT_EQ(ASPlatform::isOpenForWriting(path), holder.writes) << holder.redirect;
        other.kill();
        other.waitForFinished();
    }
    EXPECT_FALSE(ASPlatform::isOpenForWriting(path));
    EXPECT_FALSE(ASPlatform::isOpenForWriting(dir.filePath("missing.mp4")));
}
#endif

#ifndef _WIN32
namespace {

// A stand-in for a system tool: it appends its arguments, one per line, to
// `log`, waits `seconds`, then ends with `exitCode`.
void writeFakeTool(const QString& path, const QString& log, int seconds, int exitCode)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QString("#!/bin/sh\nsleep %1\nfor a in \"$@\"; do echo \"$a\"; done >> '%2'\nexit %3\n")
                   .arg(seconds).arg(log).arg(exitCode).toLocal8Bit());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The lines `log` holds once something wrote it, waiting up to five seconds.
QStringList linesOnceWritten(const QString& log)
{
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(log) && clock.elapsed() < 5000)
        QThread::msleep(20);
    QThread::msleep(100);
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

struct FileManagerCase {
    const char* name;
    bool showFolder;       // a folder is shown instead of a file
    int dbusSeconds;       // how long the file manager takes to answer
    int dbusExit;          // 0: it selected the file
    bool fileManagerAsked;
    bool folderOpened;
};

class ShowInFileManager : public ::testing::TestWithParam<FileManagerCase> {};

// Asking a file manager may start one first, which can take seconds; the
// window that asked must not wait for it, and where no file manager answers,
// the folder is opened instead.
TEST_P(ShowInFileManager, AsksTheFileManagerOrOpensTheFolderWithoutWaiting)
{
    const FileManagerCase& c = GetParam();
    QTemporaryDir tools;
    QTemporaryDir media;
    ASSERT_TRUE(tools.isValid() && media.isValid());
    const QString dbusLog = tools.filePath("dbus.log");
    const QString openLog = tools.filePath("open.log");
    writeFakeTool(tools.filePath("dbus-send"), dbusLog, c.dbusSeconds, c.dbusExit);
    writeFakeTool(tools.filePath("xdg-open"), openLog, 0, 0);
    const QString file = media.filePath("a, b $(x).mp4");
    QFile touched(file);
    ASSERT_TRUE(touched.open(QIODevice::WriteOnly));
    touched.close();

    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", tools.path().toLocal8Bit() + ":" + oldPath);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(ASPlatform::showInFileManager(c.showFolder ? media.path() : file));
    EXPECT_LT(clock.elapsed(), 1000);
    const QString folderUri = QUrl::fromLocalFile(media.path()).toString();
    if (c.folderOpened) {
        EXPECT_EQ(linesOnceWritten(openLog), QStringList{ folderUri });
    }
    if (c.fileManagerAsked) {
        const QStringList asked = linesOnceWritten(dbusLog);
        EXPECT_TRUE(asked.contains("org.freedesktop.FileManager1.ShowItems")) << asked.join(' ').toStdString();
        EXPECT_TRUE(asked.contains("array:string:" + QUrl::fromLocalFile(file).toString().replace(",", "%2C")))
            << asked.join(' ').toStdString();
    }
    qputenv("PATH", oldPath);
    // Whatever should not have run has had its time by now.
    QThread::msleep(300);
    EXPECT_EQ(QFile::exists(dbusLog), c.fileManagerAsked);
    EXPECT_EQ(QFile::exists(openLog), c.folderOpened);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShowInFileManager,
    ::testing::Values(FileManagerCase{ "FileSelected", false, 0, 0, true, false },
                      FileManagerCase{ "NoFileManager", false, 0, 1, true, true },
                      FileManagerCase{ "SlowFileManager", false, 2, 0, true, false },
                      FileManagerCase{ "Folder", true, 0, 0, false, true }),
    [](const ::testing::TestParamInfo<FileManagerCase>& info) { return std::string(info.param.name); });

} // namespace
#endif
