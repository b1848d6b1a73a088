#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ASObject.h"

struct AVSubtitle;
class ASVideoFrame;

// One decoded subtitle: an FFmpeg AVSubtitle (allocated zeroed, freed with
// its rectangles by the destructor) that can draw its bitmap rectangles onto
// a copy of a video picture. Create with new, free with release().
//
// The subtitle is shown from pts + start_display_time to
// pts + end_display_time (AVSubtitle pts in ticks, display times in
// milliseconds). A subtitle without pts counts as starting at 0.
//
// Each rectangle keeps its palette bitmap converted to the picture's colour
// family between calls, so drawing the same subtitle on many pictures
// converts it once. Used by one thread at a time (the demuxer source holds
// its subtitle lock around it).
class ASSubtitleFrame : public ASObject {
public:
    ASSubtitleFrame();
    ~ASSubtitleFrame() override;
    ASSubtitleFrame(const ASSubtitleFrame&) = delete;
    ASSubtitleFrame& operator=(const ASSubtitleFrame&) = delete;

    // Borrowed; the decoder writes into it (avcodec_decode_subtitle2).
    AVSubtitle* subtitle() { return m_subtitle; }
    const AVSubtitle* subtitle() const { return m_subtitle; }

    // Display interval in ticks, both ends included.
    int64_t startTime() const;
    int64_t endTime() const;
    bool isShownAt(int64_t ticks) const;

    // Draws every bitmap rectangle onto a deep copy of `frame` when the
    // frame's time (getFramePts) lies in the display interval. Returns the
    // new copy (caller releases), or null when nothing was drawn: frame
    // outside the interval, no rectangles, or no rectangle could be drawn.
    // Supported pictures: YUV420P, NV12, NV21, YUVA420P, RGB24, BGR24, ARGB,
    // RGBA, ABGR, BGRA; others are reported and left alone.
    ASVideoFrame* blendToVideoFrame(const ASVideoFrame* frame);

private:
    struct RectCache;
    enum class RectResult { Drawn, OffPicture, Failed };

    RectResult blendRect(int index, ASVideoFrame* target);

    AVSubtitle* m_subtitle = nullptr;
    std::vector<std::unique_ptr<RectCache>> m_rectCaches;
};
