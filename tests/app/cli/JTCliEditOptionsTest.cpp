// quenra-cli convert with editing options, checked on the files it writes.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <map>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "QuenraTestCli.h"
#include "QuenraTestMedia.h"

namespace {

// Runs the program's convert with editing options on test clips and judges each written file by
// decoding it with ffprobe and ffmpeg: picture size, the luma of one frame, where the bright
// marker lies, RGB differences, mean audio volume, stream start times and per-frame checksums.
// convert gives each of its runs a fresh numbered folder in a scratch directory and returns the
// single file made there, and the fixture converts the clip once unedited so tests compare against
// that. A loopback Listener shows whether any name was fetched as an address. The fixture-free
// tests check that refused edits fail naming the reason and leave no output.
const QString kCli = QuenraTestCli::program();
// Picture size of the grey marker clip; the rotate and flip cases derive their expected sizes and
// marker positions from it, so a 90 degree turn expects 480x640.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

using ProgramRun = QuenraTestCli::Run;

// Every program run in this file goes through here, so all share the same third argument, 180000,
// and only the program, its arguments and the optional working folder vary.
ProgramRun runProgram(const QString& program, const QStringList& arguments, const QString& folder = QString())
{
    return QuenraTestCli::runProgram(program, arguments, 180000, folder);
}

QString input()
{
    return QString::fromStdString(QuenraTestMedia::path(QuenraTestMedia::GreyMarkerMkv));
}

// Converts `file` (default: the grey marker clip) with MKV Video into a new
// folder of `dir`, running in `workFolder` when given, and returns the
// output path, or empty on failure.
QString convert(const QTemporaryDir& dir, const QStringList& edits, const QString& file = input(),
                const QString& workFolder = QString())
{
    // Static, so the count runs across all tests of the binary: each call gets out1, out2 and so
    // on, never a folder an earlier call wrote into, which lets the one-file check below see only
    // this run's output.
    static int counter = 0;
    const QString folder = dir.filePath(QStringLiteral("out%1").arg(++counter));
    const ProgramRun run = runProgram(kCli, QStringList{"convert", "--preset", "0/2", "--out", folder} + edits + QStringList{file},
                                      workFolder);
    // EXPECT rather than ASSERT, so the caller goes on; the message carries the edits and both
    // output streams of the failed run.
    EXPECT_EQ(run.exitCode, 0) << edits.join(' ').toStdString() << "\n" << run.out.toStdString() << run.err.toStdString();
    const QStringList made = QDir(folder).entryList(QDir::Files);
    // Exactly one file counts as success; an empty path makes a later frameAt probe fail and hand
    // back a 0x0 picture.
    return made.size() == 1 ? QDir(folder).filePath(made.first()) : QString();
}

// One 8-bit luma plane stored row after row, one byte per pixel; at() reads column x of row y as
// 0..255 through uchar, and callers keep x below width and y below height.
struct Gray {
    int width = 0;
    int height = 0;
    QByteArray pixels;
    int at(int x, int y) const { return uchar(pixels.at(y * width + x)); }
};

// The luma of the frame shown at `seconds`.
Gray frameAt(const QString& file, double seconds)
{
    // Stays 0x0 with no pixels when the probe does not print exactly two comma-separated numbers.
    Gray gray;
    const ProgramRun probe = runProgram("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                             "stream=width,height", "-of", "csv=p=0", file});
    // The csv output with p=0 is a bare line such as "640,480", giving width and height in that
    // order.
    const QStringList size = probe.out.trimmed().split(',');
    if (size.size() != 2)
        return gray;
    gray.width = size[0].toInt();
    gray.height = size[1].toInt();
    // -ss before -i seeks the input, then one frame is decoded as raw gray bytes written to
    // stdout.
    const ProgramRun run = runProgram("ffmpeg", {"-v", "error", "-ss", QString::number(seconds), "-i", file, "-frames:v", "1",
                                          "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    gray.pixels = run.outBytes;
    // A whole frame is width*height bytes, 307200 for 640x480.
    EXPECT_EQ(gray.pixels.size(), gray.width * gray.height) << file.toStdString();
    return gray;
}

// Averages the half-open rectangle [x0,x1) x [y0,y1); a negative x1 or y1 means the right or
// bottom edge, so mean(g) covers the whole picture and mean(g, 100, 100, 164, 132) the 64x32 =
// 2048 pixels of the watermark rectangle.
double mean(const Gray& g, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1)
{
    x1 = x1 < 0 ? g.width : x1;
    y1 = y1 < 0 ? g.height : y1;
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            sum += g.at(x, y);
    // std::max keeps an empty rectangle from dividing by zero, so it gives 0.
    return sum / std::max(1, (x1 - x0) * (y1 - y0));
}

// Mean absolute luma difference of two pictures of one size inside (or, with
// outside = true, outside) a rectangle.
double difference(const Gray& a, const Gray& b, const QRect& rect, bool outside)
{
    // b is read at a's coordinates, so both pictures must have a's size.
    double sum = 0;
    int n = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            // The pixel is skipped when its membership in rect equals outside: with outside false
            // only pixels inside are summed, with true only those outside; QRect(300, 200, 240,
            // 60) contains x 300..539 and y 200..259.
            if (rect.contains(x, y) == outside)
                continue;
            sum += std::abs(a.at(x, y) - b.at(x, y));
            ++n;
        }
    }
    // With no pixel counted the result is 0 rather than a division by zero.
    return n ? sum / n : 0;
}

// Mean absolute difference of the RGB bytes of two files' frames at
// `seconds` (same size), so colour changes count too.
double colourDifference(const QString& a, const QString& b, double seconds)
{
    // rgb24 gives three bytes per pixel, so a changed hue or saturation shows even where luma
    // stays the same.
    auto rgb = [seconds](const QString& file) {
        return runProgram("ffmpeg", {"-v", "error", "-ss", QString::number(seconds), "-i", file, "-frames:v", "1", "-f",
                                     "rawvideo", "-pix_fmt", "rgb24", "-"})
            .outBytes;
    };
    const QByteArray x = rgb(a);
    const QByteArray y = rgb(b);
    EXPECT_EQ(x.size(), y.size());
    double sum = 0;
    // Sums over the shorter buffer but divides by x's size; an empty x gives 0.
    for (int k = 0; k < std::min(x.size(), y.size()); ++k)
        sum += std::abs(int(uchar(x[k])) - int(uchar(y[k])));
    return x.isEmpty() ? 0 : sum / x.size();
}

// Centroid of every pixel brighter than 200, found with integer division; the tests expect it near
// (56, 56) in the unedited picture, and with no bright pixel it returns (-1, -1), which fails any
// EXPECT_NEAR against a real position.
QPoint markerCentre(const Gray& g)
{
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.at(x, y) > 200) {
                sx += x;
                sy += y;
                ++n;
            }
    return n ? QPoint(int(sx / n), int(sy / n)) : QPoint(-1, -1);
}

double meanVolume(const QString& file, const QStringList& window = {})
{
    // The window arguments come before -i, so -ss and -t act as input options and only that span
    // is decoded; -vn drops the picture and -nostats keeps progress lines out of stderr, where
    // volumedetect prints its result.
    const ProgramRun run = runProgram("ffmpeg", QStringList{"-v", "info", "-nostats"} + window
                                             + QStringList{"-i", file, "-vn", "-af", "volumedetect", "-f", "null", "-"});
    // Captures a number such as -20.5 from a line like "mean_volume: -20.5 dB".
    const QRegularExpressionMatch match = QRegularExpression("mean_volume: (-?[0-9.]+) dB").match(run.err);
    EXPECT_TRUE(match.hasMatch()) << run.err.toStdString();
    return match.captured(1).toDouble();
}

double streamStart(const QString& file, const char* stream)
{
    // start_time of the chosen stream ("v:0" or "a:0") is printed in seconds.
    const ProgramRun run = runProgram("ffprobe", {"-v", "error", "-select_streams", stream, "-show_entries",
                                           "stream=start_time", "-of", "csv=p=0", file});
    return run.out.trimmed().toDouble();
}

QString framemd5(const QString& file)
{
    // framemd5 prints one line per decoded video frame with its checksum, so two equal texts mean
    // the same frames with the same timestamps.
    return runProgram("ffmpeg", {"-v", "error", "-i", file, "-map", "0:v", "-f", "framemd5", "-"}).out;
}

// A TCP port on 127.0.0.1 that answers nothing; it tells whether anyone
// knocked, which reading an edit's files never may.
class Listener {
public:
    Listener()
    {
        // The address is zeroed, so its port is 0 and bind picks a free loopback port, which
        // getsockname then reads back into m_port.
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        EXPECT_EQ(bind(m_fd, reinterpret_cast<sockaddr*>(&address), size), 0);
        // Nothing ever calls accept, so any connection made during a test stays queued in the
        // backlog of 8 until knocked() looks.
        EXPECT_EQ(listen(m_fd, 8), 0);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
    }
    ~Listener() { close(m_fd); }
    // Copying is deleted because two copies would close the same descriptor.
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    QString url(const QString& name) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(name); }
    // The same name as a path below the current folder.
    QString localPath(const QString& folder, const QString& name) const
    {
        return QStringLiteral("%1/http:/127.0.0.1:%2/%3").arg(folder).arg(m_port).arg(name);
    }
    bool knocked() const
    {
        // Timeout 0 makes poll return at once; a listening socket reports POLLIN while a
        // connection waits to be accepted.
        pollfd waiting{m_fd, POLLIN, 0};
        return poll(&waiting, 1, 0) > 0;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

// A white 64x32 PNG at `path` (folders made as needed).
void writeWhiteLogo(const QString& path)
{
    // Fully opaque white, so where it is drawn at opacity 100 the tests expect a mean luma above
    // 230.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage logo(64, 32, QImage::Format_ARGB32);
    logo.fill(QColor(255, 255, 255));
    EXPECT_TRUE(logo.save(path, "PNG")) << path.toStdString();
}

void copyInto(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    // QFile::copy does not overwrite an existing file, so any old copy is removed first.
    QFile::remove(to);
    EXPECT_TRUE(QFile::copy(from, to)) << to.toStdString();
}

// `file` with every copy of the text `from` (a stored path) replaced by
// `to`, padded with zeros to the same length.
void replaceStoredText(const QString& file, const QByteArray& from, const QByteArray& to)
{
    // Opened ReadWrite and rewritten from offset 0 with the same number of bytes, so the file
    // keeps its size and every byte is overwritten.
    QFile edit(file);
    ASSERT_TRUE(edit.open(QIODevice::ReadWrite));
    QByteArray bytes = edit.readAll();
    ASSERT_TRUE(bytes.contains(from));
    // The ASSERT macros return from this void helper on failure; the new text may not be longer
    // than the old.
    ASSERT_LE(to.size(), from.size());
    // Each copy keeps its length: a 30-byte path replaced by a 26-byte address gets 4 zero bytes
    // after it, so nothing after it moves.
    bytes.replace(from, to + QByteArray(from.size() - to.size(), '\0'));
    edit.seek(0);
    edit.write(bytes);
}

class JTCliEditTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite: the scratch folder and the unedited conversion
    // of the clip are shared by every test, which compares its own outputs against s_plain.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir(QString::fromStdString(QuenraTestMedia::scratchPath("cli-edit-XXXXXX")));
        s_plain = new QString(convert(*s_dir, {}));
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir removes the scratch folder with all outputs the suite wrote.
        delete s_plain;
        delete s_dir;
    }
    static QTemporaryDir* s_dir;
    static QString* s_plain;
};

