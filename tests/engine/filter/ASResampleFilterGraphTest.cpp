/*
 * Exercises the audio conversion path. ASResampleFilterGraph builds a filter chain from an input
 * ASAudioDescription, an output ASAudioDescription and a gain in dB. It takes frames through
 * sendFrame and hands converted ones back through receiveFrame, and sending null flushes what it
 * still holds. ASGainContext and ASResampleContext are also checked on their own, each on a single
 * frame. Test frames come from makeFrame with one constant level in every sample, and levelAt
 * reads that level back from the first channel, so each check compares a single number against a
 * computed ratio.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "ASAudioDescription.h"
#include "ASAudioFrame.h"
#include "ASFilterGraph.h"
#include "ASGainContext.h"
#include "ASResampleContext.h"
#include "ASResampleFilterGraph.h"
#include "QuenraTestNames.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

namespace {

// Only format, rate and channel count are set; the channel layout is left as ASAudioDescription
// has it, which the UnnamedLayout test overrides with an explicit mask.
ASAudioDescription describe(int format, int rate, int channels)
{
    ASAudioDescription des;
    des.setFormat(format);
    des.setSampleRate(rate);
    des.setChannel(channels);
    return des;
}

// A frame of `samples` samples at a constant `level` (as a fraction of full
// scale) in any of the formats used here.
ASAudioFrame* makeFrame(int format, int rate, int channels, int samples, double level, int64_t pts = 0)
{
    auto* frame = new ASAudioFrame(rate, format, samples, channels, pts);
    AVFrame* f = frame->frame();
    const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(format));
    // A planar frame keeps one plane per channel with `samples` values each, while a packed frame
    // interleaves all channels in plane 0. For example, FLTP stereo with 480 samples writes two
    // planes of 480 floats, and S16 stereo with 480 samples writes one plane of 960 values.
    const int planes = planar ? channels : 1;
    const int perPlane = planar ? samples : samples * channels;
    for (int p = 0; p < planes; ++p) {
        for (int i = 0; i < perPlane; ++i) {
            // av_get_packed_sample_fmt maps S16P to S16 and FLTP to FLT, so one case covers both
            // layouts of each. Any other format records a non-fatal failure and leaves that sample
            // unwritten.
            switch (av_get_packed_sample_fmt(static_cast<AVSampleFormat>(format))) {
            case AV_SAMPLE_FMT_S16:
                // Full scale for S16 is taken as 32767, so level 0.5 is stored as 16383 after
                // truncation of 16383.5.
                reinterpret_cast<int16_t*>(f->extended_data[p])[i] = static_cast<int16_t>(level * 32767);
                break;
            case AV_SAMPLE_FMT_FLT:
                reinterpret_cast<float*>(f->extended_data[p])[i] = static_cast<float>(level);
                break;
            default:
                ADD_FAILURE() << "format not handled by the test";
            }
        }
    }
    // The time base is one tick per sample, so the pts passed in counts samples from the start.
    frame->setTimeBase(1, rate);
    return frame;
}

// The level of the first channel at sample `index`.
double levelAt(const AVFrame* f, int index)
{
    // In a packed frame the first channel's samples lie every nb_channels values in plane 0, so
    // index is scaled by that step; in a planar frame plane 0 is the first channel and the step is
    // 1. S16 values are divided by 32767 to undo makeFrame's scale, and every other format is read
    // as float.
    if (av_get_packed_sample_fmt(static_cast<AVSampleFormat>(f->format)) == AV_SAMPLE_FMT_S16) {
        const int step = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(f->format)) ? 1 : f->ch_layout.nb_channels;
        return reinterpret_cast<const int16_t*>(f->extended_data[0])[index * step] / 32767.0;
    }
    const int step = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(f->format)) ? 1 : f->ch_layout.nb_channels;
    return reinterpret_cast<const float*>(f->extended_data[0])[index * step];
}

// With gain 0 the chain is the aformat filter alone, its layout named from the two channels; a
// non-zero gain puts a volume filter ahead of it. checkInputOutput reports false as soon as the
// gain or the input differs from the ones the graph was built with.
TEST(ASResampleFilterGraph, ChainHasVolumeOnlyWithGain)
{
    const ASAudioDescription in = describe(AV_SAMPLE_FMT_FLTP, 48000, 2);
    const ASAudioDescription out = describe(AV_SAMPLE_FMT_S16, 44100, 2);
    ASResampleFilterGraph plain(in, out, 0);
    EXPECT_TRUE(plain.valid());
    EXPECT_STREQ(plain.graph()->description(), "aformat=sample_fmts=s16:channel_layouts=stereo:sample_rates=44100");
    ASResampleFilterGraph quieter(in, out, -6);
    EXPECT_STREQ(quieter.graph()->description(),
                 "volume=-6dB,aformat=sample_fmts=s16:channel_layouts=stereo:sample_rates=44100");

    EXPECT_TRUE(plain.checkInputOutput(in, out, 0));
    EXPECT_FALSE(plain.checkInputOutput(in, out, -6));
    EXPECT_FALSE(plain.checkInputOutput(out, out, 0));
}

// One conversion: the input and output format, rate and channel count, the constant level fed in,
// and the level expected mid-frame once the output has settled.
struct ConversionCase {
    const char* label;
    int inFormat, inRate, inChannels;
    int outFormat, outRate, outChannels;
    double inLevel, outLevel;
};

// Lets gtest print a case by its label instead of dumping its bytes.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.label; }

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

// Everything that goes in comes out in the output format once the input is
// marked as ended.
TEST_P(Conversion, ConvertsFormatRateAndLayout)
{
    const ConversionCase& c = GetParam();
    ASResampleFilterGraph* graph = new ASResampleFilterGraph(describe(c.inFormat, c.inRate, c.inChannels),
                                                             describe(c.outFormat, c.outRate, c.outChannels), 0);
    ASSERT_TRUE(graph->valid());
    // The expected layout is the default for the output channel count, the stereo mask for 2 and
    // front centre for 1, and every output frame's mask must equal it.
    AVChannelLayout expectedLayout = {};
    av_channel_layout_default(&expectedLayout, c.outChannels);

    const int blocks = 10;
    // Each block is 10 ms of input, for example 480 samples at 48 kHz, so the ten blocks make 100
    // ms.
    const int blockSamples = c.inRate / 100;
    int produced = 0;
    double level = 0;
    // Pulls every frame the graph has ready, checking format, rate, layout mask and the
    // description's channel count on each frame, then releases it.
    auto drain = [&] {
        while (ASAudioFrame* out = graph->receiveFrame()) {
            const AVFrame* f = out->frame();
            EXPECT_EQ(f->format, c.outFormat);
            EXPECT_EQ(f->sample_rate, c.outRate);
            EXPECT_EQ(f->ch_layout.u.mask, expectedLayout.u.mask);
            EXPECT_EQ(out->getAudioDes()->channel(), c.outChannels);
            // The level is sampled only once more than 10 ms of output has come out, which keeps
            // the resampler's start-up ramp out of the measurement; the last qualifying frame's
            // mid-point is the one compared.
            if (produced > c.outRate / 100 && f->nb_samples > 0)
                level = levelAt(f, f->nb_samples / 2);
            produced += f->nb_samples;
            out->release();
        }
    };
    for (int block = 0; block < blocks; ++block) {
        ASAudioFrame* frame
            = makeFrame(c.inFormat, c.inRate, c.inChannels, blockSamples, c.inLevel, int64_t(block) * blockSamples);
        // sendFrame returns 1 when it accepts the frame. The test drops its own reference right
        // after and drains after every block.
        ASSERT_EQ(graph->sendFrame(frame), 1);
        frame->release();
        drain();
    }
    // Null marks the input as ended, and the drain that follows collects what the graph was still
    // holding; without it the length check falls short.
    EXPECT_EQ(graph->sendFrame(nullptr), 1);
    drain();
    // The output length must be within 1 ms of ten 10 ms blocks at the output rate, for example
    // 4410 plus or minus 44 samples at 44.1 kHz.
    EXPECT_NEAR(produced, c.outRate / 100 * blocks, c.outRate / 1000);
    EXPECT_NEAR(level, c.outLevel, 0.01);
    graph->release();
}

// The name generator turns each label into the test's name suffix, such as
// Cases/Conversion.ConvertsFormatRateAndLayout/upsample.
INSTANTIATE_TEST_SUITE_P(
    Cases, Conversion,
    ::testing::Values(
        ConversionCase{"floatToS16Rate", AV_SAMPLE_FMT_FLTP, 48000, 2, AV_SAMPLE_FMT_S16, 44100, 2, 0.5, 0.5},
        // Mono is the centre channel, spread at -3 dB to each side.
        ConversionCase{"monoToStereoFloat", AV_SAMPLE_FMT_S16, 44100, 1, AV_SAMPLE_FMT_FLTP, 48000, 2, 0.5, 0.3536},
        ConversionCase{"stereoToMono", AV_SAMPLE_FMT_S16, 48000, 2, AV_SAMPLE_FMT_S16, 48000, 1, 0.4, 0.4},
        ConversionCase{"upsample", AV_SAMPLE_FMT_S16, 22050, 2, AV_SAMPLE_FMT_S16P, 44100, 2, 0.25, 0.25}),
    [](const auto& info) { return std::string(info.param.label); });

// Layouts FFmpeg has no name for still reach the output.
TEST(ASResampleFilterGraph, UnnamedLayout)
{
    // The mask has two bits, matching the two channels set by describe, so only the layout differs
    // from a plain stereo output.
    const uint64_t mask = AV_CH_FRONT_CENTER | AV_CH_BACK_CENTER;
    ASAudioDescription out = describe(AV_SAMPLE_FMT_S16, 48000, 2);
    out.setChannelLayout(static_cast<int64_t>(mask));
    ASResampleFilterGraph graph(describe(AV_SAMPLE_FMT_S16, 48000, 2), out, 0);
    // On failure the chain text is printed, to show what was built.
    ASSERT_TRUE(graph.valid()) << graph.graph()->description();
    ASAudioFrame* frame = makeFrame(AV_SAMPLE_FMT_S16, 48000, 2, 256, 0.1);
    ASSERT_EQ(graph.sendFrame(frame), 1);
    frame->release();
    // A single 256-sample frame at an unchanged rate is expected back without any flush.
    ASAudioFrame* converted = graph.receiveFrame();
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->frame()->ch_layout.u.mask, mask);
    EXPECT_EQ(static_cast<uint64_t>(converted->getAudioDes()->channelLayout()), mask);
    converted->release();
}

TEST(ASResampleFilterGraph, InvalidGraphRefusesFrames)
{
    // No sample rate: the buffer source cannot be made.
    ASResampleFilterGraph graph(describe(AV_SAMPLE_FMT_S16, 0, 2), describe(AV_SAMPLE_FMT_S16, 44100, 2), 0);
    // Without a graph, sendFrame returns 0 and receiveFrame returns null; the frame remains the
    // test's to release.
    EXPECT_FALSE(graph.valid());
    ASAudioFrame* frame = makeFrame(AV_SAMPLE_FMT_S16, 44100, 2, 64, 0.1);
    EXPECT_EQ(graph.sendFrame(frame), 0);
    EXPECT_EQ(graph.receiveFrame(), nullptr);
    frame->release();
}

// A gain in dB and the amplitude factor 10^(gainDb/20) it should give; for example, -6 dB gives
// 0.5012.
struct GainCase {
    int gainDb;
    double factor;
};

void PrintTo(const GainCase& c, std::ostream* os) { *os << c.gainDb << " dB, factor " << c.factor; }

class Gain : public ::testing::TestWithParam<GainCase> {};

TEST_P(Gain, ScalesTheLevelAndKeepsTheFormat)
{
    // 1024 samples at level 0.25 starting at pts 4096, so that length and pts can be checked to
    // pass through unchanged.
    ASAudioFrame* frame = makeFrame(AV_SAMPLE_FMT_S16, 44100, 2, 1024, 0.25, 4096);
    ASGainContext* gain = new ASGainContext(frame->getAudioDes(), GetParam().gainDb);
    // checkGain matches the description and gain the context was built with; a gain one dB higher
    // already fails.
    EXPECT_TRUE(gain->checkGain(frame->getAudioDes(), GetParam().gainDb));
    EXPECT_FALSE(gain->checkGain(frame->getAudioDes(), GetParam().gainDb + 1));

    ASAudioFrame* gained = nullptr;
    // applyGain returns true and hands back a separate frame through the out pointer.
    ASSERT_TRUE(gain->applyGain(frame, &gained));
    ASSERT_NE(gained, nullptr);
    EXPECT_EQ(gained->frame()->format, AV_SAMPLE_FMT_S16);
    EXPECT_EQ(gained->frame()->nb_samples, 1024);
    EXPECT_EQ(gained->getAVFramePts(), 4096);
    EXPECT_TRUE(*gained->getAudioDes() == *frame->getAudioDes());
    // At +6 dB the level 0.25 becomes about 0.4988, still below full scale, so clipping plays no
    // part within the 0.002 tolerance.
    EXPECT_NEAR(levelAt(gained->frame(), 500), 0.25 * GetParam().factor, 0.002);
    // The original samples are untouched.
    EXPECT_NEAR(levelAt(frame->frame(), 500), 0.25, 0.001);
    gained->release();
    gain->release();
    frame->release();
}

INSTANTIATE_TEST_SUITE_P(Levels, Gain,
                         ::testing::Values(GainCase{6, 1.9953}, GainCase{-6, 0.5012}, GainCase{-20, 0.1}),
                         [](const ::testing::TestParamInfo<GainCase>& info) {
                             // The suffix is built by nameNumber from the dB value, with dB
                             // appended.
                             return quenratest::nameNumber(info.param.gainDb) + "dB";
                         });

// applyGain returns false and leaves the out pointer null in two cases: when the gain is 0, and
// when the frame's description (48 kHz here) differs from the one the context was made for.
TEST(ASGainContext, DoesNothingWithoutGainOrForOtherFrames)
{
    ASAudioFrame* frame = makeFrame(AV_SAMPLE_FMT_S16, 44100, 2, 256, 0.25);
    ASAudioFrame* gained = nullptr;
    ASGainContext none(frame->getAudioDes(), 0);
    EXPECT_FALSE(none.applyGain(frame, &gained));
    ASAudioFrame* other = makeFrame(AV_SAMPLE_FMT_S16, 48000, 2, 256, 0.25);
    ASGainContext louder(frame->getAudioDes(), 3);
    EXPECT_FALSE(louder.applyGain(other, &gained));
    EXPECT_EQ(gained, nullptr);
    other->release();
    frame->release();
}

// Available is true for the exact pair the context was made with, and false for the swapped pair
// or for a null output.
TEST(ASResampleContext, ConvertsOneFrame)
{
    const ASAudioDescription in = describe(AV_SAMPLE_FMT_S16, 44100, 2);
    const ASAudioDescription out = describe(AV_SAMPLE_FMT_FLTP, 48000, 1);
    ASResampleContext* context = new ASResampleContext(&in, &out);
    EXPECT_TRUE(context->Available(&in, &out));
    EXPECT_FALSE(context->Available(&out, &in));
    EXPECT_FALSE(context->Available(&in, nullptr));

    // 4410 samples at 44.1 kHz are 100 ms, which is 4800 samples at 48 kHz; the resampler may hold
    // some back, hence the range of 4701 to 4800. The pts 88200 in 1/44100 ticks is 2 s, which
    // getFramePts reports as 2000000 microseconds.
    ASAudioFrame* frame = makeFrame(AV_SAMPLE_FMT_S16, 44100, 2, 4410, 0.5, 88200);
    ASAudioFrame* converted = nullptr;
    ASSERT_TRUE(context->ConvertAudioFrame(frame, &converted));
    ASSERT_NE(converted, nullptr);
    const AVFrame* f = converted->frame();
    EXPECT_EQ(f->format, AV_SAMPLE_FMT_FLTP);
    EXPECT_EQ(f->sample_rate, 48000);
    EXPECT_EQ(f->ch_layout.nb_channels, 1);
    EXPECT_GT(f->nb_samples, 4700);
    EXPECT_LE(f->nb_samples, 4800);
    EXPECT_EQ(converted->getAVFramePts(), 88200);
    EXPECT_EQ(converted->getFramePts(), 2000000);
    // Float output is not normalised: both channels at -3 dB.
    EXPECT_NEAR(levelAt(f, 2400), 0.7071, 0.01);
    converted->release();

    ::testing::internal::CaptureStderr();
    // A null out pointer still counts as success, but it writes a warning to stderr, which the
    // capture compares word for word.
    EXPECT_TRUE(context->ConvertAudioFrame(frame, nullptr));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Warning, output frame is not set.\n");
    frame->release();
    context->release();
}

// A 48 kHz frame sent to a context built for 44.1 kHz input is refused with a message on stderr,
// and the out pointer stays null.
TEST(ASResampleContext, RefusesFramesOfAnotherFormat)
{
    const ASAudioDescription in = describe(AV_SAMPLE_FMT_S16, 44100, 2);
    const ASAudioDescription out = describe(AV_SAMPLE_FMT_S16, 48000, 2);
    ASResampleContext context(&in, &out);
    ASAudioFrame* frame = makeFrame(AV_SAMPLE_FMT_S16, 48000, 2, 256, 0.5);
    ASAudioFrame* converted = nullptr;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(context.ConvertAudioFrame(frame, &converted));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Input frame does't match the context input.\n");
    EXPECT_EQ(converted, nullptr);
    frame->release();
}

} // namespace
