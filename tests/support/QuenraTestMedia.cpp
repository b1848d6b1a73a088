/*
 * Makes test media files on demand and caches them in the test media folder. path looks a fixture
 * up in a static recipe table and first resolves the fixture's input fixtures by calling itself.
 * It names the output after a hash of the recipe's arguments and input paths. The file is produced
 * by the recipe's writer function or, when there is none, by running ffmpeg into a per-process
 * temporary name that is then renamed into place. A recursive mutex serialises generation within
 * one process, while the temporary names and the rename keep concurrent test programs apart. Some
 * writers build binary formats by hand: a DVD subpicture program stream, and a PNG whose small
 * compressed data describes a huge image.
 */
#include "QuenraTestMedia.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <vector>

namespace {

using Fixture = QuenraTestMedia::Fixture;
// Writes the fixture to `out`; `inputs` are the paths of the fixture's inputs.
using Writer = std::function<bool(const std::string& out, const std::vector<std::string>& inputs)>;

// One table row. A null writer means ffmpeg is run with the arguments.
struct FixtureRecipe {
    Fixture fixture;
    // Supplies the base name and suffix of the cached file, with the hash tag inserted between
    // them.
    const char* fileName;
    // Everything between "ffmpeg" and the output path; {0}, {1} ... stand for
    // the inputs. For written fixtures, a label that changes with the writer.
    const char* arguments;
    // Fixtures made first and passed to the writer or ffmpeg as paths in this order, so {0} is the
    // first.
    std::vector<Fixture> inputs;
    // When set, this is used instead of ffmpeg, and arguments only feed the cached name's hash.
    Writer writer;
};

// Truncates so a rerun overwrites. The result is false if the file could not be opened or the
// write left the stream failed.
bool writeBytes(const std::string& out, const std::string& bytes)
{
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// Captures the text by value, so the writer stays valid after the argument is gone.
Writer textWriter(std::string text)
{
    return [text](const std::string& out, const std::vector<std::string>&) { return writeBytes(out, text); };
}

bool writeRandomBytes(const std::string& out, const std::vector<std::string>&)
{
    // A fixed seed makes each run write the same 64 KiB.
    std::mt19937 generator(20240611);
    std::string bytes(64 * 1024, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator() & 0xff);
    return writeBytes(out, bytes);
}

// The first bytes of the input, as a download cut short leaves them: a share
// of its size, or a fixed count when `bytes` is set.
Writer firstPart(double share, qint64 bytes = 0)
{
    // Reads input 0. inputs.at throws if the recipe lists no input.
    return [share, bytes](const std::string& out, const std::vector<std::string>& inputs) {
        QFile source(QString::fromStdString(inputs.at(0)));
        if (!source.open(QIODevice::ReadOnly))
            return false;
        // With share 0.5 and a 1000-byte input, 500 bytes are read. A nonzero `bytes` overrides
        // the share, and the product is truncated toward zero.
        const QByteArray part = source.read(bytes > 0 ? bytes : qint64(double(source.size()) * share));
        return writeBytes(out, part.toStdString());
    };
}

// --- A DVD subtitle stream in an MPEG program stream -----------------------
// ffmpeg cannot turn text into bitmap subtitles, so the subpicture units are
// built here by hand and muxed by ffmpeg from this program stream.

void appendBigEndian(std::string& bytes, uint64_t value, int count)
{
    // Writes the low `count` bytes of value, highest first; for example 0x1234 with count 2 gives
    // 0x12 then 0x34. Higher bits are dropped.
    for (int i = count - 1; i >= 0; --i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// One subpicture unit: an opaque block of colour 1 from (x1, y1) to (x2, y2),
// shown at once and hidden after `durationMs`.
std::string subpictureUnit(int x1, int x2, int y1, int y2, int durationMs)
{
    // Coordinates are inclusive, so y1 180 to y2 219 gives 40 lines.
    const int height = y2 - y1 + 1;
    // Each line is the run "fill the rest of the line with colour 1".
    const std::string line("\x00\x01", 2);
    std::string topField, bottomField;
    // Even lines go to the top field and odd lines to the bottom. For 40 lines each field holds 20
    // lines of 2 bytes.
    for (int y = 0; y < height; ++y)
        (y % 2 == 0 ? topField : bottomField) += line;
    // Offsets count from the start of the final packet, whose 4-byte size and sequence-pointer
    // header precede the field data.
    const int topOffset = 4;
    const int bottomOffset = topOffset + static_cast<int>(topField.size());
    const int firstSequence = bottomOffset + static_cast<int>(bottomField.size());

    std::string commands;
    commands += std::string("\x03\x00\x10", 3);  // colours: pixel value 1 -> colour 1
    commands += std::string("\x04\x00\xF0", 3);  // alpha: pixel value 1 opaque, others clear
    commands.push_back(0x05);                    // display area
    // Packs four 12-bit coordinates into 6 bytes, x1 highest.
    appendBigEndian(commands, (uint64_t(x1) << 36) | (uint64_t(x2) << 24) | (uint64_t(y1) << 12) | y2, 6);
    commands.push_back(0x06);                    // field offsets
    appendBigEndian(commands, topOffset, 2);
    appendBigEndian(commands, bottomOffset, 2);
    commands += std::string("\x01\xFF", 2);      // start display, end of sequence
    // The first sequence is a 2-byte delay, a 2-byte next pointer and the commands. For 40 lines:
    // fields 80 bytes, firstSequence 84, commands 20 bytes, so secondSequence is 84 + 4 + 20 =
    // 108.
    const int secondSequence = firstSequence + 4 + static_cast<int>(commands.size());

    std::string unit;
    unit += topField + bottomField;
    // Delay 0, so the first sequence acts at the packet's PTS.
    appendBigEndian(unit, 0, 2);
    appendBigEndian(unit, secondSequence, 2);
    unit += commands;
    // Rounds up: 1000 ms gives (90000 + 1023) / 1024 = 88 ticks.
    appendBigEndian(unit, (durationMs * 90 + 1023) / 1024, 2);  // delay in 1024/90000 s
    appendBigEndian(unit, secondSequence, 2);                   // the last sequence points at itself
    unit += std::string("\x02\xFF", 2);                         // stop display

    std::string packet;
    // The size counts the 4 header bytes as well as the unit.
    appendBigEndian(packet, unit.size() + 4, 2);
    appendBigEndian(packet, firstSequence, 2);
    return packet + unit;
}

// MPEG-2 pack header. The 33-bit SCR base is split into 3, 15 and 15 bits between marker bits,
// with a zero extension and a final marker bit.
std::string packHeader(uint64_t scr)
{
    std::string header("\x00\x00\x01\xBA", 4);
    const uint64_t bits = (uint64_t(1) << 46) | (((scr >> 30) & 7) << 43) | (uint64_t(1) << 42) |
                          (((scr >> 15) & 0x7fff) << 27) | (uint64_t(1) << 26) | ((scr & 0x7fff) << 11) |
                          (uint64_t(1) << 10) | 1;
    appendBigEndian(header, bits, 6);
    // A 22-bit mux rate followed by two marker bits.
    appendBigEndian(header, (10080 << 2) | 3, 3);  // mux rate
    header.push_back(static_cast<char>(0xF8));     // no stuffing
    return header;
}

// A private-stream-1 packet of subpicture stream 0 at `pts` (90 kHz).
std::string subtitlePes(uint64_t pts, const std::string& unit)
{
    // PES header flags announcing a PTS only, with 5 header data bytes.
    std::string body("\x81\x80\x05", 3);
    // The 33-bit PTS is split 3/15/15 with a '0010' prefix and a marker bit after each part.
    const uint64_t stamp = (uint64_t(2) << 36) | (((pts >> 30) & 7) << 33) | (uint64_t(1) << 32) |
                           (((pts >> 15) & 0x7fff) << 17) | (uint64_t(1) << 16) | ((pts & 0x7fff) << 1) | 1;
    appendBigEndian(body, stamp, 5);
    // Sub-stream id byte that precedes the subpicture unit inside private stream 1.
    body.push_back(0x20);
    body += unit;
    std::string packet("\x00\x00\x01\xBD", 4);
    appendBigEndian(packet, body.size(), 2);
    return packet + body;
}

bool writeDvdSubtitleStream(const std::string& out, const std::vector<std::string>&)
{
    std::string stream;
    // First unit: shown at 0 s for 1 s near the bottom (y 180-219). Second: shown at 1.5 s (135000
    // / 90000) near the top, in a pack whose SCR is 1 s.
    stream += packHeader(0) + subtitlePes(0, subpictureUnit(40, 279, 180, 219, 1000));
    stream += packHeader(90000) + subtitlePes(135000, subpictureUnit(40, 279, 20, 59, 1000));
    // Program end code.
    stream += std::string("\x00\x00\x01\xB9", 4);
    return writeBytes(out, stream);
}

// --- A PNG too large to decode, written without holding its pixels --------

uint32_t crc32Of(const std::string& bytes)
{
    // Reflected CRC-32 computed bit by bit. 0u - (crc & 1) is all ones only when the low bit is
    // set, so the polynomial is applied only then.
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string pngChunk(const std::string& type, const std::string& data)
{
    std::string chunk;
    // The length counts the data only, while the CRC covers type and data.
    appendBigEndian(chunk, data.size(), 4);
    chunk += type + data;
    appendBigEndian(chunk, crc32Of(type + data), 4);
    return chunk;
}

// The zlib stream of `count` zero bytes: one block of fixed codes, a zero
// followed by copies of distance 1 (258 bytes each) and zeros for the rest.
std::string zlibOfZeros(uint64_t count)
{
    // zlib header for deflate data; 0x7801 is a multiple of 31, as the header check requires.
    std::string out("\x78\x01", 2);
    uint32_t buffer = 0;
    int filled = 0;
    // Deflate fills each byte from bit 0 upward, taking values least significant bit first.
    const auto bits = [&](uint32_t value, int n) {
        for (int i = 0; i < n; ++i) {
            buffer |= ((value >> i) & 1u) << filled;
            if (++filled == 8) {
                out.push_back(static_cast<char>(buffer));
                buffer = 0;
                filled = 0;
            }
        }
    };
    // Huffman codes go most significant bit first.
    const auto code = [&](uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i)
            bits((value >> i) & 1u, 1);
    };
    bits(1, 1);  // last block
    bits(1, 2);  // fixed codes
    uint64_t left = count;
    code(0x30, 8);  // literal 0
    // Each copy of distance 1 repeats the previous zero. For count 600: one literal, then two
    // copies (516 bytes) leave 83, which the loop below writes as literals, giving 600 in total.
    for (--left; left >= 258; left -= 258) {
        // 0xC5 is the 8-bit fixed code of length symbol 285, which means 258 with no extra bits.
        code(0xC5, 8);  // length 258
        // Distance code 0 means distance 1, with no extra bits.
        code(0, 5);     // distance 1
    }
    for (; left > 0; --left)
        code(0x30, 8);
    code(0, 7);  // end of block
    // Flushes the last partial byte, with its unused high bits left zero.
    if (filled > 0)
        out.push_back(static_cast<char>(buffer));
    // For all-zero data Adler's A stays 1 and B gains 1 per byte, so B is count mod 65521.
    appendBigEndian(out, ((count % 65521) << 16) | 1, 4);  // Adler-32 of zeros
    return out;
}

// A 30000 by 30000 image at 1 bit per pixel holds 112,530,000 filtered bytes. As 258-byte copies
// of 13 bits each, they compress to about 709 KB, so the file is written without ever holding the
// pixels.
bool writeOversizedPng(const std::string& out, const std::vector<std::string>&)
{
    constexpr uint32_t kSide = 30000;
    std::string header;
    appendBigEndian(header, kSide, 4);
    appendBigEndian(header, kSide, 4);
    header += std::string("\x01\x00\x00\x00\x00", 5);  // 1 bit grey, no interlace
    // Each row starts with filter byte 0, so the all-zero data decodes as unfiltered black rows: 1
    // + 3750 = 3751 bytes per row.
    const uint64_t rowBytes = 1 + (kSide + 7) / 8;        // filter byte, pixels
    return writeBytes(out, std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
                               + pngChunk("IDAT", zlibOfZeros(rowBytes * kSide)) + pngChunk("IEND", ""));
}

// Two one-second cues, starting at 0.5 s and 2 s.
const char* const kSrt =
    "1\n00:00:00,500 --> 00:00:01,500\nFirst line\n\n"
    "2\n00:00:02,000 --> 00:00:03,000\nSecond line\n";

// Two chapters in milliseconds, 0-2.5 s and 2.5-4 s, within the 4 s MkvTwoAudioSubtitle that maps
// them as input 4.
const char* const kChapters =
    ";FFMETADATA1\ntitle=Two Audio\n"
    "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=2500\ntitle=Opening\n"
    "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2500\nEND=4000\ntitle=Rest\n";

// Built once. Row order does not matter: rows are found by fixture, and inputs are resolved
// recursively by path.
const std::vector<FixtureRecipe>& recipes()
{
    using Q = QuenraTestMedia;
    static const std::vector<FixtureRecipe> table = {
        {Q::H264AacMp4, "h264_aac.mp4",
         "-f lavfi -i testsrc=size=320x240:rate=25:duration=3 -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 "
         "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac -ac 2 -metadata title=Quenra -movflags +faststart",
         {}, nullptr},
        {Q::Mp3WithCover, "cover.mp3",
         "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=3 -f lavfi -i color=c=red:size=64x64:duration=1 "
         "-map 0:a -map 1:v -frames:v 1 -c:a libmp3lame -c:v mjpeg -disposition:v attached_pic -id3v2_version 3 "
         "-metadata title=Cover -metadata artist=Quenra",
         {}, nullptr},
        {Q::MkvTwoAudioSubtitle, "two_audio_sub.mkv",
         "-f lavfi -i testsrc=size=320x240:rate=25:duration=4 -f lavfi -i sine=frequency=440:sample_rate=48000:duration=4 "
         "-f lavfi -i sine=frequency=880:sample_rate=22050:duration=4 -i {0} -i {1} "
         "-map 0:v -map 1:a -map 2:a -map 3:s -map_metadata 4 -map_chapters 4 "
         "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a:0 aac -ac:a:0 2 -c:a:1 libmp3lame -ac:a:1 1 -c:s srt "
         "-metadata:s:a:0 language=eng -metadata:s:a:1 language=fre",
         {Q::SubtitleSrt, Q::ChaptersMetadata}, nullptr},
        {Q::MkvDvdSubtitle, "dvdsub.mkv",
         "-f lavfi -i color=c=0x202020:size=320x240:rate=25:duration=3 -f mpeg -i {0} -map 0:v -map 1:s "
         "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:s copy",
         {Q::DvdSubtitleStream}, nullptr},
        {Q::RawH264, "raw.h264",
         "-f lavfi -i testsrc=size=320x240:rate=25:duration=10 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -f h264",
         {}, nullptr},
        {Q::VariableFrameRate, "vfr.mkv",
         "-f lavfi -i testsrc=size=320x240:rate=25:duration=2 -vf setpts='if(lt(N,25),N*0.04,1+(N-25)*0.12)/TB' "
         "-fps_mode vfr -c:v libx264 -preset ultrafast -pix_fmt yuv420p",
         {}, nullptr},
        {Q::Ac3Surround, "surround_51.ac3",
         "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 -af pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0 "
         "-c:a ac3 -b:a 384k",
         {}, nullptr},
        {Q::TruncatedMp4, "truncated.mp4", "first half v1", {Q::H264AacMp4}, firstPart(0.5)},
        {Q::Mp4IndexAtEnd, "index_at_end.mp4",
         "-f lavfi -i testsrc=size=320x240:rate=25:duration=8 -f lavfi -i sine=frequency=440:sample_rate=48000:duration=8 "
         "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac -ac 2",
         {}, nullptr},
        {Q::Mp4WithoutIndex, "without_index.mp4", "first 100 kB v1", {Q::Mp4IndexAtEnd}, firstPart(0, 100 * 1024)},
        {Q::TruncatedMkv, "truncated.mkv", "first 40 percent v1", {Q::GreyMarkerMkv}, firstPart(0.4)},
        {Q::ZeroBytes, "empty.mp4", "empty v1", {}, textWriter("")},
        {Q::TextAsMp4, "text.mp4", "text v1", {}, textWriter("This is not a video.\nJust a few lines of text.\n")},
        {Q::RandomBytes, "random.mp4", "random v1", {}, writeRandomBytes},
        {Q::NoDecoderStream, "ttml_only.mp4", "-i {0} -c:s ttml", {Q::SubtitleSrt}, nullptr},
        {Q::GreyMarkerMkv, "grey_marker.mkv",
         "-f lavfi -i color=c=0x808080:size=640x480:rate=25:duration=4,drawbox=x=40:y=40:w=32:h=32:color=white:t=fill "
         "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=4 -i {0} -map 0:v -map 1:a -map 2:s "
         "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac -ac 2 -c:s srt",
         {Q::SubtitleSrt}, nullptr},
        {Q::OversizedPng, "oversized.png", "30000 v1", {}, writeOversizedPng},
        {Q::AccountsAsSrt, "accounts.srt", "accounts v1", {},
         textWriter("root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n"
                    "nobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin\n")},
        {Q::SubtitleSrt, "subtitle.srt", "srt v1", {}, textWriter(kSrt)},
        {Q::ChaptersMetadata, "chapters.ffmeta", "chapters v1", {}, textWriter(kChapters)},
        {Q::DvdSubtitleStream, "dvdsub_spu.mpg", "spu v1", {}, writeDvdSubtitleStream},
    };
    return table;
}

// Linear search where the first matching row wins. Returns null for a fixture with no row.
const FixtureRecipe* recipeFor(Fixture fixture)
{
    for (const FixtureRecipe& recipe : recipes()) {
        if (recipe.fixture == fixture)
            return &recipe;
    }
    return nullptr;
}

// The recipe is part of the cached name, so changing a table line makes a
// new file instead of reusing a stale one.
QString cachedFileName(const FixtureRecipe& recipe, const std::vector<std::string>& inputs)
{
    // Input paths already carry their own tags, so changing an input's recipe also renames every
    // fixture made from it. The name keeps 8 hex digits, e.g. h264_aac-<tag>.mp4.
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(QByteArray(recipe.arguments));
    for (const std::string& input : inputs)
        hash.addData(QByteArray::fromStdString(input));
    const QFileInfo info(QString::fromUtf8(recipe.fileName));
    const QString tag = QString::fromLatin1(hash.result().toHex().left(8));
    return info.completeBaseName() + "-" + tag + "." + info.suffix();
}

QString temporaryName(const QString& finalName)
{
    // The process id plus a per-process counter keep concurrent writers apart, and the leading dot
    // hides the file in listings.
    static std::atomic<int> counter{0};
    return QString(".tmp-%1-%2-%3").arg(QCoreApplication::applicationPid()).arg(counter++).arg(finalName);
}

bool runFfmpeg(const FixtureRecipe& recipe, const std::vector<std::string>& inputs, const QString& out,
               std::string* error)
{
    // -nostdin keeps ffmpeg from reading the terminal, and -y lets it write over the output.
    QStringList argv = {"-hide_banner", "-nostdin", "-loglevel", "error", "-y"};
    // Split before the paths go in, so that a build folder with blanks in
    // its name stays one argument.
    for (QString argument : QProcess::splitCommand(QString::fromUtf8(recipe.arguments))) {
        for (size_t i = 0; i < inputs.size(); ++i)
            argument.replace(QString("{%1}").arg(i), QString::fromStdString(inputs[i]));
        argv << argument;
    }
    argv << out;

    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", argv);
    // Waits up to 30 s for the start and 180 s for the finish.
    if (!ffmpeg.waitForStarted(30000)) {
        *error = "ffmpeg could not be started";
        return false;
    }
    if (!ffmpeg.waitForFinished(180000)) {
        // The process is killed and reaped before the QProcess object goes away.
        ffmpeg.kill();
        ffmpeg.waitForFinished();
        *error = "ffmpeg did not finish in time";
        return false;
    }
    if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        *error = "ffmpeg " + argv.join(' ').toStdString() + " failed: " + ffmpeg.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// Recursive, because path calls itself for inputs while holding the lock.
std::recursive_mutex& generationMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

}  // namespace

std::string QuenraTestMedia::directory()
{
    // Creates the folder on every call. The folder comes from a compile-time macro.
    QDir().mkpath(QStringLiteral(QUENRA_TEST_MEDIA_DIR));
    return QUENRA_TEST_MEDIA_DIR;
}

std::string QuenraTestMedia::path(Fixture fixture)
{
    std::lock_guard<std::recursive_mutex> lock(generationMutex());
    const FixtureRecipe* recipe = recipeFor(fixture);
    if (!recipe) {
        // ADD_FAILURE records a non-fatal test failure, and callers get an empty string.
        ADD_FAILURE() << "No recipe for test media fixture " << fixture;
        return {};
    }
    std::vector<std::string> inputs;
    for (Fixture input : recipe->inputs) {
        // An empty input path ends the call at once, since the inner call has already reported the
        // failure.
        inputs.push_back(path(input));
        if (inputs.back().empty())
            return {};
    }

    const QDir folder(QString::fromStdString(directory()));
    const QString finalName = cachedFileName(*recipe, inputs);
    const QString finalPath = folder.absoluteFilePath(finalName);
    // Only complete files ever reach the final name, through the rename, so an existing one is
    // reused as it is.
    if (QFileInfo::exists(finalPath))
        return finalPath.toStdString();

    // Another test program may be making the same file: each writes its own
    // temporary file and the rename puts a complete file in place.
    const QString temporaryPath = folder.absoluteFilePath(temporaryName(finalName));
    // Writers report only a bool, so this message stands for any writer failure; runFfmpeg
    // replaces it.
    std::string error = "writing failed";
    const bool made = recipe->writer ? recipe->writer(temporaryPath.toStdString(), inputs)
                                     : runFfmpeg(*recipe, inputs, temporaryPath, &error);
    // On a failed write or rename the temporary file is removed. If the final file exists anyway,
    // another program made it first and that file is returned.
    if (!made || std::rename(temporaryPath.toLocal8Bit().constData(), finalPath.toLocal8Bit().constData()) != 0) {
        QFile::remove(temporaryPath);
        if (QFileInfo::exists(finalPath))
            return finalPath.toStdString();
        ADD_FAILURE() << "Could not make test media " << recipe->fileName << ": " << error;
        return {};
    }
    return finalPath.toStdString();
}

// Returns a fresh name per call under test-scratch in the build folder and removes any file
// already there. The file itself is not created.
std::string QuenraTestMedia::scratchPath(const std::string& name)
{
    static std::atomic<int> counter{0};
    const QString folder = QStringLiteral(QUENRA_BINARY_DIR "/test-scratch");
    QDir().mkpath(folder);
    const QString file = QString("%1-%2-%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(counter++)
                             .arg(QString::fromStdString(name));
    const QString full = QDir(folder).absoluteFilePath(file);
    QFile::remove(full);
    return full.toStdString();
}