QTemporaryDir* JTCliEditTest::s_dir = nullptr;
QString* JTCliEditTest::s_plain = nullptr;

} // namespace

TEST_F(JTCliEditTest, CropGivesTheCroppedPicture)
{
    // The four numbers are left, top, width and height, so the marker moves left by 20 and up by
    // 24: from (56, 56) to about (36, 32).
    const QString out = convert(*s_dir, {"--crop", "20,24,400,300"});
    const Gray g = frameAt(out, 1.0);
    ASSERT_EQ(g.width, 400);
    ASSERT_EQ(g.height, 300);
    const QPoint marker = markerCentre(g);
    EXPECT_NEAR(marker.x(), 56 - 20, 3);
    EXPECT_NEAR(marker.y(), 56 - 24, 3) << "the top is measured from the top edge";

    // 600 wide at 16:9 is 600 * 9 / 16 = 337.5 rows high, which the program gives as 336.
    const Gray ratio = frameAt(convert(*s_dir, {"--crop", "0,0,600,400", "--crop-ratio", "16:9"}), 1.0);
    EXPECT_EQ(ratio.width, 600);
    EXPECT_EQ(ratio.height, 336) << "337 rounded down to even";
}

TEST_F(JTCliEditTest, RotateAndFlipMoveTheMarker)
{
    struct Case {
        QStringList edits;
        int width, height;
        QPoint marker;
    };
    // A clockwise quarter turn moves (x, y) to (479 - y, x), so (56, 56) lands at (423, 56) in a
    // 480x640 picture; a half turn gives (583, 423), a horizontal flip (583, 56), and both flips
    // together the same as the half turn.
    const Case cases[] = {
        {{"--rotate", "90"}, kHeight, kWidth, QPoint(kHeight - 1 - 56, 56)},
        {{"--rotate", "180"}, kWidth, kHeight, QPoint(kWidth - 1 - 56, kHeight - 1 - 56)},
        {{"--flip", "h"}, kWidth, kHeight, QPoint(kWidth - 1 - 56, 56)},
        {{"--flip", "h", "--flip", "v"}, kWidth, kHeight, QPoint(kWidth - 1 - 56, kHeight - 1 - 56)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edits.join(' ').toStdString());
        const Gray g = frameAt(convert(*s_dir, c.edits), 1.0);
        ASSERT_EQ(g.width, c.width);
        ASSERT_EQ(g.height, c.height);
        const QPoint marker = markerCentre(g);
        EXPECT_NEAR(marker.x(), c.marker.x(), 3);
        // Three pixels of tolerance on each axis allow for scaling and for the integer centroid.
        EXPECT_NEAR(marker.y(), c.marker.y(), 3);
    }
}

