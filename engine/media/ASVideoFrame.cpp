/*
 * Adds video-specific frame handling on top of ASFrame. Constructors wrap, clone or allocate an
 * AVFrame and attach a matching ASVideoDescription and time base; deepCopy, convertAVFrame and
 * convertToFormat produce new pixel buffers. Frame and description are swapped through
 * replaceFrame and replaceDescription, and convertToFormat and setFormat update both so the
 * description's format follows the frame. frameDuration turns the description's time base into
 * engine ticks.
 */
#include "ASVideoFrame.h"

#include "ASLog.h"

#include <cstdio>
#include <memory>

#include "ASFFmpegPointers.h"
#include "ASTimebase.h"
#include "ASVideoDescription.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

ASVideoFrame::ASVideoFrame() = default;

ASVideoFrame::ASVideoFrame(AVFrame* frame, const AVRational* timeBase) : ASFrame(frame)
{
    // The frame pointer goes to ASFrame as given, unlike the next constructor, which clones it.
    replaceTimeBase(timeBase);
    replaceDescription(new ASVideoDescription(frame, timeBase));
}

ASVideoFrame::ASVideoFrame(AVFrame* frame, int64_t pts, const AVRational* timeBase)
    : ASFrame(frame ? av_frame_clone(frame) : nullptr)
{
    if (this->frame())
        this->frame()->pts = pts;
    replaceTimeBase(timeBase);
    replaceDescription(new ASVideoDescription(this->frame(), timeBase));
}

ASVideoFrame::ASVideoFrame(const ASVideoDescription* d)
{
    if (!d)
        return;
    replaceDescription(new ASVideoDescription(*d));
    // A time base is set only when its denominator is nonzero. Both values come from
    // ASVideoDescription, so they may come from the selected frame-rate option.
    if (d->timeBaseDen() != 0) {
        const AVRational timeBase{d->timeBaseNum(), d->timeBaseDen()};
        replaceTimeBase(&timeBase);
    }
    AVFrame* picture = av_frame_alloc();
    if (!picture)
        return;
    picture->width = d->getWidth();
    picture->height = d->getHeight();
    picture->format = d->format();
    picture->sample_aspect_ratio = AVRational{d->sampleAspectRatioNum(), d->sampleAspectRatioDen()};
    // Alignment 32. On failure the error is logged and the frame is still installed.
    if (av_frame_get_buffer(picture, 32) < 0)
        ASLog::output("media", nullptr, "Could not allocate frame data.\n");
    replaceFrame(picture);
}

ASVideoFrame::ASVideoFrame(const ASVideoFrame& other) : ASFrame(other)
{
    if (other.getVideoDes())
        replaceDescription(new ASVideoDescription(*other.getVideoDes()));
}

ASVideoFrame& ASVideoFrame::operator=(const ASVideoFrame& other)
{
    if (this != &other) {
        ASFrame::operator=(other);
        replaceDescription(other.getVideoDes() ? new ASVideoDescription(*other.getVideoDes()) : nullptr);
    }
    return *this;
}

ASVideoFrame::~ASVideoFrame() = default;

ASVideoFrame* ASVideoFrame::deepCopy() const
{
    const AVFrame* source = frame();
    if (!source)
        return nullptr;
    // Fresh buffers receive the pixels and properties, so blending onto the copy leaves the source
    // frame untouched.
    AVFramePtr copy(av_frame_alloc());
    if (!copy)
        return nullptr;
    copy->format = source->format;
    copy->width = source->width;
    copy->height = source->height;
    copy->nb_samples = source->nb_samples;
    // Any failing step returns null, and AVFramePtr frees the partial copy.
    if (av_channel_layout_copy(&copy->ch_layout, &source->ch_layout) < 0 || av_frame_get_buffer(copy.get(), 0) < 0
        || av_frame_copy(copy.get(), source) < 0 || av_frame_copy_props(copy.get(), source) < 0)
        return nullptr;
    return new ASVideoFrame(copy.release(), timeBase());
}

AVFrame* ASVideoFrame::convertAVFrame(const AVFrame* src, int pixelFormat)
{
    if (!src || src->width <= 0 || src->height <= 0)
        return nullptr;
    const auto target = static_cast<AVPixelFormat>(pixelFormat);
    // Input and output sizes match, so the context converts pixel format only.
    SwsContextPtr scaler(sws_getContext(src->width, src->height, static_cast<AVPixelFormat>(src->format), src->width,
                                    src->height, target, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler)
        return nullptr;
    AVFramePtr converted(av_frame_alloc());
    if (!converted)
        return nullptr;
    converted->width = src->width;
    converted->height = src->height;
    converted->format = target;
    if (av_frame_get_buffer(converted.get(), 16) < 0)
        return nullptr;
    if (sws_scale(scaler.get(), src->data, src->linesize, 0, src->height, converted->data, converted->linesize) < 0)
        return nullptr;
    // Only pts and aspect are carried over from the source; other frame properties are not.
    converted->pts = src->pts;
    converted->sample_aspect_ratio = src->sample_aspect_ratio;
    return converted.release();
}

void ASVideoFrame::convertToFormat(int pixelFormat)
{
    AVFrame* converted = convertAVFrame(frame(), pixelFormat);
    // If conversion fails, the frame and description stay as they were.
    if (!converted)
        return;
    replaceFrame(converted);
    if (mutableDescription())
        mutableDescription()->setFormat(pixelFormat);
}

void ASVideoFrame::setFormat(int pixelFormat)
{
    // Only relabels the format; the pixel data is not converted, unlike in convertToFormat.
    if (frame())
        frame()->format = pixelFormat;
    if (mutableDescription())
        mutableDescription()->setFormat(pixelFormat);
}

int64_t ASVideoFrame::frameDuration() const
{
    const ASFrameDescription* des = description();
    if (!des || des->timeBaseDen() == 0)
        return 0;
    // One frame lasts num/den seconds, scaled to ticks; e.g. 1/25 gives 0.04 × 1,000,000 = 40,000.
    const float seconds = static_cast<float>(des->timeBaseNum()) / static_cast<float>(des->timeBaseDen());
    return static_cast<int64_t>(static_cast<float>(ASTimebase) * seconds);
}

const ASVideoDescription* ASVideoFrame::getVideoDes() const
{
    // The static_cast assumes the description was created as an ASVideoDescription, as every
    // constructor here that sets one does.
    return static_cast<const ASVideoDescription*>(description());
}
