#include "ASPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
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