TEST_F(JTCliEditTest, BrightnessRaisesTheMeanLuma)
{
    const double plain = mean(frameAt(*s_plain, 1.0));
    const double bright = mean(frameAt(convert(*s_dir, {"--brightness", "50"}), 1.0));
    // Brightness 50 must lift the mean by more than 60 luma levels; brightness -30 with contrast
    // 800 must lower it by more than 30.
    EXPECT_GT(bright, plain + 60);
    const double dark = mean(frameAt(convert(*s_dir, {"--brightness", "-30", "--contrast", "800"}), 1.0));
    EXPECT_LT(dark, plain - 30);
}

// Each effect configures and changes a colourful picture; deinterlacing
// keeps all but the frame its filter holds back.
TEST_F(JTCliEditTest, EveryEffectChangesThePicture)
{
    // The clip for this test, 320x240 with colour, so hue, vibrance and saturation have something
    // to change; its unedited conversion is the reference.
    const QString colourful = QString::fromStdString(QuenraTestMedia::path(QuenraTestMedia::H264AacMp4));
    const QString plain = convert(*s_dir, {}, colourful);
    const QStringList effects[] = {{"--hue", "300"},        {"--vibrance", "150"}, {"--vignette", "100"},
                                   {"--sharpen", "-1500"},  {"--saturation", "0"}, {"--contrast", "500"},
                                   {"--deinterlace"}};
    for (const QStringList& edits : effects) {
        SCOPED_TRACE(edits.join(' ').toStdString());
        const QString out = convert(*s_dir, edits, colourful);
        // Deinterlacing may leave the picture of a frame alike, so it is judged by the frame count
        // ffprobe reads instead of by pixels.
        if (edits.first() == "--deinterlace") {
            const ProgramRun count = runProgram("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0",
                                                            "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", out});
            EXPECT_GE(count.out.trimmed().toInt(), 73);
            continue;
        }
        // The mean RGB byte difference at one second must exceed 1.0 for each of the other
        // effects.
        EXPECT_GT(colourDifference(plain, out, 1.0), 1.0);
    }
}

