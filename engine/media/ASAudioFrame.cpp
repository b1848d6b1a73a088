/*
 * Wraps FFmpeg audio frames, either taken over from a decoder or freshly allocated, and keeps an
 * ASAudioDescription beside each one. Copies share the sample buffers through ASFrame but each
 * gets its own description. doSilence and frameDuration read the wrapped frame directly.
 */
#include "ASAudioFrame.h"

#include "ASAudioDescription.h"
#include "ASTimebase.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

ASAudioFrame::ASAudioFrame(AVFrame* frame, const AVRational* timeBase) : ASFrame(frame)
{
    replaceTimeBase(timeBase);
    replaceDescription(new ASAudioDescription(frame, timeBase));
}

ASAudioFrame::ASAudioFrame(int sampleRate, int sampleFormat, int samplesPerChannel, int channels, int64_t pts)
{
    AVFrame* samples = av_frame_alloc();
    if (samples) {
        samples->sample_rate = sampleRate;
        samples->format = sampleFormat;
        samples->nb_samples = samplesPerChannel;
        samples->pts = pts;
        // For example, 2 channels gives the stereo mask 3; a count with no default gets an
        // unspecified order, which the description maps back to mask 0.
        av_channel_layout_default(&samples->ch_layout, channels);
    }
    // Described before allocating, so a frame whose buffers could not be
    // made still says what it was meant to hold.
    replaceDescription(new ASAudioDescription(samples, nullptr));
    // av_frame_get_buffer needs the format, sample count and layout set first. On failure the
    // frame is freed and samples becomes null, so replaceFrame stores no frame.
    if (samples && av_frame_get_buffer(samples, 0) < 0)
        av_frame_free(&samples);
    replaceFrame(samples);
}

ASAudioFrame::ASAudioFrame(const ASAudioFrame& other) : ASFrame(other)
{
    if (other.getAudioDes())
        replaceDescription(new ASAudioDescription(*other.getAudioDes()));
}

ASAudioFrame& ASAudioFrame::operator=(const ASAudioFrame& other)
{
    if (this != &other) {
        ASFrame::operator=(other);
        // When the source has no description, this frame's description is cleared as well.
        replaceDescription(other.getAudioDes() ? new ASAudioDescription(*other.getAudioDes()) : nullptr);
    }
    return *this;
}

ASAudioFrame::~ASAudioFrame() = default;

void ASAudioFrame::doSilence()
{
    AVFrame* samples = frame();
    // Frames without sample buffers, such as one whose allocation failed, are left unchanged.
    if (!samples || !samples->extended_data || !samples->extended_data[0])
        return;
    av_samples_set_silence(samples->extended_data, 0, samples->nb_samples, samples->ch_layout.nb_channels,
                           static_cast<AVSampleFormat>(samples->format));
}

int64_t ASAudioFrame::frameDuration() const
{
    const AVFrame* samples = frame();
    if (!samples || samples->sample_rate <= 0)
        return 0;
    // For example, 1024 samples at 44100 Hz gives about 0.02322 s, and 0.02322 times 1000000
    // truncates to 23219.
    const float seconds = static_cast<float>(samples->nb_samples) / static_cast<float>(samples->sample_rate);
    return static_cast<int64_t>(seconds * static_cast<float>(ASTimebase));
}

const ASAudioDescription* ASAudioFrame::getAudioDes() const
{
    return static_cast<const ASAudioDescription*>(description());
}
