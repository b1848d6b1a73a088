#include "ASOutputFile.h"
#include "ASPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QByteArray readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes `text` through an ASOutputFile wanting `wanted`; the final path.
QString writeOutput(const QString& wanted, const QByteArray& text)
{
    ASOutputFile output(wanted);
    QString problem;
    if (!output.create(&problem)) {
        ADD_FAILURE() << problem.toStdString();
        return {};
    }
    writeText(output.temporaryPath(), text);
    if (!output.commit(&problem)) {
        ADD_FAILURE() << problem.toStdString();
        return {};
    }
    return output.finalPath();
}

} // namespace

// The file is written under a temporary name beside the wanted one, which
// keeps the extension; it gets the wanted name only when committed.
TEST(ASOutputFileTest, WritesUnderATemporaryNameUntilCommitted)
{
    QTemporaryDir dir;
    const QString wanted = dir.filePath("clip.mp4.mkv");
    ASOutputFile output(wanted);
    QString problem;
    ASSERT_TRUE(output.create(&problem)) << problem.toStdString();
    const QString temporary = output.temporaryPath();
    EXPECT_EQ(QFileInfo(temporary).absolutePath(), QFileInfo(wanted).absolutePath());
    EXPECT_TRUE(QFileInfo(temporary).fileName().startsWith("clip.mp4.partial-"));
    EXPECT_EQ(QFileInfo(temporary).suffix(), "mkv");
    EXPECT_FALSE(QFileInfo::exists(wanted));
    writeText(temporary, "complete");
    ASSERT_TRUE(output.commit(&problem)) << problem.toStdString();
    EXPECT_EQ(output.finalPath(), wanted);
    EXPECT_EQ(readText(wanted), "complete");
    EXPECT_FALSE(QFileInfo::exists(temporary));
}

// Whatever already has the wanted name - a file, a folder, a link whose
// target is missing - stays as it is, and the output takes the next name.
TEST(ASOutputFileTest, AnyExistingEntryCountsAsTaken)
{
    struct Case {
        const char* name;
        void (*make)(const QString& path, const QString& folder);
    };
    const Case cases[] = {
        { "file", [](const QString& path, const QString&) { writeText(path, "old"); } },
        { "folder", [](const QString& path, const QString&) { QDir().mkpath(path); } },
        { "dangling link",
          [](const QString& path, const QString& folder) { QFile::link(folder + "/elsewhere/missing", path); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString wanted = dir.filePath("clip.mp3");
        c.make(wanted, dir.path());
        EXPECT_TRUE(ASPlatform::entryExists(wanted));
        EXPECT_EQ(writeOutput(wanted, "new"), dir.filePath("clip 1.mp3"));
        EXPECT_EQ(readText(dir.filePath("clip 1.mp3")), "new");
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("elsewhere/missing")));
    }
}

// Many writers wanting one name at once: each gets a name of its own and
// no file replaces another.
TEST(ASOutputFileTest, WritersAtOnceNeverShareAName)
{
    QTemporaryDir dir;
    const QString wanted = dir.filePath("same.mkv");
    constexpr int kWriters = 8;
    constexpr int kRounds = 20;
    std::vector<std::vector<QString>> finals(kWriters);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            for (int round = 0; round < kRounds; ++round)
                finals[w].push_back(writeOutput(wanted, QByteArray::number(w * 1000 + round)));
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    QSet<QString> names;
    for (int w = 0; w < kWriters; ++w) {
        for (int round = 0; round < kRounds; ++round) {
            const QString& path = finals[w][round];
            EXPECT_FALSE(names.contains(path)) << path.toStdString();
            names.insert(path);
            EXPECT_EQ(readText(path), QByteArray::number(w * 1000 + round));
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), kWriters * kRounds);
}

// A folder removed while the file was written: no name, a reason, and no
// file left anywhere.
TEST(ASOutputFileTest, RemovedFolderFailsWithTheReason)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASOutputFile output(folder + "/clip.mp3");
    QString problem;
    ASSERT_TRUE(output.create(&problem));
    writeText(output.temporaryPath(), "data");
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_FALSE(output.commit(&problem));
    EXPECT_TRUE(problem.contains("no longer exists")) << problem.toStdString();
    EXPECT_TRUE(output.finalPath().isEmpty());
}

// An uncommitted output leaves nothing behind.
TEST(ASOutputFileTest, UncommittedOutputIsRemoved)
{
    QTemporaryDir dir;
    QString temporary;
    {
        ASOutputFile output(dir.filePath("clip.mp3"));
        QString problem;
        ASSERT_TRUE(output.create(&problem));
        temporary = output.temporaryPath();
        EXPECT_TRUE(QFileInfo::exists(temporary));
    }
    EXPECT_FALSE(QFileInfo::exists(temporary));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// Bases too long for a file name are cut, by whole characters, so that
// even the temporary name fits in 255 bytes; the extension stays.
TEST(ASOutputFileTest, LongBasesAreShortenedToFit)
{
    struct Case {
        const char* name;
        QString base;
    };
    const Case cases[] = {
        { "ascii", QString(255, QLatin1Char('a')) + ".mp4" },
        { "two-byte letters", QString(200, QChar(0x00e9)) },
        { "four-byte letters", QString::fromUtf8(QByteArray(60 * 4, 'x')).replace("xxxx", "\xf0\x9f\x8e\xb5") },
        { "short", QStringLiteral("clip.mp4") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString fitted = ASOutputFile::fitBase(c.base, "mkv");
        EXPECT_LE(QFile::encodeName(fitted).size() + 15 + 4, 255);
        EXPECT_TRUE(c.base.startsWith(fitted));
        EXPECT_FALSE(fitted.isEmpty());
        EXPECT_TRUE(QString::fromUtf8(QFile::encodeName(fitted)) == fitted) << "a character was split";
        if (QFile::encodeName(c.base).size() < 200) {
            EXPECT_EQ(fitted, c.base);
        }
        QTemporaryDir dir;
        const QString final = writeOutput(dir.filePath(c.base + ".mkv"), "x");
        EXPECT_TRUE(final.endsWith(".mkv"));
        EXPECT_EQ(readText(final), "x");
    }
}