TEST_F(JTCliEditTest, TextWaterMarkChangesOnlyItsRectangle)
{
    const QRect rect(300, 200, 240, 60);
    // The text is white at opacity 100 inside the rectangle 300,200,240,60, given as left, top,
    // width and height.
    const QString out = convert(*s_dir, {"--watermark-text", "Quenra, 1:2", "--watermark-color", "#ffffff",
                                         "--watermark-rect", "300,200,240,60", "--watermark-opacity", "100"});
    const Gray plain = frameAt(*s_plain, 1.0);
    const Gray marked = frameAt(out, 1.0);
    ASSERT_EQ(marked.width, kWidth);
    EXPECT_GT(difference(plain, marked, rect, false), 8.0);
    // The rectangle grown by 4 pixels on each side is left out, so only pixels at least that far
    // from it must stay practically unchanged.
    EXPECT_LT(difference(plain, marked, rect.adjusted(-4, -4, 4, 4), true), 0.5);
}

TEST_F(JTCliEditTest, SubtitleBurnsOnlyWhileACueIsShown)
{
    const Gray plainCue = frameAt(*s_plain, 1.0);
    const Gray plainGap = frameAt(*s_plain, 1.75);
    // A subtitle file given by path and the input's own subtitle stream 1 must burn in alike.
    for (const QStringList& edits :
         {QStringList{"--subtitle", QString::fromStdString(QuenraTestMedia::path(QuenraTestMedia::SubtitleSrt))},
          QStringList{"--subtitle-stream", "1"}}) {
        SCOPED_TRACE(edits.join(' ').toStdString());
        const QString out = convert(*s_dir, edits);
        const QRect all(0, 0, kWidth, kHeight);
        EXPECT_GT(difference(plainCue, frameAt(out, 1.0), all, false), 0.3) << "cue shown 0.5-1.5 s";
        // At 1.75 seconds no cue is shown, so the frame must match the unedited one almost
        // exactly.
        EXPECT_LT(difference(plainGap, frameAt(out, 1.75), all, false), 0.05) << "no cue at 1.75 s";
    }
}

