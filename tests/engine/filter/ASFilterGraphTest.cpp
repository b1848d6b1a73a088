/*
 * Exercises ASFilterGraph. A graph is built from an ASBufferSrcParameter that describes its input,
 * and filter steps are added to it. configGraph turns the steps into an FFmpeg chain, then frames
 * go in with sendFrame and come out with receiveFrame. Steps and graphs are reference counted: the
 * graph retains each step it is given, so addStep drops the test's own reference at once and
 * graph->release frees the rest. Further tests check the source's argument strings, source
 * comparisons, recovery from a failed configuration and the time base of audio timestamps.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ASAudioDescription.h"
#include "ASAudioFrame.h"
#include "ASBufferSrcParameter.h"
#include "ASCoreImageParameter.h"
#include "ASCropParameter.h"
#include "ASEqParameter.h"
#include "ASFilterGraph.h"
#include "ASFlipHFilterParameter.h"
#include "ASFlipVFilterParameter.h"
#include "ASAFormatParameter.h"
#include "ASAPanParameter.h"
#include "ASPadParameter.h"
#include "ASRotateFilterParameter.h"
#include "ASScaleParameter.h"
#include "ASVideoDescription.h"
#include "ASVideoFrame.h"
#include "ASVolumeParameter.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

namespace {

// A YUV 4:2:0 picture, red on the left half and blue on the right, with
// time base 1/25.
ASVideoFrame* makeSplitFrame(int width, int height, int64_t pts)
{
    // Draws in RGBA first, where red and blue are plain byte values, then converts; with width 64,
    // columns 0 to 31 are red.
    AVFrame* rgba = av_frame_alloc();
    rgba->width = width;
    rgba->height = height;
    rgba->format = AV_PIX_FMT_RGBA;
    EXPECT_GE(av_frame_get_buffer(rgba, 0), 0);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = rgba->data[0] + y * rgba->linesize[0];
        for (int x = 0; x < width; ++x) {
            const bool left = x < width / 2;
            row[x * 4] = left ? 255 : 0;
            row[x * 4 + 1] = 0;
            row[x * 4 + 2] = left ? 0 : 255;
            row[x * 4 + 3] = 255;
        }
    }
    AVFrame* yuv = ASVideoFrame::convertAVFrame(rgba, AV_PIX_FMT_YUV420P);
    // convertAVFrame returns a separate frame, so the RGBA one is freed here.
    av_frame_free(&rgba);
    yuv->pts = pts;
    const AVRational timeBase{1, 25};
    return new ASVideoFrame(yuv, &timeBase);
}

// Red component at (x, y) after conversion to RGBA.
int redAt(const ASVideoFrame* frame, int x, int y)
{
    // Converts back to RGBA so that byte 0 of each 4-byte pixel is red. Because of 4:2:0 rounding,
    // callers compare against thresholds rather than exact 0 or 255.
    AVFrame* rgba = ASVideoFrame::convertAVFrame(frame->frame(), AV_PIX_FMT_RGBA);
    const int red = rgba->data[0][y * rgba->linesize[0] + x * 4];
    av_frame_free(&rgba);
    return red;
}

ASFilterGraph* videoGraphFor(const ASVideoFrame* frame)
{
    return new ASFilterGraph(new ASBufferSrcParameter(frame->getVideoDes(), nullptr));
}

void addStep(ASFilterGraph* graph, ASFilterParameter* step)
{
    // The graph retains the step, so releasing here leaves the graph as its only owner.
    graph->addFilterWithParameter(step);
    step->release();
}

TEST(ASFilterGraph, ChainDescriptionJoinsStepsInOrder)
{
    ASVideoDescription hd;
    hd.setWidth(1920);
    hd.setHeight(1080);
    hd.setTimeBaseNum(1);
    hd.setTimeBaseDen(25);
    ASFilterGraph* graph = new ASFilterGraph(new ASBufferSrcParameter(&hd, nullptr));
    // Crop takes x, y, height and width but lists width first in its arguments, so 480 and 640
    // become crop=640:480:10:20. Eq takes brightness before contrast.
    addStep(graph, new ASCropParameter(10, 20, 480, 640));
    addStep(graph, new ASEqParameter(0.1f, 1.2f, 1.0f));
    addStep(graph, new ASFlipHFilterParameter());
    EXPECT_TRUE(graph->configGraph());
    EXPECT_STREQ(graph->description(),
                 "crop=640:480:10:20,eq=contrast=1.200000:brightness=0.100000:saturation=1.000000,hflip");
    graph->release();
}

TEST(ASFilterGraph, ChainMaintenance)
{
    ASFilterGraph* graph = new ASFilterGraph(new ASBufferSrcParameter());
    auto* flip = new ASFlipHFilterParameter();
    addStep(graph, new ASCropParameter(0, 0, 8, 8));
    // Added without addStep, so the test keeps its own reference beside the graph's; the count of
    // 2 confirms it.
    graph->addFilterWithParameter(flip);
    addStep(graph, new ASCropParameter(2, 2, 4, 4));
    EXPECT_EQ(flip->retainCount(), 2);
    EXPECT_EQ(graph->numberOfFilters(), 3);

    // Deleting a type that is not in the chain changes nothing.
    graph->deleteFilter(ASFilterParameterTypeRotate);
    EXPECT_EQ(graph->numberOfFilters(), 3);
    EXPECT_FALSE(graph->hasAddFilter(ASFilterParameterTypeRotate));

    // Both crop steps go, so deleteFilter removes every step of that type and the count drops from
    // 3 to 1.
    graph->deleteFilter(ASFilterParameterTypeCrop);
    EXPECT_EQ(graph->numberOfFilters(), 1);
    EXPECT_FALSE(graph->hasAddFilter(ASFilterParameterTypeCrop));
    EXPECT_TRUE(graph->hasAddFilter(ASFilterParameterTypeFlipH));

    // Clearing drops the graph's reference to flip, bringing it back to 1.
    graph->clearFilter();
    EXPECT_EQ(graph->numberOfFilters(), 0);
    EXPECT_EQ(flip->retainCount(), 1);
    graph->addFilterWithParameter(flip);
    // Releasing the graph releases the steps it still holds.
    graph->release();
    EXPECT_EQ(flip->retainCount(), 1);
    flip->release();
}

struct ChainCase {
    const char* label;
    std::function<void(ASFilterGraph*)> build;
    int width;
    int height;
};

// Lets gtest print a case by its label.
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.label; }

class VideoChain : public ::testing::TestWithParam<ChainCase> {};

// Frames come out of the chain with its output size, the source's time
// base and their timestamp.
TEST_P(VideoChain, ProducesFramesOfTheChainsSize)
{
    ASVideoFrame* frame = makeSplitFrame(64, 48, 7);
    ASFilterGraph* graph = videoGraphFor(frame);
    // Build adds the case's steps, and the expected sizes follow from them. cropFlipEq crops to
    // width 48 and height 32. scalePad scales to 32x24, then pads to 40x30 with the picture at
    // 4,3, which centres it.
    GetParam().build(graph);
    ASSERT_TRUE(graph->configGraph()) << graph->description();
    EXPECT_TRUE(graph->valid());

    ASSERT_TRUE(graph->sendFrame(frame));
    // Sending moved the picture into the graph.
    EXPECT_EQ(frame->frame()->data[0], nullptr);
    frame->release();

    ASFrame* out = graph->receiveFrame();
    ASSERT_NE(out, nullptr);
    auto* video = dynamic_cast<ASVideoFrame*>(out);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->frame()->width, GetParam().width);
    EXPECT_EQ(video->frame()->height, GetParam().height);
    EXPECT_EQ(video->getVideoDes()->getWidth(), GetParam().width);
    EXPECT_EQ(video->getVideoDes()->timeBaseNum(), 1);
    EXPECT_EQ(video->getVideoDes()->timeBaseDen(), 25);
    EXPECT_EQ(video->getAVFramePts(), 7);
    // pts 7 at 1/25 is 7/25 s = 0.28 s, which getFramePts gives as 280000, that is, in
    // microseconds.
    EXPECT_EQ(video->getFramePts(), 280000);
    out->release();
    // One frame in gives one frame out; nothing more is waiting.
    EXPECT_EQ(graph->receiveFrame(), nullptr);
    graph->release();
}

INSTANTIATE_TEST_SUITE_P(
    Chains, VideoChain,
    ::testing::Values(
        ChainCase{"empty", [](ASFilterGraph*) {}, 64, 48},
        ChainCase{"crop", [](ASFilterGraph* g) { addStep(g, new ASCropParameter(4, 2, 24, 32)); }, 32, 24},
        ChainCase{"rotateSized", [](ASFilterGraph* g) { addStep(g, new ASRotateFilterParameter(90, 48, 64)); }, 48,
                  64},
        ChainCase{"rotatePlain", [](ASFilterGraph* g) { addStep(g, new ASRotateFilterParameter(90, 0, 0)); }, 64, 48},
        ChainCase{"scalePad",
                  [](ASFilterGraph* g) {
                      addStep(g, new ASScaleParameter(32, 24, AV_PIX_FMT_YUV420P));
                      addStep(g, new ASPadParameter(40, 30, 4, 3));
                  },
                  40, 30},
        ChainCase{"cropFlipEq",
                  [](ASFilterGraph* g) {
                      addStep(g, new ASCropParameter(0, 0, 32, 48));
                      addStep(g, new ASFlipVFilterParameter());
                      addStep(g, new ASEqParameter(0.0f, 1.0f, 1.0f));
                  },
                  48, 32}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ASFilterGraph, HorizontalFlipMirrorsThePicture)
{
    ASVideoFrame* frame = makeSplitFrame(64, 48, 0);
    EXPECT_GT(redAt(frame, 8, 24), 200);
    ASFilterGraph* graph = videoGraphFor(frame);
    addStep(graph, new ASFlipHFilterParameter());
    ASSERT_TRUE(graph->configGraph());
    ASSERT_TRUE(graph->sendFrame(frame));
    frame->release();
    auto* out = static_cast<ASVideoFrame*>(graph->receiveFrame());
    ASSERT_NE(out, nullptr);
    // After the flip, column 8 holds what column 55 had (blue) and column 56 holds what column 7
    // had (red).
    EXPECT_LT(redAt(out, 8, 24), 40);
    EXPECT_GT(redAt(out, 56, 24), 200);
    out->release();
    graph->release();
}

TEST(ASFilterGraph, FailedConfigurationLeavesGraphUnusable)
{
    ASVideoFrame* frame = makeSplitFrame(64, 48, 0);
    ASFilterGraph* graph = videoGraphFor(frame);
    addStep(graph, new ASCropParameter(0, 0, 16, 16));
    ASSERT_TRUE(graph->configGraph());
    // Core Image exists on Apple systems only.
    addStep(graph, new ASCoreImageParameter(ASFilterEffectCoreImageColorInvert));
    // Adding a step does not configure it, so no error is recorded yet.
    EXPECT_EQ(graph->lastError(), 0);
    ::testing::internal::CaptureStdout();
    // configGraph prints its failure to stdout, which is captured so the exact text can be
    // checked.
    EXPECT_FALSE(graph->configGraph());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "avfilter_graph_parse_ptr err!\n");
    EXPECT_FALSE(graph->valid());
    EXPECT_LT(graph->lastError(), 0) << "FFmpeg's reason for the refusal";

    ::testing::internal::CaptureStderr();
    // After a failed configuration, sendFrame refuses the frame and leaves its picture in place,
    // unlike a successful send.
    EXPECT_FALSE(graph->sendFrame(frame));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error audio buffer src context.\n");
    EXPECT_NE(frame->frame()->data[0], nullptr);
    EXPECT_EQ(graph->receiveFrame(), nullptr);

    // Removing the refused step lets the same graph configure again, and lastError is cleared.
    graph->deleteFilter(ASFilterParameterTypeCoreImage);
    EXPECT_TRUE(graph->configGraph());
    EXPECT_EQ(graph->lastError(), 0);
    EXPECT_TRUE(graph->sendFrame(frame));
    frame->release();
    graph->release();
}

TEST(ASFilterGraph, SourceChecks)
{
    ASVideoFrame* frame = makeSplitFrame(64, 48, 0);
    ASFilterGraph* graph = videoGraphFor(frame);
    const ASVideoDescription* held = graph->srcParameter()->videoDes();
    // checkSrc accepts the source's own description but not the frame's, even though its values
    // are equal. checkSrcWidthHeight compares values, and a different height or pixel format fails
    // it.
    EXPECT_TRUE(graph->checkSrc(held));
    EXPECT_FALSE(graph->checkSrc(frame->getVideoDes()));
    EXPECT_TRUE(graph->checkSrcWidthHeight(frame->getVideoDes()));
    ASVideoDescription other(*frame->getVideoDes());
    other.setHeight(50);
    EXPECT_FALSE(graph->checkSrcWidthHeight(&other));
    other.setHeight(48);
    other.setFormat(AV_PIX_FMT_NV12);
    EXPECT_FALSE(graph->checkSrcWidthHeight(&other));
    frame->release();
    graph->release();
}

// Planar float stereo at 48 kHz, time base 1/1000 (as Matroska streams have).
ASAudioFrame* makeAudioFrame(int64_t ptsMs, float level)
{
    // 960 samples at 48 kHz are 20 ms, which is the step between the blocks' pts.
    ASAudioFrame* frame = new ASAudioFrame(48000, AV_SAMPLE_FMT_FLTP, 960, 2, ptsMs);
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 960; ++i)
            reinterpret_cast<float*>(frame->frame()->extended_data[c])[i] = level;
    }
    frame->setTimeBase(1, 1000);
    return frame;
}

// The buffer source reads audio pts in 1/sample rate; what comes out is
// still in the description's time base, also across a rate change.
TEST(ASFilterGraph, AudioTimestampsStayInTheSourceTimeBase)
{
    ASAudioFrame* first = makeAudioFrame(1000, 0.5f);
    ASFilterGraph* graph = new ASFilterGraph(new ASBufferSrcParameter(nullptr, first->getAudioDes()));
    // volume=50/100 halves the level; aformat then converts to S16 at 44.1 kHz.
    addStep(graph, new ASVolumeParameter(100, 50));
    addStep(graph, new ASAFormatParameter(AV_SAMPLE_FMT_S16, 44100, AV_CH_LAYOUT_STEREO));
    ASSERT_TRUE(graph->configGraph());

    std::vector<int64_t> pts;
    int samples = 0;
    int16_t level = 0;
    for (int block = 0; block < 3; ++block) {
        ASAudioFrame* frame = block == 0 ? first : makeAudioFrame(1000 + block * 20, 0.5f);
        ASSERT_TRUE(graph->sendFrame(frame));
        frame->release();
        while (ASFrame* out = graph->receiveFrame()) {
            auto* audio = dynamic_cast<ASAudioFrame*>(out);
            ASSERT_NE(audio, nullptr);
            EXPECT_EQ(audio->frame()->format, AV_SAMPLE_FMT_S16);
            EXPECT_EQ(audio->frame()->sample_rate, 44100);
            EXPECT_EQ(audio->getAudioDes()->timeBaseDen(), 1000);
            pts.push_back(audio->getAVFramePts());
            samples += audio->frame()->nb_samples;
            level = reinterpret_cast<int16_t*>(audio->frame()->data[0])[audio->frame()->nb_samples];
            out->release();
        }
    }
    ASSERT_FALSE(pts.empty());
    EXPECT_NEAR(static_cast<double>(pts.front()), 1000, 1);
    // 0.5 × 50/100 is 0.25 of full scale, and 0.25 × 32768 = 8192.
    EXPECT_NEAR(level, 8192, 100); // 0.5 at half volume
    // 882 samples are 20 ms at 44.1 kHz, so more than two blocks' worth must have come out of the
    // three sent.
    EXPECT_GT(samples, 2 * 882);
    graph->release();
}

struct SourceCase {
    const char* label;
    std::function<ASBufferSrcParameter*()> make;
    ASFilterType type;
    const char* parameter;
};

ASBufferSrcParameter* videoSource(int width, int height, int format, int tbNum, int tbDen, int sarNum, int sarDen)
{
    ASVideoDescription des;
    des.setWidth(width);
    des.setHeight(height);
    des.setFormat(format);
    des.setTimeBaseNum(tbNum);
    des.setTimeBaseDen(tbDen);
    des.setSampleAspectRatioNum(sarNum);
    des.setSampleAspectRatioDen(sarDen);
    return new ASBufferSrcParameter(&des, nullptr);
}

ASBufferSrcParameter* audioSource(int rate, int format, int channels, int64_t layout)
{
    ASAudioDescription des;
    des.setSampleRate(rate);
    des.setFormat(format);
    des.setChannel(channels);
    des.setChannelLayout(layout);
    return new ASBufferSrcParameter(nullptr, &des);
}

// The expected strings show the defaults. An unknown aspect of 0/0 becomes 0/1, and a missing time
// base becomes 1/1000000. Layout 0 with one channel becomes mono. A source with no description is
// typed audio and has an empty string.
const SourceCase kSources[] = {
    {"video", [] { return videoSource(1920, 1080, 0, 1, 25, 1, 1); }, ASFilterTypeVideo,
     "video_size=1920x1080:pix_fmt=0:time_base=1/25:pixel_aspect=1/1"},
    {"videoAnamorphic", [] { return videoSource(720, 576, 0, 1, 90000, 16, 15); }, ASFilterTypeVideo,
     "video_size=720x576:pix_fmt=0:time_base=1/90000:pixel_aspect=16/15"},
    {"videoUnknownAspect", [] { return videoSource(64, 48, 3, 1, 25, 0, 0); }, ASFilterTypeVideo,
     "video_size=64x48:pix_fmt=3:time_base=1/25:pixel_aspect=0/1"},
    {"videoNoTimeBase", [] { return videoSource(64, 48, 0, 0, 0, 0, 1); }, ASFilterTypeVideo,
     "video_size=64x48:pix_fmt=0:time_base=1/1000000:pixel_aspect=0/1"},
    {"audio", [] { return audioSource(48000, AV_SAMPLE_FMT_FLTP, 2, AV_CH_LAYOUT_STEREO); }, ASFilterTypeAudio,
     "sample_rate=48000:sample_fmt=fltp:channel_layout=stereo"},
    {"audioDefaultLayout", [] { return audioSource(44100, AV_SAMPLE_FMT_S16, 1, 0); }, ASFilterTypeAudio,
     "sample_rate=44100:sample_fmt=s16:channel_layout=mono"},
    {"empty", [] { return new ASBufferSrcParameter(); }, ASFilterTypeAudio, ""},
};

void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.label; }

class BufferSource : public ::testing::TestWithParam<SourceCase> {};

TEST_P(BufferSource, TypeAndArguments)
{
    ASBufferSrcParameter* source = GetParam().make();
    EXPECT_EQ(source->type(), GetParam().type);
    EXPECT_STREQ(source->parameter(), GetParam().parameter);
    source->release();
}

INSTANTIATE_TEST_SUITE_P(Sources, BufferSource, ::testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.label); });

// Every video source the engine describes can actually start a graph.
TEST(ASBufferSrcParameter, UnknownAspectAndTimeBaseStillConfigure)
{
    ASFilterGraph* graph = new ASFilterGraph(videoSource(64, 48, 0, 0, 0, 0, 0));
    // Relies on those defaults making the buffer source's arguments usable even when every ratio
    // is 0/0.
    EXPECT_TRUE(graph->configGraph());
    graph->release();
}

TEST(ASBufferSrcParameter, KeepsItsOwnCopiesAndReferences)
{
    ASVideoDescription des;
    des.setWidth(100);
    // The source copies the description, so changing des afterwards leaves the source's width at
    // 100.
    ASBufferSrcParameter source(&des, nullptr);
    des.setWidth(200);
    EXPECT_EQ(source.videoDes()->getWidth(), 100);
    EXPECT_NE(source.videoDes(), &des);

    AVBufferRef* device = av_buffer_alloc(16);
    // The source takes its own reference to the device buffer, raising the count to 2; setting
    // null drops it back to 1.
    source.setHwAccelCtx(device);
    ASSERT_NE(source.hwAccelCtx(), nullptr);
    EXPECT_EQ(source.hwAccelCtx()->data, device->data);
    EXPECT_EQ(av_buffer_get_ref_count(device), 2);
    source.setHwAccelCtx(nullptr);
    EXPECT_EQ(source.hwAccelCtx(), nullptr);
    EXPECT_EQ(av_buffer_get_ref_count(device), 1);
    av_buffer_unref(&device);
}

} // namespace
