// quenra-cli convert FOLDER --recursive: the media files below a folder,
// their outputs mirroring its tree, DVDs named and skipped, and a re-run
// with --skip-done.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "QuenraTestCli.h"
#include "QuenraTestMedia.h"

namespace {

// The MP3 with a cover that every input of these tests is copied from.
QString soundClip()
{
    return QString::fromStdString(QuenraTestMedia::path(QuenraTestMedia::Mp3WithCover));
}

// Copies from to root/relative, making folders as needed; the ASSERT ends only this helper on
// failure and the test goes on.
void place(const QDir& root, const QString& relative, const QString& from)
{
    const QString path = root.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(QFile::copy(from, path)) << relative.toStdString();
}

// Every file below `folder`, relative to it, sorted.
QStringList filesBelow(const QString& folder)
{
    // Hidden files count too, so a stray dot-file in the output tree would break the comparison
    // with the expected list.
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

TEST(JTCliFolderConvert, MirrorsTheTreeWithOddNamesAndSkipsWhatIsNoMedia)
{
    QTemporaryDir dir;
    const QDir in(dir.filePath("in"));
    place(in, "clip one.mp3", soundClip());
    place(in, "a/b/c:d*.mp3", soundClip());
    place(in, "ünï/ßound.mp3", soundClip());
    place(in, ".hidden.mp3", soundClip());
    place(in, ".cache/x.mp3", soundClip());
    // A name ending in a partial marker; like the hidden file and the file in the hidden folder it
    // yields no output and is not counted among the 3 media files.
    place(in, "song.mp3.partial-Ab12Cd.mp3", soundClip());
    // A folder holding VIDEO_TS is reported as a DVD and skipped, with a hint to the dvd convert
    // command.
    QDir().mkpath(in.filePath("disc/VIDEO_TS"));
    QFile notes(in.filePath("a/notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("a list of shots, not a video\n");
    notes.close();
    const QString single = dir.filePath("given alone.mp3");
    ASSERT_TRUE(QFile::copy(soundClip(), single));
    // The output folder inside the input folder: a second run must not
    // convert the outputs of the first.
    const QString out = in.filePath("converted");

    const QuenraTestCli::Run first
        = QuenraTestCli::run({ "convert", "--preset", "2/0", "--recursive", "--out", out, in.path(), single });
    ASSERT_EQ(first.exitCode, 0) << first.out.toStdString() << first.err.toStdString();
    // Outputs keep their folders below the input folder, the given single file lands at the top,
    // and ':' and '*' are dropped from the name, so a/b/c:d*.mp3 becomes a/b/cd.mp3.mp3.
    EXPECT_EQ(filesBelow(out), QStringList({ "a/b/cd.mp3.mp3", "clip one.mp3.mp3", "given alone.mp3.mp3",
                                             "ünï/ßound.mp3.mp3" }));
    EXPECT_TRUE(first.out.contains("Summary: 4 converted, 0 failed, 0 stopped")) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains(in.filePath("disc") + "  skipped: a DVD; \"quenra-cli dvd convert"))
        << first.out.toStdString();
    // Three media files in the folder plus the single file make the 4 converted; notes.txt is the
    // one other file.
    EXPECT_TRUE(first.out.contains(in.path() + ": 3 media file(s), 1 other file(s) skipped (not media)"))
        << first.out.toStdString();

    const QuenraTestCli::Run again = QuenraTestCli::run(
        { "convert", "--preset", "2/0", "--recursive", "--skip-done", "--out", out, in.path(), single });
    ASSERT_EQ(again.exitCode, 0) << again.out.toStdString() << again.err.toStdString();
    // With --skip-done the four outputs already there are skipped, and since out lies inside in,
    // the unchanged count of 4 also shows the outputs were not taken as new inputs.
    EXPECT_TRUE(again.out.contains("Summary: 0 converted, 0 failed, 0 stopped, 4 skipped (done before)"))
        << again.out.toStdString();
    EXPECT_EQ(filesBelow(out).size(), 4) << filesBelow(out).join(", ").toStdString();
}

TEST(JTCliFolderConvert, AFolderWithoutMediaIsNothingToDo)
{
    QTemporaryDir dir;
    // A folder holding only an empty subfolder ends with exit code 0 and "Nothing to convert.",
    // not with an error.
    QDir().mkpath(dir.filePath("empty/sub"));
    const QuenraTestCli::Run run
        = QuenraTestCli::run({ "convert", "--recursive", "--out", dir.filePath("out"), dir.filePath("empty") });
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("Nothing to convert.")) << run.out.toStdString();
}