TEST_F(JTCliEditTest, VolumeAndFades)
{
    const double plain = meanVolume(*s_plain);
    // Volume 50 halves the amplitude: 20 * log10(0.5) = -6.02 dB, allowed within one dB.
    EXPECT_NEAR(meanVolume(convert(*s_dir, {"--volume", "50"})) - plain, -6.0, 1.0);

    const QString faded = convert(*s_dir, {"--fade-in", "2", "--fade-out", "1"});
    // The first 0.1 s lies at the start of the 2 s fade-in, 2.2 to 2.7 s lies after it, and from
    // 3.85 s lies in the last second of the fade-out.
    const double head = meanVolume(faded, {"-t", "0.1"});
    const double middle = meanVolume(faded, {"-ss", "2.2", "-t", "0.5"});
    const double tail = meanVolume(faded, {"-ss", "3.85"});
    EXPECT_LT(head, plain - 25) << "a fade-in starts silent";
    EXPECT_NEAR(middle, plain, 1.0);
    EXPECT_LT(tail, plain - 15) << "faded out at the end";
}

TEST_F(JTCliEditTest, WindowWithEditsStartsBothStreamsAtZero)
{
    // A window from 1 to 3 seconds together with picture and sound edits.
    const QString out = convert(*s_dir, {"--start", "1", "--end", "3", "--brightness", "20", "--fade-in", "1",
                                         "--volume", "120"});
    // Both streams of the cut output must start at 0, within 0.1 s.
    EXPECT_NEAR(streamStart(out, "v:0"), 0.0, 0.1);
    EXPECT_NEAR(streamStart(out, "a:0"), 0.0, 0.1);
    // The first 0.05 s must be more than 20 dB quieter than 1.2 to 1.7 s, so the fade-in counts
    // from the output's start, not the input's.
    EXPECT_LT(meanVolume(out, {"-t", "0.05"}), meanVolume(out, {"-ss", "1.2", "-t", "0.5"}) - 20)
        << "the fade starts where the output starts";
}

TEST_F(JTCliEditTest, SavedEditGivesTheSameOutput)
{
    const QString saved = s_dir->filePath("context.data");
    const QStringList edits{"--crop", "8,8,480,360", "--rotate", "270", "--saturation", "150", "--watermark-text", "Q",
                            "--volume", "80", "--fade-out", "2", "--start", "0.5"};
    // The first run edits and also saves the edit; the second run gives only --edit and must
    // rebuild the same output from the file.
    const QString direct = convert(*s_dir, edits + QStringList{"--save-edit", saved});
    ASSERT_TRUE(QFileInfo(saved).isFile());
    const QString replayed = convert(*s_dir, {"--edit", saved});
    // Cropping to 480x360 then turning by 270 degrees leaves a picture 360 wide.
    EXPECT_EQ(frameAt(replayed, 1.0).width, 360);
    EXPECT_TRUE(framemd5(direct) == framemd5(replayed));
    EXPECT_NEAR(meanVolume(direct), meanVolume(replayed), 0.1);
}

