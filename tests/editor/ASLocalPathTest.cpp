// The one rule for every file an edit names: a name is a local file,
// counted from the current folder, whatever ':' or "//" it holds, and it
// must be a regular file.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include "ASLocalPath.h"
#include "QuenraTestMedia.h"

namespace {

// Runs in `folder` while it lives.
class CurrentFolder {
public:
    explicit CurrentFolder(const QString& folder) : m_previous(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~CurrentFolder() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

bool touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

} // namespace

TEST(ASLocalPathTest, NamesAreLocalRegularFiles)
{
    const QString folder = QString::fromStdString(QuenraTestMedia::scratchPath("local-path"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(touch(folder + "/other.srt"));
    ASSERT_TRUE(touch(folder + "/a:b.srt"));
    ASSERT_TRUE(touch(folder + "/http:/127.0.0.1:8000/net.srt"));
    ASSERT_TRUE(QDir().mkpath(folder + "/folder.srt"));
    ASSERT_EQ(mkfifo(QFile::encodeName(folder + "/f.srt").constData(), 0600), 0);
    CurrentFolder inside(folder);
    struct Case {
        QString name;
        QString path;
        QString problem;
    };
    const Case cases[] = {
        {"a:b.srt", folder + "/a:b.srt", ""},
        {"./x/../a:b.srt", folder + "/a:b.srt", ""},
        {folder + "/other.srt", folder + "/other.srt", ""},
        // A protocol prefix is part of the name: not "other.srt".
        {"file:other.srt", "", "does not exist"},
        // An address is a path below the folder "http:".
        {"http://127.0.0.1:8000/net.srt", folder + "/http:/127.0.0.1:8000/net.srt", ""},
        {"https://127.0.0.1:8000/net.srt", "", "does not exist"},
        {"f.srt", "", "is a FIFO, not a regular file"},
        {"folder.srt", "", "is a folder, not a file"},
        {"", "", "an empty name is no file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QString problem;
        EXPECT_EQ(ASLocalPath::resolve(c.name, &problem), c.path);
        EXPECT_EQ(problem, c.problem);
    }
    EXPECT_EQ(ASLocalPath::ffmpegName("/x/a:b.srt"), "file:/x/a:b.srt");
}
