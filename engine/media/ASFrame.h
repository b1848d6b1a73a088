#pragma once

#include <cstdint>

#include "ASObject.h"

struct AVFrame;
struct AVRational;
class ASFrameDescription;

// A reference-counted decoded picture or block of sound: one FFmpeg frame,
// a private copy of the time base it was decoded in and a description built
// from it. The object owns all three; the last release() frees them.
//
// Timestamps handed out in engine ticks (ASTimebase) are computed in single
// precision, as the rest of the engine expects: large values lose precision.
class ASFrame : public ASObject {
public:
    ASFrame();
    // Takes over `frame` (may be null); no description, no time base.
    explicit ASFrame(AVFrame* frame);
    ~ASFrame() override;

    // Duration in ticks.
    virtual int64_t frameDuration() const = 0;

    // Borrowed; null for an empty frame object.
    AVFrame* frame() const { return m_frame; }

    // The FFmpeg frame's pts in stream units; 0 without a frame.
    int64_t getAVFramePts() const;
    // Nothing without a frame.
    void setFramePts(int64_t pts);
    // pts x (num / den) x ASTimebase from the description's stored time base
    // (the private copy when there is no description), each operand a float
    // and the product truncated. 0 without a frame or with a zero
    // denominator; results beyond the 64-bit range saturate (a frame without
    // pts, AV_NOPTS_VALUE, therefore stays AV_NOPTS_VALUE).
    int64_t getFramePts() const;
    bool isKeyFrame() const;

    // Sets the time base of the description and of the private copy.
    void setTimeBase(int num, int den);
    // Borrowed; null when the frame was made without a time base.
    const AVRational* timeBase() const { return m_timeBase; }
    // Borrowed; null for frames made from a bare AVFrame.
    const ASFrameDescription* description() const { return m_description; }

protected:
    // Copies share the picture or sample buffers (an FFmpeg reference of
    // their own) and get their own time base copy; the subclass supplies a
    // copy of the description.
    ASFrame(const ASFrame& other);
    ASFrame& operator=(const ASFrame& other);

    // Frees the current FFmpeg frame and takes over `frame`.
    void replaceFrame(AVFrame* frame);
    // Releases the current description and takes over `description`.
    void replaceDescription(ASFrameDescription* description);
    // Stores a private copy of `timeBase`, or none when it is null.
    void replaceTimeBase(const AVRational* timeBase);
    ASFrameDescription* mutableDescription() const { return m_description; }

private:
    AVFrame* m_frame = nullptr;
    AVRational* m_timeBase = nullptr;
    ASFrameDescription* m_description = nullptr;
};