TEST_F(JTCliEditTest, AwkwardPathsForWaterMarkAndSubtitle)
{
    QImage logo(64, 32, QImage::Format_ARGB32);
    logo.fill(QColor(255, 255, 255));
    const QString srt = QString::fromStdString(QuenraTestMedia::path(QuenraTestMedia::SubtitleSrt));
    const QRect rect(100, 100, 64, 32);
    const Gray plain = frameAt(*s_plain, 1.0);
    // Each name holds spaces, commas, semicolons, quotes, brackets, a backslash, an equals sign or
    // a colon, and is used for a folder and for both files inside it.
    for (const char* name : {"with space", "comma,semi;colon", "it's [odd]", "back\\slash = x", "at 10:30"}) {
        SCOPED_TRACE(name);
        const QString folder = s_dir->filePath(QString::fromUtf8(name));
        QDir().mkpath(folder);
        const QString image = folder + "/" + QString::fromUtf8(name) + ".png";
        const QString subtitle = folder + "/" + QString::fromUtf8(name) + ".srt";
        ASSERT_TRUE(logo.save(image, "PNG"));
        // QFile::copy does not overwrite, so an old subtitle file of the same name is removed
        // first.
        QFile::remove(subtitle);
        ASSERT_TRUE(QFile::copy(srt, subtitle));
        const Gray marked = frameAt(convert(*s_dir, {"--watermark-image", image, "--watermark-rect", "100,100,64,32",
                                                     "--watermark-opacity", "100", "--subtitle", subtitle}),
                                    1.0);
        // The white logo inside 100,100,64,32 shows as a mean luma above 230.
        EXPECT_GT(mean(marked, 100, 100, 164, 132), 230) << "watermark drawn";
        // Outside the grown logo rectangle the picture must differ from the unedited one, which
        // only the burnt-in subtitle can cause.
        EXPECT_GT(difference(plain, marked, rect.adjusted(-4, -4, 4, 4), true), 0.3) << "subtitle burnt in";
    }
}

// Names that lost their edit once are local files like any other: a
// relative name with ':', one past 511 bytes, and an address, which names a
// path below the current folder. The edit shows, and nothing is fetched.
TEST_F(JTCliEditTest, NamesAreLocalFilesAndTheirEditShows)
{
    Listener listener;
    const QString work = s_dir->filePath("names");
    const QString srt = QString::fromStdString(QuenraTestMedia::path(QuenraTestMedia::SubtitleSrt));
    // Every file is placed under work, which each conversion below uses as its working folder, so
    // relative names resolve there.
    copyInto(srt, work + "/cues:1.srt");
    // "file:" is no protocol here: the bytes of "cues.srt" would burn nothing.
    copyInto(srt, work + "/file:cues.srt");
    // cues.srt holds random bytes, so a subtitle burnt in proves the named file was read and not
    // this one.
    copyInto(QString::fromStdString(QuenraTestMedia::path(QuenraTestMedia::RandomBytes)), work + "/cues.srt");
    // These are the files that the listener's addresses name when read as paths below work.
    copyInto(srt, listener.localPath(work, "net.srt"));
    writeWhiteLogo(listener.localPath(work, "logo.png"));
    QString deep = work;
    // Adds 101 characters per step until the path reaches 600, so the subtitle's full name is
    // longer than 511 bytes.
    while (deep.size() < 600)
        deep += "/" + QString(100, QLatin1Char('d'));
    copyInto(srt, deep + "/cues.srt");

    struct Case {
        const char* name;
        QStringList edits;
        bool subtitle;
    };
    const Case cases[] = {
        {"relative name with ':'", {"--subtitle", "cues:1.srt"}, true},
        {"name that starts like a protocol", {"--subtitle", "file:cues.srt"}, true},
        {"name of more than 511 bytes", {"--subtitle", deep + "/cues.srt"}, true},
        {"address of a subtitle", {"--subtitle", listener.url("net.srt")}, true},
        {"address of a picture",
         {"--watermark-image", listener.url("logo.png"), "--watermark-rect", "100,100,64,32", "--watermark-opacity", "100"},
         false},
    };
    const Gray plain = frameAt(*s_plain, 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs with work as the working folder, so relative and address-like names are looked up
        // in it.
        const Gray edited = frameAt(convert(*s_dir, c.edits, input(), work), 1.0);
        ASSERT_EQ(edited.width, kWidth);
        if (c.subtitle)
            EXPECT_GT(difference(plain, edited, QRect(0, 0, kWidth, kHeight), false), 0.3) << "subtitle burnt in";
        else
            EXPECT_GT(mean(edited, 100, 100, 164, 132), 230) << "watermark drawn";
    }
    // Any attempt to fetch an address during the cases would have left a connection queued here.
    EXPECT_FALSE(listener.knocked());
}

