/*
 * Tests ASDemuxerSource, which opens a media file and picks current video, audio and subtitle
 * streams. It hands out decoded frames through nextVideo and nextAudio until decodeEnd reports
 * that a stream has ended. Fixtures come from QuenraTestMedia by name, and every source and frame
 * is held by Ref. TamperingIOSource sits between the demuxer and the file, so a test can alter
 * audio packets before they are decoded and set the gain the demuxer applies. The tests cover
 * hardware fallback, the decode cache, seeking, timestamps for raw and variable-rate streams,
 * stream switching, subtitle burning, gain, corrupt packets and broken files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ASAudioDescription.h"
#include "ASAudioFrame.h"
#include "ASBufferSrcParameter.h"
#include "ASDemuxerSource.h"
#include "ASFileIOSource.h"
#include "ASMetadata.h"
#include "ASVideoDescription.h"
#include "ASVideoFrame.h"
#include "QuenraTestMedia.h"
#include "QuenraTestRef.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace {

using Fixture = QuenraTestMedia::Fixture;

using quenratest::Ref;

// When result is given, the open status is handed back unchecked; otherwise anything but 0 fails
// the test and names the path.
Ref<ASDemuxerSource> openDemuxer(Fixture fixture, int* result = nullptr)
{
    const std::string path = QuenraTestMedia::path(fixture);
    Ref<ASDemuxerSource> source(new ASDemuxerSource(path.c_str()));
    const int opened = source->openIOSource(true);
    if (result)
        *result = opened;
    else
        EXPECT_EQ(opened, 0) << path;
    return source;
}

// A file source whose audio packets a test may alter on their way to the
// decoder, and which asks for a gain on every audio stream.
class TamperingIOSource : public ASFileIOSource {
public:
    using Tamper = std::function<void(AVPacket* packet, int ordinal)>;

    // The gain argument is what GetAudioGainValue later returns for every stream.
    TamperingIOSource(const std::string& path, Tamper tamper, int gainDb = 0)
        : ASFileIOSource(path.c_str()), m_tamper(std::move(tamper)), m_gainDb(gainDb)
    {
    }

    // Only packets of the current audio stream are altered, and seek packets never are. The packet
    // is made writable first, so the change does not reach data another reference shares.
    const AVPacket* getPacketAtIndex(unsigned stream) override
    {
        const AVPacket* packet = ASFileIOSource::getPacketAtIndex(stream);
        if (packet && m_tamper && !isSeekPacket(packet) && static_cast<int>(stream) == getCurrentAudioStream()) {
            AVPacket* writable = const_cast<AVPacket*>(packet);
            av_packet_make_writable(writable);
            m_tamper(writable, m_ordinal++);
        }
        return packet;
    }

    // Overrides the per-stream gain; the stream index is ignored.
    int GetAudioGainValue(unsigned) override { return m_gainDb; }

private:
    Tamper m_tamper;
    int m_gainDb;
    // Counts packets handed to the tamper function from 0 over the whole life of the source, so a
    // test can pick a range by ordinal.
    int m_ordinal = 0;
};

// An audio-only demuxer over `fixture` (its video, if any, is deselected).
Ref<ASDemuxerSource> openAudioOnly(Fixture fixture, TamperingIOSource::Tamper tamper, int gainDb = 0)
{
    Ref<ASDemuxerSource> source(
        new ASDemuxerSource(new TamperingIOSource(QuenraTestMedia::path(fixture), std::move(tamper), gainDb)));
    EXPECT_EQ(source->openIOSource(true), 0);
    // Index 99 names no stream, and the check after it expects video to be deselected.
    source->setCurrentVideoStream(99);
    EXPECT_FALSE(source->hasVideoStream());
    return source;
}

// Collects frame times in order until nextVideo returns null or limit frames are taken; the
// default limit takes all of them.
std::vector<int64_t> videoTimes(ASDemuxerSource* source, size_t limit = SIZE_MAX)
{
    std::vector<int64_t> times;
    while (times.size() < limit) {
        Ref<ASVideoFrame> frame(source->nextVideo());
        if (!frame)
            break;
        times.push_back(frame->getFramePts());
    }
    return times;
}

int lumaAt(const ASVideoFrame* frame, int x, int y)
{
    const AVFrame* picture = frame->frame();
    return picture->data[0][y * picture->linesize[0] + x];
}

// The H.264 decoder's device-context hardware configs are checked in order, and for each one the
// captured stderr must show it was either used or failed with one of three messages. The loop
// stops at the first device in use; if none was used, the software message must appear and no
// device buffer may be held.
TEST(ASDemuxerSourceTest, HardwareDecodingFallsBackToSoftwareWithItsMessages)
{
    testing::internal::CaptureStderr();
    Ref<ASDemuxerSource> source = openDemuxer(QuenraTestMedia::H264AacMp4);
    const std::string messages = testing::internal::GetCapturedStderr();

    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_H264);
    bool hardwareUsed = false;
    // avcodec_get_hw_config returns null past the last config, which ends the loop.
    for (int i = 0; const AVCodecHWConfig* config = avcodec_get_hw_config(decoder, i); ++i) {
        if (!(config->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX))
            continue;
        const std::string device = av_hwdevice_get_type_name(config->device_type);
        const bool failed = messages.find("Failed to create specified HW device " + device + ".\n") != std::string::npos ||
                            messages.find("Failed to open codec with HW device " + device + ".\n") != std::string::npos ||
                            messages.find("failed to accel by hardware " + device + ".\n") != std::string::npos;
        hardwareUsed = messages.find("using hardware " + device + " to decode.\n") != std::string::npos;
        EXPECT_TRUE(failed || hardwareUsed) << device << " not tried:\n" << messages;
        if (hardwareUsed)
            break;
    }
    if (!hardwareUsed) {
        EXPECT_NE(messages.find("Using software decoder h264.\n"), std::string::npos) << messages;
        EXPECT_EQ(source->contextBufferRef(), nullptr);
    }
    ASSERT_TRUE(source->hasVideoStream());
    Ref<ASVideoFrame> frame(source->nextVideo());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getFramePts(), 0);
}

// getBestFormatForHWAccel finds the source through the context's opaque pointer. The offered list
// holds only software formats, so it picks none and logs that.
TEST(ASDemuxerSourceTest, PixelFormatNegotiationRefusesWithoutAHardwareSurface)
{
    Ref<ASDemuxerSource> source = openDemuxer(QuenraTestMedia::H264AacMp4);
    AVCodecContext* context = avcodec_alloc_context3(nullptr);
    context->opaque = source.get();
    const AVPixelFormat offered[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_NV12, AV_PIX_FMT_NONE};
    testing::internal::CaptureStderr();
    EXPECT_EQ(ASDemuxerSource::getBestFormatForHWAccel(context, offered), AV_PIX_FMT_NONE);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Negotiate hardware accel pix format PIX_FMT_NONE.\n");
    avcodec_free_context(&context);
}

class DecodeCacheTest : public testing::TestWithParam<bool> {};

// Runs with and without the cache. 3 s at 25 fps gives 75 frames 40000 µs apart; audio is then
// drained and must total about 3 s at 48 kHz, within two 1024-sample frames.
TEST_P(DecodeCacheTest, DecodesEveryFrameInOrderUntilTheEnd)
{
    Ref<ASDemuxerSource> source = openDemuxer(QuenraTestMedia::H264AacMp4);
    source->setDecodeCacheEnabled(GetParam());

    const std::vector<int64_t> times = videoTimes(source.get());
    ASSERT_EQ(times.size(), 75u);
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(times[i], static_cast<int64_t>(i) * 40000, 2) << "frame " << i;
    EXPECT_TRUE(source->decodeEnd(ASMediaTypeVideo));
    EXPECT_EQ(source->nextVideo(), nullptr);

    int64_t samples = 0;
    while (Ref<ASAudioFrame> audio{source->nextAudio()})
        samples += audio->frame()->nb_samples;
    EXPECT_NEAR(static_cast<double>(samples), 3 * 48000.0, 2048.0);
    EXPECT_TRUE(source->decodeEnd(ASMediaTypeAudio));
}

TEST_P(DecodeCacheTest, SeekStartsAtTheKeyFrameBeforeTheTarget)
{
    Ref<ASDemuxerSource> source = openDemuxer(QuenraTestMedia::H264AacMp4);
    source->setDecodeCacheEnabled(GetParam());
    EXPECT_EQ(videoTimes(source.get(), 10).size(), 10u);

    // The target 2.2 s lies after the key frame at 2 s, so that key frame comes back first and
    // audio resumes near it.
    ASSERT_TRUE(source->seekTo(2200000));
    Ref<ASVideoFrame> first(source->nextVideo());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isKeyFrame());
    EXPECT_NEAR(first->getFramePts(), 2000000, 2);
    Ref<ASAudioFrame> audio(source->nextAudio());
    ASSERT_NE(audio, nullptr);
    EXPECT_NEAR(audio->getFramePts(), 2000000, 50000);

    // Back to the start after reaching the end.
    videoTimes(source.get());
    // After the end, seeking to 0 clears the end flag, and all 75 frames decode again.
    ASSERT_TRUE(source->decodeEnd(ASMediaTypeVideo));
    ASSERT_TRUE(source->seekTo(0));
    EXPECT_FALSE(source->decodeEnd(ASMediaTypeVideo));
    EXPECT_EQ(videoTimes(source.get()).size(), 75u);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutCache, DecodeCacheTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Cached" : "Direct"; });

TEST(ASDemuxerSourceTest, RawStreamFramesAreNumberedByTheFrameRate)
{
    // The raw stream carries no timestamps, so frame times are counted at the frame rate, 40000 µs
    // apart.
    Ref<ASDemuxerSource> source = openDemuxer(QuenraTestMedia::RawH264);
    EXPECT_FALSE(source->hasAudioStream());
    const std::vector<int64_t> times = videoTimes(source.get(), 50);
    ASSERT_EQ(times.size(), 50u);
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(times[i], static_cast<int64_t>(i) * 40000, 2) << "frame " << i;

    // Without timestamps there is nothing to seek by, except the start.
    EXPECT_FALSE(source->seekTo(5000000));
    ASSERT_TRUE(source->seekTo(0));
    const std::vector<int64_t> again = videoTimes(source.get());
    // The whole raw stream is 250 frames, which is 10 s at 25 fps.
    ASSERT_EQ(again.size(), 250u);
    EXPECT_EQ(again.front(), 0);
    EXPECT_NEAR(again.back(), 249 * 40000, 2);
    EXPECT_TRUE(source->decodeEnd(ASMediaTypeVideo));
}

TEST(ASDemuxerSourceTest, VariableFrameRateKeepsTheStreamTimestamps)
{
    // Frame gaps follow the file rather than a nominal rate: one 40 ms gap, one 120 ms gap, and a
    // last frame near 3.88 s.
    Ref<ASDemuxerSource> source = openDemuxer(QuenraTestMedia::VariableFrameRate);
    const std::vector<int64_t> times = videoTimes(source.get());
    ASSERT_EQ(times.size(), 50u);
    EXPECT_NEAR(times[24] - times[23], 40000, 1000);
    EXPECT_NEAR(times[30] - times[29], 120000, 1000);
    EXPECT_NEAR(times.back(), 3880000, 1000);
}

TEST(ASDemuxerSourceTest, AudioWithoutTimestampsIsStampedAtTheSeekTarget)
{
    // Every audio packet loses its pts and dts, so the source must stamp frames itself by counting
    // samples.
    auto stripTimestamps = [](AVPacket* packet, int) { packet->pts = packet->dts = AV_NOPTS_VALUE; };
    Ref<ASDemuxerSource> source = openAudioOnly(QuenraTestMedia::H264AacMp4, stripTimestamps);

    Ref<ASAudioFrame> first(source->nextAudio());
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->frame()->nb_samples, 1024);
    EXPECT_EQ(first->getAVFramePts(), 0);
    Ref<ASAudioFrame> second(source->nextAudio());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getAVFramePts(), 1024);

    // 1 s at 48 kHz is 48000 samples: 46 whole frames of 1024.
    ASSERT_TRUE(source->seekTo(1000000));
    Ref<ASAudioFrame> afterSeek(source->nextAudio());
    ASSERT_NE(afterSeek, nullptr);
    // The stamp is the target rounded down to a whole 1024-sample frame (47104 of 48000), and it
    // then counts on by one frame each time.
    EXPECT_EQ(afterSeek->getAVFramePts(), 46 * 1024);
    Ref<ASAudioFrame> next(source->nextAudio());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getAVFramePts(), 47 * 1024);
}

TEST(ASDemuxerSourceTest, SelectingAnotherAudioStreamMidwayDecodesTheNewStream)
{
    Ref<ASDemuxerSource> source = openDemuxer(QuenraTestMedia::MkvTwoAudioSubtitle);
    // Stream 1 is the audio chosen at open, and its frames are at 48 kHz; stream 2 is an MP3 track
    // at 22.05 kHz mono.
    ASSERT_EQ(source->getCurrentAudioStream(), 1);
    EXPECT_EQ(source->audioCodecID(), ASCodecIDAAC);
    for (int i = 0; i < 10; ++i) {
        Ref<ASAudioFrame> frame(source->nextAudio());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->frame()->sample_rate, 48000);
    }

    // Switching mid-way changes the codec id, the decoded frames and the description together, and
    // the first frame from the new stream has a time past 0.
    source->setCurrentAudioStream(2);
    EXPECT_EQ(source->getCurrentAudioStream(), 2);
    EXPECT_EQ(source->audioCodecID(), ASCodecIDMP3);
    Ref<ASAudioFrame> frame(source->nextAudio());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->frame()->sample_rate, 22050);
    EXPECT_EQ(frame->frame()->ch_layout.nb_channels, 1);
    EXPECT_GT(frame->getFramePts(), 0);
    Ref<ASAudioDescription> description(source->audioDescription());
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->sampleRate(), 22050);
}

TEST(ASDemuxerSourceTest, BurnsBitmapSubtitlesOnlyWhereAndWhileTheyAreShown)
{
    // Two sources on the same file, one with its subtitle deselected through index 99, give frames
    // to compare pixel by pixel.
    Ref<ASDemuxerSource> burnt = openDemuxer(QuenraTestMedia::MkvDvdSubtitle);
    ASSERT_TRUE(burnt->hasSubtitleStream());
    EXPECT_EQ(burnt->subtitleCodecID(), AV_CODEC_ID_DVD_SUBTITLE);
    Ref<ASDemuxerSource> plain = openDemuxer(QuenraTestMedia::MkvDvdSubtitle);
    plain->setCurrentSubtitleStream(99);
    ASSERT_FALSE(plain->hasSubtitleStream());

    // The lower block is shown 0-1 s, the upper one 1.5-2.5 s.
    struct Spot {
        int x, y;
        int64_t from, to;
    };
    // The outside spot has an empty interval, so it is never shown and must never differ.
    const Spot lower{160, 200, 0, 1000000}, upper{160, 40, 1500000, 2500000}, outside{10, 120, -1, -1};
    int framesCompared = 0;
    int changed[3] = {};
    for (;;) {
        Ref<ASVideoFrame> withSubtitle(burnt->nextVideo());
        Ref<ASVideoFrame> without(plain->nextVideo());
        if (!withSubtitle || !without)
            break;
        ASSERT_EQ(withSubtitle->getFramePts(), without->getFramePts());
        ASSERT_EQ(withSubtitle->frame()->format, AV_PIX_FMT_YUV420P);
        const int64_t time = withSubtitle->getFramePts();
        const Spot spots[3] = {lower, upper, outside};
        for (int s = 0; s < 3; ++s) {
            const Spot& spot = spots[s];
            // Stay clear of the edges of the display interval.
            if (time > spot.from - 60000 && time < spot.from + 60000)
                continue;
            if (time > spot.to - 60000 && time < spot.to + 60000)
                continue;
            // The 60 ms margin skips one and a half frames on each side of every edge.
            const bool shown = time >= spot.from && time <= spot.to;
            const int difference = std::abs(lumaAt(withSubtitle.get(), spot.x, spot.y) -
                                            lumaAt(without.get(), spot.x, spot.y));
            if (shown) {
                EXPECT_GT(difference, 40) << "spot " << s << " at " << time;
                ++changed[s];
            } else {
                EXPECT_EQ(difference, 0) << "spot " << s << " at " << time;
            }
        }
        ++framesCompared;
    }
    // Both sources must give 75 frames with matching times.
    EXPECT_EQ(framesCompared, 75);
    EXPECT_GT(changed[0], 15);
    EXPECT_GT(changed[1], 15);
    EXPECT_EQ(changed[2], 0);
}

// Reads only channel 0 of planar float frames; count is the number of samples read, so a source
// that gives nothing yields 0.
double rootMeanSquare(ASDemuxerSource* source, int frames)
{
    double sum = 0.0;
    long count = 0;
    for (int i = 0; i < frames; ++i) {
        Ref<ASAudioFrame> frame(source->nextAudio());
        if (!frame)
            break;
        EXPECT_EQ(frame->frame()->format, AV_SAMPLE_FMT_FLTP);
        const float* samples = reinterpret_cast<const float*>(frame->frame()->data[0]);
        for (int s = 0; s < frame->frame()->nb_samples; ++s, ++count)
            sum += double(samples[s]) * samples[s];
    }
    return count ? std::sqrt(sum / count) : 0.0;
}

TEST(ASDemuxerSourceTest, AppliesTheAudioGainOfTheStream)
{
    Ref<ASDemuxerSource> plain = openAudioOnly(QuenraTestMedia::H264AacMp4, nullptr, 0);
    Ref<ASDemuxerSource> quieter = openAudioOnly(QuenraTestMedia::H264AacMp4, nullptr, -6);
    const double reference = rootMeanSquare(plain.get(), 60);
    const double gained = rootMeanSquare(quieter.get(), 60);
    ASSERT_GT(reference, 0.01);
    // -6 dB is an amplitude ratio of 10^(-6/20), about 0.501, and the ratio of the two RMS values
    // must match it within 0.03.
    EXPECT_NEAR(gained / reference, std::pow(10.0, -6.0 / 20.0), 0.03);
}

TEST(ASDemuxerSourceTest, TwentyInvalidPacketsAreSkippedTheTwentyFirstEndsTheStream)
{
    struct Case {
        int invalidPackets;
        bool resumes;
    };
    for (const Case& c : {Case{20, true}, Case{21, false}}) {
        SCOPED_TRACE(c.invalidPackets);
        // The first ten packets pass untouched; from ordinal 10 on, either 20 or 21 packets in a
        // row have their data zeroed.
        auto corrupt = [c](AVPacket* packet, int ordinal) {
            if (ordinal >= 10 && ordinal < 10 + c.invalidPackets)
                memset(packet->data, 0, packet->size);
        };
        Ref<ASDemuxerSource> source = openAudioOnly(QuenraTestMedia::Mp3WithCover, corrupt);
        int frames = 0;
        int64_t lastTime = 0;
        // Polls are capped at 10000, so a source that never ends fails instead of hanging; a poll
        // may come back empty before the end.
        for (int polls = 0; polls < 10000 && !source->decodeEnd(ASMediaTypeAudio); ++polls) {
            if (Ref<ASAudioFrame> frame{source->nextAudio()}) {
                ++frames;
                lastTime = frame->getFramePts();
            }
        }
        ASSERT_TRUE(source->decodeEnd(ASMediaTypeAudio));
        EXPECT_EQ(source->nextAudio(), nullptr);
        if (c.resumes) {
            // 3 s of 1152-sample frames at 44.1 kHz, less the ones lost.
            EXPECT_GT(lastTime, 2900000);
            EXPECT_GT(frames, 80);
        } else {
            // With the stream ended at the 21st bad packet, only the ten good leading frames can
            // come out, all before 10 * 1152 / 44100, about 0.26 s.
            EXPECT_LE(frames, 10);
            EXPECT_LT(lastTime, 300000);
        }
    }
}

TEST(ASDemuxerSourceTest, BadInputsFailToOpenOrEndWhereTheirDataEnds)
{
    // OpensOrFails leaves the open status unchecked, since random bytes may or may not open.
    enum Outcome { OpenFails, NoDecoder, Decodes, OpensOrFails };
    struct Case {
        const char* name;
        std::string path;
        Outcome outcome;
        // The most video frames an input may yield; 0 for the inputs that must not open.
        size_t maxVideoFrames;
    };
    const Case cases[] = {
        {"zero bytes", QuenraTestMedia::path(QuenraTestMedia::ZeroBytes), OpenFails, 0},
        {"text named .mp4", QuenraTestMedia::path(QuenraTestMedia::TextAsMp4), OpenFails, 0},
        {"missing file", QuenraTestMedia::directory() + "/no-such-file.mp4", OpenFails, 0},
        {"random bytes", QuenraTestMedia::path(QuenraTestMedia::RandomBytes), OpensOrFails, 1000},
        {"no decoder for its stream", QuenraTestMedia::path(QuenraTestMedia::NoDecoderStream), NoDecoder, 0},
        {"cut off in the middle", QuenraTestMedia::path(QuenraTestMedia::TruncatedMp4), Decodes, 74},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ASDemuxerSource> source(new ASDemuxerSource(c.path.c_str()));
        // Stdout is captured and thrown away around the open.
        testing::internal::CaptureStdout();
        const int opened = source->openIOSource(true);
        testing::internal::GetCapturedStdout();
        switch (c.outcome) {
        case OpenFails: EXPECT_LT(opened, 0); break;
        case NoDecoder:
            EXPECT_EQ(opened, -1);
            EXPECT_FALSE(source->hasVideoStream());
            EXPECT_FALSE(source->hasAudioStream());
            break;
        case Decodes: EXPECT_EQ(opened, 0); break;
        case OpensOrFails: break;
        }

        // The conversion worker's loop: poll until both streams say they ended.
        size_t videoFrames = 0, audioFrames = 0, polls = 0;
        bool videoDone = false, audioDone = false;
        // Each stream is read until it gives null and decodeEnd agrees, and the poll limit catches
        // a source that neither gives frames nor ends.
        while (!(videoDone && audioDone)) {
            ASSERT_LT(++polls, 100000u) << "no end in sight";
            if (!videoDone) {
                if (Ref<ASVideoFrame> frame{source->nextVideo()})
                    ++videoFrames;
                else
                    videoDone = source->decodeEnd(ASMediaTypeVideo);
            }
            if (!audioDone) {
                if (Ref<ASAudioFrame> frame{source->nextAudio()})
                    ++audioFrames;
                else
                    audioDone = source->decodeEnd(ASMediaTypeAudio);
            }
        }
        EXPECT_LE(videoFrames, c.maxVideoFrames);
        if (c.outcome == Decodes) {
            EXPECT_GT(videoFrames, 0u);
            EXPECT_GT(audioFrames, 0u);
        }
        // A source that failed to open must not report a successful seek to 0.
        EXPECT_FALSE(source->seekTo(0) && c.outcome == OpenFails);
    }
}

TEST(ASDemuxerSourceTest, DescribesItsStreams)
{
    // Reads the descriptive accessors of the 3 s H.264 and AAC fixture: codecs, 25 fps, duration
    // in µs, a merge range equal to the whole file, and the title metadata.
    Ref<ASDemuxerSource> source = openDemuxer(QuenraTestMedia::H264AacMp4);
    EXPECT_EQ(source->videoCodecID(), ASCodecIDH264);
    EXPECT_EQ(source->audioCodecID(), ASCodecIDAAC);
    EXPECT_EQ(source->subtitleCodecID(), 0);
    EXPECT_FALSE(source->hasSubtitleStream());
    EXPECT_FLOAT_EQ(source->getVideoFrameRate(), 25.0f);
    EXPECT_NEAR(static_cast<double>(source->getFileDuration()), 3000000.0, 100000.0);
    EXPECT_EQ(source->mergeStartTime(), 0);
    EXPECT_EQ(source->mergeLength(), static_cast<int64_t>(source->getFileDuration()));
    EXPECT_EQ(source->sourceFilePath(), nullptr);
    ASSERT_NE(source->metaData(), nullptr);
    EXPECT_STREQ(source->metaData()->valueForKey("title"), "Quenra");

    Ref<ASVideoDescription> video(source->videoDescription());
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->getWidth(), 320);
    EXPECT_EQ(video->getHeight(), 240);

    // -1 gives the video input, with the time base of the current video stream; index 7 gives
    // null.
    Ref<ASBufferSrcParameter> videoInput(source->bufferSrcParameterFromStream(-1));
    ASSERT_NE(videoInput, nullptr);
    ASSERT_NE(videoInput->videoDes(), nullptr);
    const AVRational* timeBase = source->ioSource()->getTimeBase(source->getCurrentVideoStream());
    EXPECT_EQ(videoInput->videoDes()->timeBaseDen(), timeBase->den);
    Ref<ASBufferSrcParameter> audioInput(source->bufferSrcParameterFromStream(source->getCurrentAudioStream()));
    ASSERT_NE(audioInput, nullptr);
    ASSERT_NE(audioInput->audioDes(), nullptr);
    EXPECT_EQ(audioInput->audioDes()->sampleRate(), 48000);
    EXPECT_EQ(source->bufferSrcParameterFromStream(7), nullptr);

    // The AC3 fixture is audio only with six channels; asking it for video gives null, and its
    // video counts as ended at once.
    Ref<ASDemuxerSource> surround = openDemuxer(QuenraTestMedia::Ac3Surround);
    EXPECT_FALSE(surround->hasVideoStream());
    EXPECT_EQ(surround->audioCodecID(), ASCodecIDAC3);
    Ref<ASAudioFrame> frame(surround->nextAudio());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->frame()->ch_layout.nb_channels, 6);
    EXPECT_EQ(surround->nextVideo(), nullptr);
    EXPECT_TRUE(surround->decodeEnd(ASMediaTypeVideo));
}

}  // namespace
