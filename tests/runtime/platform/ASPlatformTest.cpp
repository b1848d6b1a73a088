#include "ASPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

} // namespace
