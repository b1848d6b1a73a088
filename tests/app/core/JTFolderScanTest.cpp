// The walk through a folder that adding a whole folder makes: which files
// are media by their content, what is left out, DVDs, and the mirrored
// output paths.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <map>

#include "JTFolderScan.h"
#include "QuenraTestMedia.h"

namespace {

QString fixture(QuenraTestMedia::Fixture which)
{
    return QString::fromStdString(QuenraTestMedia::path(which));
}

// `from` copied to `dir`/`relative`, its folders made.
QString place(const QDir& dir, const QString& relative, const QString& from)
{
    // Parent folders are made first, because QFile::copy does not create them.
    const QString path = dir.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(QFile::copy(from, path)) << relative.toStdString();
    return path;
}

// Writes raw bytes into `relative`, making its folders first; the file is closed when the QFile
// goes out of scope on return.
QString write(const QDir& dir, const QString& relative, const QByteArray& bytes)
{
    const QString path = dir.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

} // namespace

TEST(JTFolderScanTest, MediaIsJudgedByContent)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    // The picture is made at run time, as a well-formed image that must still not count as media.
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(root.filePath("photo.png")));
    struct Case {
        const char* what;
        QString path;
        bool media;
    };
    // The cases judge by content and not by name: an MP4 named .txt is media, while text named
    // .mp4 is not. "pipe:0" checks that a name like this is read as a file. A subtitles-only
    // stream, an SRT file and plain notes are all refused.
    const Case cases[] = {
        { "H.264 and AAC in MP4", fixture(QuenraTestMedia::H264AacMp4), true },
        { "MP3 with a cover picture", fixture(QuenraTestMedia::Mp3WithCover), true },
        { "Matroska, two audio tracks and subtitles", fixture(QuenraTestMedia::MkvTwoAudioSubtitle), true },
        { "raw H.264 without a header", fixture(QuenraTestMedia::RawH264), true },
        { "AC-3 alone", fixture(QuenraTestMedia::Ac3Surround), true },
        { "video named .txt", place(root, "video.txt", fixture(QuenraTestMedia::H264AacMp4)), true },
        { "a name FFmpeg would read as a protocol", place(root, "pipe:0", fixture(QuenraTestMedia::H264AacMp4)), true },
        { "zero bytes", fixture(QuenraTestMedia::ZeroBytes), false },
        { "text named .mp4", fixture(QuenraTestMedia::TextAsMp4), false },
        { "random bytes", fixture(QuenraTestMedia::RandomBytes), false },
        { "subtitles only", fixture(QuenraTestMedia::NoDecoderStream), false },
        { "an SRT file", fixture(QuenraTestMedia::SubtitleSrt), false },
        { "notes (FFmpeg opens text as video)", write(root, "notes.txt", "Shot list for Tuesday\nscene 1\n"), false },
        { "a PNG picture", root.filePath("photo.png"), false },
        { "missing", root.filePath("missing.mp4"), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(JTFolderScan::isMedia(c.path), c.media) << c.what;
}

TEST(JTFolderScanTest, FindsMediaBelowAFolderAndMirrorsTheTree)
{
    QTemporaryDir dir;
    const QDir root(dir.path() + "/in");
    const QString clip = fixture(QuenraTestMedia::H264AacMp4);
    place(root, "clip one.mp4", clip);
    // The colon and the star are dropped from the output name only; the expected entry below is
    // /OUT/a/b/cd.mp4.mkv.
    place(root, "a/b/c:d*.mp4", clip);
    place(root, "ünï/ßound.mp3", fixture(QuenraTestMedia::Mp3WithCover));
    write(root, "a/notes.txt", "not a video at all\n");
    // Hidden files, files in hidden folders, the .partial- temporary and everything in the
    // excluded out folder must be missing from `found` and must not count as skipped.
    place(root, ".hidden.mp4", clip);
    place(root, ".cache/x.mp4", clip);
    place(root, "clip.mp4.partial-Ab12Cd.mkv", clip);
    place(root, "out/earlier.mp4.mkv", clip);
    // A VIDEO_TS folder is reported once, as its parent "disc". A .ISO file counts as a disc by
    // its name even though its content is not one.
    QDir().mkpath(root.filePath("disc/VIDEO_TS"));
    place(root, "disc/VIDEO_TS/VTS_01_1.VOB", clip);
    write(root, "image.ISO", "not really a disc");
    // a/loop links back to the root; the scan must still finish, and nothing reached through the
    // link appears in `found`.
    ASSERT_TRUE(QFile::link(root.path(), root.filePath("a/loop")));

    JTFolderScan scan(root.path(), true);
    scan.exclude(root.filePath("out"));
    std::map<QString, QString> found;
    QStringList dvds;
    int lastLooked = 0;
    // Maps each input, relative to the root, to its output under /OUT; the output keeps the
    // input's subfolders.
    scan.onFile = [&](const JTFolderScan::Entry& entry) {
        found[QDir(root).relativeFilePath(entry.path)] = entry.outputPath("/OUT", "mkv", nullptr);
    };
    scan.onDvd = [&](const QString& path) { dvds << QDir(root).relativeFilePath(path); };
    scan.onProgress = [&](int looked, int) { lastLooked = looked; };
    ASSERT_TRUE(scan.scan());

    const std::map<QString, QString> expected = {
        { "clip one.mp4", "/OUT/clip one.mp4.mkv" },
        { "a/b/c:d*.mp4", "/OUT/a/b/cd.mp4.mkv" },
        { "ünï/ßound.mp3", "/OUT/ünï/ßound.mp3.mkv" },
    };
    EXPECT_EQ(found, expected);
    // The disc image comes before the disc folder in this walk's order.
    EXPECT_EQ(dvds, QStringList({ "image.ISO", "disc" }));
    EXPECT_EQ(scan.dvdCount(), 2);
    EXPECT_EQ(scan.skippedCount(), 1) << "notes.txt; hidden and temporary files are not counted";
    // Four files were judged, the three media files and notes.txt; the discs and the left-out
    // files are not counted.
    EXPECT_EQ(lastLooked, 4);

    // Without recursion only "clip one.mp4" qualifies among the root's own files: the hidden file,
    // the temporary and the disc image are left out. Each entry then has an empty relative folder.
    JTFolderScan flat(root.path(), false);
    int media = 0;
    flat.onFile = [&](const JTFolderScan::Entry& entry) {
        ++media;
        EXPECT_TRUE(entry.relativeFolder.isEmpty());
    };
    ASSERT_TRUE(flat.scan());
    EXPECT_EQ(media, 1) << "without recursion only the folder's own files";
}

TEST(JTFolderScanTest, AWalkListsWithoutOpeningAndStopsWhenCancelled)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    // Every file holds the same plain text, so none of them is media.
    for (const char* name : { "1.mp4", "2.txt", "3.mp4", "4.mp4" })
        write(root, name, "anything");
    JTFolderScan walk(root.path(), true);
    QStringList listed;
    walk.onFile = [&](const JTFolderScan::Entry& entry) { listed << QFileInfo(entry.path).fileName(); };
    ASSERT_TRUE(walk.walk());
    // A walk reports every file in name order and judges none of them.
    EXPECT_EQ(listed, QStringList({ "1.mp4", "2.txt", "3.mp4", "4.mp4" })) << "a walk judges nothing";

    JTFolderScan cancelled(root.path(), true);
    listed.clear();
    cancelled.onFile = [&](const JTFolderScan::Entry& entry) {
        listed << QFileInfo(entry.path).fileName();
        // Cancelling from inside the callback stops the walk after the first file, and walk then
        // returns false.
        cancelled.cancel();
    };
    EXPECT_FALSE(cancelled.walk());
    EXPECT_EQ(listed, QStringList({ "1.mp4" }));
}
