/*
 * Converts audio frames between two descriptions with libswresample. The constructor copies both
 * descriptions and configures one SwrContext from them. When allocation or setup fails,
 * m_swrContext stays null, and Available and ConvertAudioFrame then refuse all work.
 * ConvertAudioFrame accepts only frames whose description equals the input copy, sizes the output
 * from the resampler's pending delay plus the new samples, and returns a new frame carrying the
 * input pts.
 */
#include "ASResampleContext.h"

#include "ASLog.h"

#include <cstdio>
#include <string>

#include "ASAudioDescription.h"
#include "ASAudioFrame.h"
#include "ASFFmpegPointers.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {

// Uninitialises whatever layout describeLayout filled, on every return from configure.
struct LayoutHolder {
    AVChannelLayout layout = {};
    ~LayoutHolder() { av_channel_layout_uninit(&layout); }
};

// The description's layout as an AVChannelLayout (the default layout for
// its channel count when it has no mask).
void describeLayout(const ASAudioDescription& des, AVChannelLayout* layout)
{
    // Example: a mask of 0 with 2 channels gives the default stereo layout, and so does a mask
    // that av_channel_layout_from_mask rejects.
    const uint64_t mask = static_cast<uint64_t>(des.channelLayout());
    if (mask == 0 || av_channel_layout_from_mask(layout, mask) < 0)
        av_channel_layout_default(layout, des.channel());
}

bool configure(SwrContext* context, const char* prefix, const ASAudioDescription& des)
{
    LayoutHolder layout;
    describeLayout(des, &layout.layout);
    const std::string chlayout = std::string(prefix) + "_chlayout";
    const std::string rate = std::string(prefix) + "_sample_rate";
    const std::string format = std::string(prefix) + "_sample_fmt";
    // Option names come out as in_chlayout, out_sample_rate and so on. The chain stops at the
    // first option that fails.
    return av_opt_set_chlayout(context, chlayout.c_str(), &layout.layout, 0) >= 0
        && av_opt_set_int(context, rate.c_str(), des.sampleRate(), 0) >= 0
        && av_opt_set_sample_fmt(context, format.c_str(), static_cast<AVSampleFormat>(des.format()), 0) >= 0;
}

} // namespace

void ASResampleContext::SwrDeleter::operator()(SwrContext* context) const
{
    swr_free(&context);
}

ASResampleContext::ASResampleContext(const ASAudioDescription* input, const ASAudioDescription* output)
    : m_inputDes(input ? new ASAudioDescription(*input) : new ASAudioDescription()),
      m_outputDes(output ? new ASAudioDescription(*output) : new ASAudioDescription())
{
    std::unique_ptr<SwrContext, SwrDeleter> context(swr_alloc());
    if (!context) {
        ASLog::error("filter", nullptr, "Could not allocate resampler context.\n");
        return;
    }
    if (!configure(context.get(), "in", *m_inputDes) || !configure(context.get(), "out", *m_outputDes)
        || swr_init(context.get()) < 0) {
        ASLog::error("filter", nullptr, "Failed to initialize the resampling context.\n");
        return;
    }
    // Ownership moves only after swr_init succeeds; on any earlier return the unique_ptr frees the
    // half-configured context.
    m_swrContext = std::move(context);
}

ASResampleContext::~ASResampleContext()
{
    m_inputDes->release();
    m_outputDes->release();
}

bool ASResampleContext::Available(const ASAudioDescription* input, const ASAudioDescription* output) const
{
    // Compares by value against the stored copies, not by pointer.
    return m_swrContext && input && output && *input == *m_inputDes && *output == *m_outputDes;
}

bool ASResampleContext::ConvertAudioFrame(const ASAudioFrame* frame, ASAudioFrame** out)
{
    if (!m_swrContext || !frame || !frame->frame() || !frame->getAudioDes()
        || !(*frame->getAudioDes() == *m_inputDes)) {
        ASLog::error("filter", nullptr, "Input frame does't match the context input.\n");
        return false;
    }
    const AVFrame* input = frame->frame();
    const int inRate = m_inputDes->sampleRate();
    const int outRate = m_outputDes->sampleRate();
    // Example: 1024 input samples at 44100 with no delay, converted to 48000, give 1024 * 48000 /
    // 44100 = 1114.56, rounded up to 1115.
    const int64_t capacity = av_rescale_rnd(swr_get_delay(m_swrContext.get(), inRate) + input->nb_samples, outRate,
                                            inRate, AV_ROUND_UP);

    AVFramePtr converted(av_frame_alloc());
    if (!converted)
        return false;
    converted->format = m_outputDes->format();
    converted->sample_rate = outRate;
    converted->nb_samples = static_cast<int>(capacity);
    describeLayout(*m_outputDes, &converted->ch_layout);
    int result = av_frame_get_buffer(converted.get(), 0);
    if (result >= 0) {
        // swr_convert returns the number of samples written, which can be fewer than the capacity.
        // Samples it holds back stay in the resampler's delay for the next call.
        result = swr_convert(m_swrContext.get(), converted->extended_data, converted->nb_samples,
                             const_cast<const uint8_t**>(input->extended_data), input->nb_samples);
    }
    if (result < 0) {
        char text[64] = {};
        av_strerror(result, text, sizeof(text));
        ASLog::error("filter", nullptr, "Error while converting %s\n", text);
        return false;
    }
    // The frame is trimmed to the samples actually written.
    converted->nb_samples = result;
    // The pts is copied unchanged in the input's time base, with no rescale for a rate change.
    converted->pts = input->pts;

    // Without `out`, the converted frame is freed by its AVFramePtr and the call still reports
    // success.
    if (!out) {
        ASLog::error("filter", nullptr, "Warning, output frame is not set.\n");
        return true;
    }
    const ASAudioDescription* inputDes = frame->getAudioDes();
    // The input description's time base labels the result; a zero denominator passes null instead.
    const AVRational timeBase{inputDes->timeBaseNum(), inputDes->timeBaseDen()};
    *out = new ASAudioFrame(converted.release(), timeBase.den != 0 ? &timeBase : nullptr);
    return true;
}
