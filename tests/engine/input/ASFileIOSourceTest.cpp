/*
 * Exercises ASFileIOSource and ASMetadata against fixture media and checks the results against
 * what libavformat reports directly. Most tests open a fixture, then read packets through the
 * per-type getters, which return null once a stream is exhausted. Packets the source hands out
 * belong to the caller and are freed after use. The one exception is a seek marker: isSeekPacket
 * identifies it, and it is never freed. The remaining tests cover stream numbering, seeking,
 * metadata and cover pictures, how source names are split, and refusal of inputs that are not
 * regular files.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <chrono>
#include <cstring>
#include <future>
#include <map>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "ASFileIOSource.h"
#include "ASLocalFile.h"
#include "ASMetadata.h"
#include "QuenraTestMedia.h"
#include "QuenraTestRef.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

using FileSource = quenratest::Ref<ASFileIOSource>;

// Opens the fixture in the mode used throughout these tests. A failed open is recorded as a
// non-fatal expectation that names the path, so the caller still gets the source and goes on
// checking it.
FileSource openSource(QuenraTestMedia::Fixture fixture)
{
    const std::string path = QuenraTestMedia::path(fixture);
    FileSource source(new ASFileIOSource(path.c_str()));
    EXPECT_GE(source->openIOSource(true), 0) << path;
    return source;
}

// Getters return const pointers, but av_packet_free needs a mutable pointer-to-pointer, hence the
// cast. Null and seek markers are left alone because the caller owns neither.
void freePacket(const AVPacket* packet)
{
    if (packet && !ASIOSource::isSeekPacket(packet)) {
        AVPacket* owned = const_cast<AVPacket*>(packet);
        av_packet_free(&owned);
    }
}

// Every packet of every stream in file order, read directly with FFmpeg.
std::map<int, std::vector<int64_t>> referencePacketTimes(const std::string& path)
{
    std::map<int, std::vector<int64_t>> times;
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0)
        return times;
    // The result is ignored; a failure here still leaves the read loop below to list whatever
    // packets av_read_frame yields.
    avformat_find_stream_info(context, nullptr);
    AVPacket* packet = av_packet_alloc();
    // av_read_frame yields packets in file order, so each stream's vector ends up in decode order.
    // Unreferencing after each read lets the single allocation be reused.
    while (av_read_frame(context, packet) >= 0) {
        // Indexing the map creates a stream's vector on first sight. A stream with no packets
        // yields an empty vector when a test looks it up.
        times[packet->stream_index].push_back(packet->dts);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
    return times;
}

using PacketGetter = const AVPacket* (ASIOSource::*)();

// Drains one kind of packet from the source, recording decode timestamps.
std::vector<int64_t> drain(ASIOSource* source, PacketGetter getter, int* markers = nullptr)
{
    std::vector<int64_t> times;
    // A null packet ends the loop; it stands for the end of this stream, or for no current stream
    // of this kind.
    while (const AVPacket* packet = (source->*getter)()) {
        // Markers carry no timestamp worth comparing and are not owned by the reader, so they are
        // only counted.
        if (ASIOSource::isSeekPacket(packet)) {
            if (markers)
                ++*markers;
            continue;
        }
        times.push_back(packet->dts);
        freePacket(packet);
    }
    return times;
}

// The fixture has streams video 0, audio 1, audio 2 and subtitle 3.
TEST(ASFileIOSourceTest, ConvertsBetweenContainerIndicesAndPerTypeOrdinals)
{
    FileSource source = openSource(QuenraTestMedia::MkvTwoAudioSubtitle);
    ASFileIOSource* s = source.get();
    // Streams are video, audio, audio, subtitle.
    struct Case {
        const char* name;
        unsigned (ASFileIOSource::*convert)(unsigned);
        unsigned input;
        unsigned expected;
    };
    // Ordinal-to-index: audio ordinal 1 is the second audio stream, container index 2. Ordinals
    // with no such stream give 0, the same value as index 0. Index-to-ordinal: for an index of
    // another type, the expected result is the number of streams of the asked type before it.
    // Index 3 gives audio ordinal 2 (two audio streams precede it) and video ordinal 1. Index 4,
    // past the end, gives 0.
    const Case cases[] = {
        {"audio ordinal 1 -> index", &ASFileIOSource::convertAudioStreamIndexToAll, 1, 2},
        {"audio ordinal 0 -> index", &ASFileIOSource::convertAudioStreamIndexToAll, 0, 1},
        {"audio ordinal 2 (none)", &ASFileIOSource::convertAudioStreamIndexToAll, 2, 0},
        {"subtitle ordinal 0 -> index", &ASFileIOSource::convertSubStreamIndexToAll, 0, 3},
        {"video ordinal 0 -> index", &ASFileIOSource::convertVideoStreamIndexToAll, 0, 0},
        {"ordinal beyond stream count", &ASFileIOSource::convertAudioStreamIndexToAll, 9, 0},
        {"index 2 -> audio ordinal", &ASFileIOSource::convertAllIndexToAudioStream, 2, 1},
        {"index 3 -> subtitle ordinal", &ASFileIOSource::convertAllIndexToSubStream, 3, 0},
        {"index 3 -> audio ordinal", &ASFileIOSource::convertAllIndexToAudioStream, 3, 2},
        {"index 3 -> video ordinal", &ASFileIOSource::convertAllIndexToVideoStream, 3, 1},
        {"index out of range", &ASFileIOSource::convertAllIndexToAudioStream, 4, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ((s->*c.convert)(c.input), c.expected) << c.name;

    EXPECT_EQ(s->getNumberOfStream(), 4u);
    EXPECT_EQ(s->getNumberOfVideoStream(), 1u);
    EXPECT_EQ(s->getNumberOfAudioStream(), 2u);
    EXPECT_EQ(s->getNumberOfSubpicStream(), 1u);
    // Language lookup takes a container index; an index with no stream gives null.
    EXPECT_STREQ(s->getStreamLanguage(1), "eng");
    EXPECT_STREQ(s->getStreamLanguage(2), "fre");
    EXPECT_EQ(s->getStreamLanguage(7), nullptr);
}

TEST(ASFileIOSourceTest, ChoosesBestStreamsAndTheirDecoders)
{
    FileSource source = openSource(QuenraTestMedia::MkvTwoAudioSubtitle);
    // Current streams are container indices, not ordinals: 1 is the first audio stream and 3 the
    // subtitle.
    EXPECT_EQ(source->getCurrentVideoStream(), 0);
    EXPECT_EQ(source->getCurrentAudioStream(), 1);
    EXPECT_EQ(source->getCurrentSubtitleStream(), 3);
    EXPECT_EQ(source->getVideoFrameRateNum(), 25);
    EXPECT_EQ(source->getVideoFrameRateDen(), 1);
    EXPECT_STREQ(source->inputFormatName(), "matroska,webm");
    EXPECT_NEAR(static_cast<double>(source->getFileDuration()), 4000000.0, 100000.0);
    // Index 4 is one past the last stream, so there is no time base to return.
    EXPECT_EQ(source->getTimeBase(4), nullptr);

    // Selecting the MP3 stream gives a context for the MP3 decoder, not the
    // AAC decoder chosen at opening.
    source->setCurrentAudioStream(2);
    // The context is built for the stream selected now and is owned by the caller, which frees it
    // below.
    AVCodecContext* context = source->getAudioCodecContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->codec_id, AV_CODEC_ID_MP3);
    avcodec_free_context(&context);

    // Selecting an index that is not an audio stream leaves no current audio stream, and every
    // audio accessor then returns null.
    source->setCurrentAudioStream(4);
    EXPECT_EQ(source->getCurrentAudioStream(), -1);
    EXPECT_EQ(source->getAudioCodecParameters(), nullptr);
    EXPECT_EQ(source->getAudioCodecContext(), nullptr);
    EXPECT_EQ(source->getCurrentAudioPacket(), nullptr);
}

TEST(ASFileIOSourceTest, AsksForOneStreamAndParksTheOthersInOrder)
{
    const std::string path = QuenraTestMedia::path(QuenraTestMedia::MkvTwoAudioSubtitle);
    // Reference times come from a separate libavformat context, so the two reads do not interfere.
    auto reference = referencePacketTimes(path);
    FileSource source = openSource(QuenraTestMedia::MkvTwoAudioSubtitle);

    // Reading all video first parks every audio and subtitle packet.
    EXPECT_EQ(drain(source.get(), &ASIOSource::getCurrentVideoPacket), reference[0]);
    // Reaching the end of the video stream sets its end flag. A further call returns null again
    // and the flag stays set.
    EXPECT_TRUE(source->streamHasDecodeEnd(0));
    EXPECT_EQ(source->getCurrentVideoPacket(), nullptr);
    EXPECT_TRUE(source->streamHasDecodeEnd(0));
    // Audio has not been asked for yet, so its flag stays clear even though demuxing has already
    // passed every audio packet.
    EXPECT_FALSE(source->streamHasDecodeEnd(1));

    // These packets were queued while video was drained, and they must come out complete and in
    // file order.
    EXPECT_EQ(drain(source.get(), &ASIOSource::getCurrentAudioPacket), reference[1]);
    EXPECT_EQ(drain(source.get(), &ASIOSource::getCurrentSubPacket), reference[3]);
    EXPECT_TRUE(source->streamHasDecodeEnd(1));
    EXPECT_TRUE(source->streamHasDecodeEnd(3));
    // The second audio stream is not current: its packets were dropped.
    EXPECT_FALSE(source->streamHasDecodeEnd(2));
    // An index with no stream is reported as ended.
    EXPECT_TRUE(source->streamHasDecodeEnd(9));
}

// Two threads each read one packet type at the same time. Repeating over five fresh sources gives
// more interleavings a chance to occur. Exact equality with the reference shows that no packet was
// lost, duplicated or reordered.
TEST(ASFileIOSourceTest, ConcurrentReadersGetEveryPacketOnceInOrder)
{
    const std::string path = QuenraTestMedia::path(QuenraTestMedia::MkvTwoAudioSubtitle);
    auto reference = referencePacketTimes(path);
    for (int round = 0; round < 5; ++round) {
        FileSource source = openSource(QuenraTestMedia::MkvTwoAudioSubtitle);
        std::vector<int64_t> video, audio;
        std::thread videoReader([&] { video = drain(source.get(), &ASIOSource::getCurrentVideoPacket); });
        std::thread audioReader([&] { audio = drain(source.get(), &ASIOSource::getCurrentAudioPacket); });
        // Both threads capture the result vectors by reference, so they are joined before the
        // vectors are compared.
        videoReader.join();
        audioReader.join();
        EXPECT_EQ(video, reference[0]) << "round " << round;
        EXPECT_EQ(audio, reference[1]) << "round " << round;
    }
}

TEST(ASFileIOSourceTest, SeekPutsTheMarkerFirstInEveryQueueAndClearsEndFlags)
{
    FileSource source = openSource(QuenraTestMedia::H264AacMp4);
    // Both streams are read to the end first, so the test can show that seeking clears their end
    // flags.
    drain(source.get(), &ASIOSource::getCurrentVideoPacket);
    drain(source.get(), &ASIOSource::getCurrentAudioPacket);
    ASSERT_TRUE(source->streamHasDecodeEnd(source->getCurrentVideoStream()));
    ASSERT_TRUE(source->streamHasDecodeEnd(source->getCurrentAudioStream()));

    // The target is in microseconds, so 1500000 is 1.5 s.
    ASSERT_TRUE(source->seekTo(1500000));
    EXPECT_FALSE(source->streamHasDecodeEnd(source->getCurrentVideoStream()));
    EXPECT_FALSE(source->streamHasDecodeEnd(source->getCurrentAudioStream()));

    // Each current stream's queue begins with a marker before any data after the seek.
    const AVPacket* first = source->getCurrentVideoPacket();
    EXPECT_TRUE(ASIOSource::isSeekPacket(first));
    EXPECT_TRUE(ASIOSource::isSeekPacket(source->getCurrentAudioPacket()));
    // The key frame at or before 1.5 s is the one at 1 s (a key frame every 25 frames).
    const AVPacket* keyFrame = source->getCurrentVideoPacket();
    ASSERT_NE(keyFrame, nullptr);
    EXPECT_TRUE(keyFrame->flags & AV_PKT_FLAG_KEY);
    const AVRational* timeBase = source->getTimeBase(source->getCurrentVideoStream());
    // Rescaling pts from the stream time base to milliseconds: at 25 fps with a key frame every 25
    // frames, key frames fall on whole seconds, so 1.5 s lands on 1000.
    EXPECT_EQ(av_rescale_q(keyFrame->pts, *timeBase, AVRational{1, 1000}), 1000);
    freePacket(keyFrame);

    // A second seek drops what the first one queued, markers included.
    ASSERT_TRUE(source->seekTo(0));
    int markers = 0;
    // Exactly one marker shows up, the one from the second seek. The audio packets queued after
    // the first seek were dropped.
    EXPECT_FALSE(drain(source.get(), &ASIOSource::getCurrentAudioPacket, &markers).empty());
    EXPECT_EQ(markers, 1);
}

TEST(ASFileIOSourceTest, CoverPictureIsTheVideoStreamAndTheMetadataPacket)
{
    FileSource source = openSource(QuenraTestMedia::Mp3WithCover);
    // The attached picture is reported as the current video stream.
    const int video = source->getCurrentVideoStream();
    ASSERT_GE(video, 0);
    EXPECT_GE(source->getCurrentAudioStream(), 0);

    // The picture has no timeline of its own, so the seek goes by the audio.
    EXPECT_TRUE(source->seekTo(1000000));

    ASMetadata* metadata = source->metaData();
    ASSERT_NE(metadata, nullptr);
    // A second call returns the same object, not a fresh one.
    EXPECT_EQ(source->metaData(), metadata);
    ASSERT_NE(metadata->metaPacket(), nullptr);
    // A size above 2 keeps the two indexed reads below in bounds.
    ASSERT_GT(metadata->metaPicDataSize(), 2);
    EXPECT_EQ(metadata->metaPicData()[0], 0xFF);
    EXPECT_EQ(metadata->metaPicData()[1], 0xD8);
    EXPECT_STREQ(metadata->valueForKey("title"), "Cover");
    EXPECT_STREQ(metadata->valueForKey("artist"), "Quenra");
    EXPECT_EQ(metadata->valueForKey("no-such-key"), nullptr);
    EXPECT_EQ(metadata->numChapters(), 0);
}

TEST(ASFileIOSourceTest, ChaptersStartInWholeSeconds)
{
    FileSource source = openSource(QuenraTestMedia::MkvTwoAudioSubtitle);
    ASMetadata* metadata = source->metaData();
    ASSERT_NE(metadata, nullptr);
    ASSERT_EQ(metadata->numChapters(), 2);
    // Chapter starts are whole seconds. Indices past the end and negative indices give UINT64_MAX.
    EXPECT_EQ(metadata->getChaptertTime(0), 0u);
    EXPECT_EQ(metadata->getChaptertTime(1), 2u);
    EXPECT_EQ(metadata->getChaptertTime(2), UINT64_MAX);
    EXPECT_EQ(metadata->getChaptertTime(-1), UINT64_MAX);
    // This fixture has no cover, so there is no metadata packet.
    EXPECT_EQ(metadata->metaPacket(), nullptr);
    EXPECT_STREQ(metadata->valueForKey("title"), "Two Audio");
}

TEST(ASFileIOSourceTest, SourceNameIsWhatFollowsTheLastBackslash)
{
    FileSource windows(new ASFileIOSource("C:\\media\\clips\\holiday.mp4"));
    EXPECT_STREQ(windows->sourceName(), "holiday.mp4");
    FileSource posix(new ASFileIOSource("/media/clips/holiday.mp4"));
    // Only a backslash counts as a separator. A slash-separated path has no name, though sourceUrl
    // keeps the whole string.
    EXPECT_EQ(posix->sourceName(), nullptr);
    EXPECT_STREQ(posix->sourceUrl(), "/media/clips/holiday.mp4");

    const std::string longPath(5000, 'a');
    FileSource tooLong(new ASFileIOSource(longPath.c_str()));
    // A 5000-character path is cut to one less than kMaxPathLength, which leaves room for the
    // terminator.
    EXPECT_EQ(strlen(tooLong->sourceUrl()), ASFileIOSource::kMaxPathLength - 1);
}

TEST(ASFileIOSourceTest, UnopenableInputReportsTheErrorAndHasNoStreams)
{
    FileSource source(new ASFileIOSource("/nonexistent/quenra/clip.mp4"));
    testing::internal::CaptureStdout();
    // The libavformat error is returned unchanged, and a message is printed to stdout, captured
    // here.
    EXPECT_EQ(source->openIOSource(true), AVERROR(ENOENT));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("open input Error123"), std::string::npos);
    // After the failed open, stream queries report nothing, seeking fails and there is no
    // metadata.
    EXPECT_EQ(source->getCurrentVideoStream(), -1);
    EXPECT_EQ(source->getCurrentAudioStream(), -1);
    EXPECT_EQ(source->getCurrentVideoPacket(), nullptr);
    EXPECT_FALSE(source->seekTo(0));
    EXPECT_EQ(source->metaData(), nullptr);
}

namespace {

// A Unix socket bound at `path`; its descriptor, or -1.
int bindSocket(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // snprintf cuts a path longer than sun_path rather than overflowing it.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return fd;
    // The descriptor is closed on a failed bind, so the caller only ever has -1 to check.
    if (fd >= 0)
        close(fd);
    return -1;
}

} // namespace

// A FIFO waits for a writer when it is opened and a device may stream for
// ever: such inputs are refused, with the reason in the user's words, before
// anything opens them.
TEST(ASFileIOSourceTest, InputsThatAreNoRegularFilesAreRefusedUnopened)
{
    const std::string folder = QuenraTestMedia::scratchPath("not-regular");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const std::string fifo = folder + "/f.mp4";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = folder + "/s.mp4";
    const int socketFd = bindSocket(socketPath);
    ASSERT_GE(socketFd, 0);
    const std::string regular = QuenraTestMedia::path(QuenraTestMedia::H264AacMp4);
    struct Case {
        const char* name;
        std::string path;
        const char* reason;
        int opened;
    };
    // Each non-regular kind is refused with kNotRegularFile. A missing path gives the libavformat
    // error, and a regular file gives an empty reason and opens.
    const Case cases[] = {
        {"FIFO", fifo, "is a FIFO, not a regular file", ASFileIOSource::kNotRegularFile},
        {"folder", folder, "is a folder, not a file", ASFileIOSource::kNotRegularFile},
        {"character device", "/dev/zero", "is a character device, not a regular file", ASFileIOSource::kNotRegularFile},
        {"socket", socketPath, "is a socket, not a regular file", ASFileIOSource::kNotRegularFile},
        {"missing", folder + "/missing.mp4", "does not exist", AVERROR(ENOENT)},
        {"regular file", regular, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ASLocalFile::problem(c.path.c_str()), c.reason);
        // A missing path is not "other than a file", so only the refused kinds answer true.
        EXPECT_EQ(ASLocalFile::isOtherThanFile(c.path.c_str()), c.opened == ASFileIOSource::kNotRegularFile);
        // The open runs on its own thread, so a blocking open of the FIFO cannot hang the test.
        // Capturing c by reference holds because get() is called before the iteration ends.
        std::future<int> opened = std::async(std::launch::async, [&c] {
            FileSource source(new ASFileIOSource(c.path.c_str()));
            testing::internal::CaptureStdout();
            const int result = source->openIOSource(true);
            testing::internal::GetCapturedStdout();
            return result;
        });
        if (opened.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            // A reader blocked on the FIFO: a writer lets it go, then fail.
            close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
            ADD_FAILURE() << "the open of " << c.path << " did not return";
        }
        EXPECT_EQ(opened.get(), c.opened);
    }
    // Only the descriptor is closed; the socket file stays in the scratch folder.
    close(socketFd);
}

TEST(ASMetadataTest, KeepsCopiesOfDictionaryAndPicture)
{
    AVDictionary* dictionary = nullptr;
    av_dict_set(&dictionary, "title", "Original", 0);
    // The constructor copies the dictionary, so the later change to the original does not reach
    // it.
    ASMetadata* metadata = new ASMetadata(dictionary);
    av_dict_set(&dictionary, "title", "Changed", 0);
    EXPECT_STREQ(metadata->valueForKey("title"), "Original");
    av_dict_free(&dictionary);

    // metaDic hands out a copy the caller frees, and later sets on the metadata leave that copy
    // unchanged.
    AVDictionary* copy = metadata->metaDic();
    metadata->metadataSetKey("title", "Set");
    EXPECT_STREQ(av_dict_get(copy, "title", nullptr, 0)->value, "Original");
    av_dict_free(&copy);

    // A packet that does not own its bytes is not taken.
    uint8_t bytes[4] = {1, 2, 3, 4};
    // The packet's data points at a stack array, and buf is null, so FFmpeg holds no
    // reference-counted buffer for it.
    AVPacket* borrowed = av_packet_alloc();
    borrowed->data = bytes;
    borrowed->size = 4;
    metadata->setMetaPacket(borrowed);
    EXPECT_EQ(metadata->metaPacket(), nullptr);
    av_packet_free(&borrowed);

    // The bytes are copied, so changing the array afterwards leaves the stored picture as it was.
    metadata->setMetaPicData(bytes, 4);
    ASSERT_EQ(metadata->metaPicDataSize(), 4);
    bytes[0] = 9;
    EXPECT_EQ(metadata->metaPicData()[0], 1);

    // The duplicate is read after the original is released, which shows it holds its own
    // dictionary and picture.
    ASMetadata* duplicate = new ASMetadata(*metadata);
    metadata->release();
    EXPECT_STREQ(duplicate->valueForKey("title"), "Set");
    ASSERT_EQ(duplicate->metaPicDataSize(), 4);
    EXPECT_EQ(duplicate->metaPicData()[3], 4);
    duplicate->release();
}

}  // namespace

// A relative name is the file of exactly that name, whatever it looks like
// to FFmpeg: "file:clip.mp4" once opened "clip.mp4" and "pipe:0" read
// standard input. Each name here holds the sound-only file, beside a
// "clip.mp4" with video; a name that holds nothing does not open at all.
TEST(ASFileIOSourceTest, NamesAreOpenedAsFilesOnly)
{
    const QString folder = QString::fromStdString(QuenraTestMedia::scratchPath("strict-names"));
    // The folder is emptied first because QFile::copy fails when the target already exists.
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(QuenraTestMedia::path(QuenraTestMedia::H264AacMp4)),
                            folder + "/clip.mp4"));
    const QString soundOnly = QString::fromStdString(QuenraTestMedia::path(QuenraTestMedia::Ac3Surround));
    // The working directory is saved because the relative names below are resolved against the
    // scratch folder.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    struct Case {
        const char* name;
        bool exists;
    };
    // If a name were read as a libavformat protocol, "file:clip.mp4" and "concat:clip.mp4" would
    // reach the clip with video and "pipe:0" would read stdin. A file of the literal name is
    // created for each, so only a literal open finds the sound-only media.
    const Case cases[] = {
        { "file:clip.mp4", true }, { "pipe:0", true }, { "concat:clip.mp4", true }, { "file:missing.mp4", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.exists) {
            ASSERT_TRUE(QFile::copy(soundOnly, QString::fromUtf8(c.name)));
        }
        FileSource source(new ASFileIOSource(c.name));
        testing::internal::CaptureStdout();
        const int opened = source->openIOSource(true);
        testing::internal::GetCapturedStdout();
        if (!c.exists) {
            // With no file of that name, the open must fail rather than fall back to "missing.mp4"
            // by protocol.
            EXPECT_LT(opened, 0);
            continue;
        }
        EXPECT_GE(opened, 0);
        // One stream and no video identifies the sound-only copy, not clip.mp4.
        EXPECT_EQ(source->getNumberOfStream(), 1u);
        EXPECT_EQ(source->getNumberOfVideoStream(), 0u);
    }
    QDir::setCurrent(previous);
}

// A cover picture is handed on only when it decodes: a damaged one was
// copied into every output unchanged.
TEST(ASFileIOSourceTest, CoverIsKeptOnlyWhenItDecodes)
{
    QFile intact(QString::fromStdString(QuenraTestMedia::path(QuenraTestMedia::Mp3WithCover)));
    ASSERT_TRUE(intact.open(QIODevice::ReadOnly));
    QByteArray bytes = intact.readAll();
    // The first match must lie past offset 0, so the bytes before it stay intact.
    const int jpeg = bytes.indexOf("\xff\xd8\xff");
    ASSERT_GT(jpeg, 0);
    // Exactly 256 bytes are overwritten, so the file keeps its length and layout and still opens.
    bytes.replace(jpeg, 256, QByteArray(256, 'A'));
    const QString damagedPath = QString::fromStdString(QuenraTestMedia::scratchPath("damaged-cover.mp3"));
    QFile damaged(damagedPath);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write(bytes);
    damaged.close();

    struct Case {
        const char* name;
        std::string path;
        bool kept;
    };
    const Case cases[] = {
        { "intact", intact.fileName().toStdString(), true },
        { "damaged", damagedPath.toStdString(), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileSource source(new ASFileIOSource(c.path.c_str()));
        ASSERT_GE(source->openIOSource(true), 0);
        ASMetadata* metadata = source->metaData();
        ASSERT_NE(metadata, nullptr);
        // The metadata packet and the picture bytes are kept or dropped together: both are present
        // for the intact cover and both absent for the damaged one.
        EXPECT_EQ(metadata->metaPacket() != nullptr, c.kept);
        EXPECT_EQ(metadata->metaPicData() != nullptr, c.kept);
    }
}
