#pragma once

#include <cstdint>

#include "ASFrame.h"

class ASVideoDescription;

// A decoded picture with its ASVideoDescription.
// Create with new, free with release(); methods returning ASVideoFrame* or
// AVFrame* hand over a new object the caller frees.
class ASVideoFrame : public ASFrame {
public:
    // No frame, no description.
    ASVideoFrame();
    // Takes over `frame`; copies `timeBase` when given; the description is
    // built from the frame and the time base.
    ASVideoFrame(AVFrame* frame, const AVRational* timeBase);
    // Keeps a new reference to the picture of `frame` (the caller keeps
    // `frame`) with its pts replaced by `pts`.
    ASVideoFrame(AVFrame* frame, int64_t pts, const AVRational* timeBase);
    // A new picture of the stored size, pixel format and aspect of `d`, with
    // buffers aligned to 32 bytes, and a copy of `d` as description. When the
    // buffers cannot be allocated it says so on standard output and the frame
    // stays without data. A null `d` gives an empty frame object.
    explicit ASVideoFrame(const ASVideoDescription* d);
    // Shares the picture buffers, copies the description.
    ASVideoFrame(const ASVideoFrame& other);
    ASVideoFrame& operator=(const ASVideoFrame& other);
    ~ASVideoFrame() override;

    // A new frame object with buffers of its own holding a copy of the
    // picture and its properties, the same time base and a description built
    // from the copy. Null when there is no picture or memory runs out.
    ASVideoFrame* deepCopy() const;

    // A new FFmpeg frame of the same size in `pixelFormat` (bicubic, buffers
    // aligned to 16 bytes, pts and aspect copied). Null on failure.
    static AVFrame* convertAVFrame(const AVFrame* src, int pixelFormat);
    // Converts the picture in place; on failure the picture is unchanged.
    void convertToFormat(int pixelFormat);
    // Relabels the pixel format of frame and description without converting.
    void setFormat(int pixelFormat);

    // ASTimebase x (num / den) of the description's stored time base, single
    // precision, truncated; 0 when the denominator is 0.
    int64_t frameDuration() const override;
    // Borrowed; null for an empty frame object.
    const ASVideoDescription* getVideoDes() const;
};