// Every edit that cannot be applied fails the conversion with a reason that
// names it, before anything is converted: no "done" with a picture the edit
// never reached, no file left, no name opened as anything but a local
// regular file.
TEST(JTCliEditOptions, EditsThatCannotBeAppliedAreRefusedWithTheReason)
{
    using Q = QuenraTestMedia;
    // Runs without the fixture, so it makes its own scratch folder and listener.
    QTemporaryDir dir(QString::fromStdString(Q::scratchPath("cli-edit-refused-XXXXXX")));
    Listener listener;
    const QString fifo = dir.filePath("cues.srt");
    // A FIFO named like a subtitle and an edit file; opening one for reading blocks until a writer
    // appears, so the program must refuse it by its type.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    copyInto(QString::fromStdString(Q::path(Q::SubtitleSrt)), dir.filePath("other.srt"));
    const QString logo = dir.filePath("logo.png");
    writeWhiteLogo(logo);
    // A saved edit whose watermark names an address.
    const QString addressEdit = dir.filePath("address.data");
    // A real run saves an edit with a local watermark path, which replaceStoredText then turns
    // into the listener's address inside the saved file.
    ASSERT_EQ(runProgram(kCli, {"convert", "--preset", "0/2", "--out", dir.filePath("made"), "--watermark-image", logo,
                                "--save-edit", addressEdit, input()})
                  .exitCode,
              0);
    replaceStoredText(addressEdit, QFile::encodeName(logo), listener.url("logo.png").toUtf8());
    const QString random = QString::fromStdString(Q::path(Q::RandomBytes));
    const QString accounts = QString::fromStdString(Q::path(Q::AccountsAsSrt));
    const QString oversized = QString::fromStdString(Q::path(Q::OversizedPng));
    const QString small = QString::fromStdString(Q::path(Q::H264AacMp4));
    const QString dvd = QString::fromStdString(Q::path(Q::MkvDvdSubtitle));

    struct Case {
        const char* name;
        QStringList edits;
        QString said;
        // Most cases convert the marker clip; the crop case uses the 320x240 clip and the
        // picture-subtitle case the clip with DVD subtitles.
        QString file = input();
    };
    const Case cases[] = {
        {"subtitle of random bytes", {"--subtitle", random}, "--subtitle " + random + ": cannot be read ("},
        {"subtitle of accounts", {"--subtitle", accounts}, "--subtitle " + accounts + ": cannot be read ("},
        {"subtitle that is a FIFO", {"--subtitle", fifo}, "--subtitle " + fifo + ": is a FIFO, not a regular file"},
        {"protocol prefix", {"--subtitle", "file:other.srt"}, "--subtitle file:other.srt: does not exist"},
        {"address", {"--subtitle", listener.url("net.srt")}, "--subtitle " + listener.url("net.srt") + ": does not exist"},
        {"picture subtitles", {"--subtitle-stream", "1"},
         "subtitle stream 1 of " + dvd + ": holds picture subtitles; only text subtitles can be burnt in", dvd},
        {"30000x30000 watermark", {"--watermark-image", oversized},
         "--watermark-image " + oversized + ": is 30000x30000 pixels, more than the 16384x16384 a watermark may have"},
        {"watermark rectangle of 100000x100000", {"--watermark-image", logo, "--watermark-rect", "0,0,100000,100000"},
         "the watermark picture " + logo + ": its rectangle of 100000x100000 pixels is not between 1x1 and 16384x16384"},
        {"watermark wholly outside", {"--watermark-image", logo, "--watermark-rect", "700,500,64,32"},
         "its rectangle 700,500 64x32 lies wholly outside the 640x480 picture"},
        {"blank watermark text", {"--watermark-text", " "}, "--watermark-text needs text that shows, not \" \""},
        {"crop past the int range", {"--crop", "2147483647,2147483647,100,100"},
         "--crop 2147483647,2147483647,100,100 does not fit the 320x240 picture", small},
        {"edit file that is a FIFO", {"--edit", fifo},
         "--edit " + fifo + " holds no saved editing context (is a FIFO, not a regular file)"},
        {"edit file naming an address", {"--edit", addressEdit},
         "the watermark picture " + listener.url("logo.png") + ": does not exist"},
        {"edit saved to a device", {"--brightness", "10", "--save-edit", "/dev/full"},
         "--save-edit /dev/full: is a character device, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir.filePath("out");
        // The working folder is dir, where other.srt lies, so "file:other.srt" would be found if
        // the prefix were taken as a protocol.
        const ProgramRun run =
            runProgram(kCli, QStringList{"convert", "--preset", "0/2", "--out", out} + c.edits + QStringList{c.file},
                       dir.path());
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.err.contains(c.said) || run.out.contains(c.said)) << run.err.toStdString() << run.out.toStdString();
        // No "  done " line and an empty out folder show the run stopped before converting
        // anything.
        EXPECT_FALSE(run.out.contains("  done ")) << run.out.toStdString();
        EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
    }
    EXPECT_FALSE(listener.knocked());
}

// --save-edit on a disk that fills up part way: the run fails saying so, and
// the file of that name keeps what it held; --edit never meets a cut file.
TEST(JTCliEditOptions, SavedEditIsWrittenWholeOrNotAtAll)
{
    QTemporaryDir dir(QString::fromStdString(QuenraTestMedia::scratchPath("cli-edit-full-XXXXXX")));
    const QString saved = dir.filePath("context.data");
    QFile old(saved);
    // The file is first given known content, which must survive the failed save byte for byte.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the edit saved before");
    old.close();
    // Files may grow to 16 KiB; a saved edit holds more.
    const ProgramRun run = runProgram(
        "bash", {"-c", "trap '' XFSZ; ulimit -f 16; exec \"$0\" \"$@\"", kCli, "convert", "--preset", "0/2", "--out",
                 dir.filePath("out"), "--brightness", "10", "--save-edit", saved, input()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains("cannot write --save-edit " + saved)) << run.out.toStdString() << run.err.toStdString();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the edit saved before"));
    // Hidden files are listed too, so no temporary file left next to the saved edit goes unseen;
    // the out folder is no file and is not listed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"context.data"});
}

TEST(JTCliEditOptions, ValuesOutsideTheirRangeAreErrorsNamingIt)
{
    struct Case {
        QStringList args;
        const char* message;
    };
    // Each message is a substring the error must contain; a value that is no number, as "x" for
    // saturation, must name the range too.
    const Case cases[] = {
        {{"--brightness", "101"}, "-100..100"},
        {{"--contrast", "-1"}, "0..1000"},
        {{"--saturation", "x"}, "0..300"},
        {{"--watermark-opacity", "111", "--watermark-text", "a"}, "0..110"},
        {{"--volume", "200"}, "0..199"},
        {{"--rotate", "45"}, "90, 180 or 270"},
        {{"--flip", "d"}, "h or v"},
        {{"--crop", "0,0,10,10"}, "at least 50"},
        {{"--crop", "1,2,3"}, "LEFT,TOP,WIDTH,HEIGHT"},
        {{"--crop-ratio", "3:2"}, "keep, 16:9, 4:3 or free"},
        {{"--crop", "600,0,100,100"}, "does not fit the 640x480 picture"},
        {{"--subtitle", "/nonexistent/x.srt"}, "does not exist"},
        {{"--subtitle-stream", "2"}, "has 1 subtitle stream"},
        {{"--edit", "/nonexistent/context.data"}, "holds no saved editing context"},
        {{"--watermark-text", "a", "--watermark-image", "b.png"}, "cannot be used together"},
    };
    QTemporaryDir dir(QString::fromStdString(QuenraTestMedia::scratchPath("cli-edit-errors-XXXXXX")));
    // Every case converts into the same folder, since none may get as far as writing.
    for (const Case& c : cases) {
        const ProgramRun run = runProgram(kCli, QStringList{"convert", "--preset", "0/2", "--out", dir.path()} + c.args
                                             + QStringList{input()});
        EXPECT_NE(run.exitCode, 0) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message)) || run.out.contains(QString::fromUtf8(c.message)))
            << c.args.join(' ').toStdString() << "\n" << run.err.toStdString() << run.out.toStdString();
    }
    // The help for convert must name every editing option, some with their argument form.
    const ProgramRun help = runProgram(kCli, {"help", "convert"});
    for (const char* option : {"--crop L,T,W,H", "--crop-ratio", "--rotate", "--flip", "--brightness", "--contrast",
                               "--saturation", "--hue", "--sharpen", "--vignette", "--vibrance", "--deinterlace",
                               "--watermark-text", "--watermark-image", "--watermark-rect", "--watermark-opacity",
                               "--subtitle FILE", "--subtitle-stream", "--volume", "--fade-in", "--fade-out",
                               "--edit FILE", "--save-edit"})
        EXPECT_TRUE(help.out.contains(QString::fromUtf8(option))) << option;
}
