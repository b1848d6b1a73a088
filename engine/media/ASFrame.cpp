/*
 * Manages ASFrame's three owned pieces: the FFmpeg frame, the private time base and the
 * description. It also turns the frame's pts into engine ticks. Each replace helper frees or
 * releases what it replaces, as the destructor does, so each piece is freed once. getFramePts
 * takes the time base from the description first and from the private copy second, and setTimeBase
 * writes both.
 */
#include "ASFrame.h"

#include <cmath>
#include <limits>

#include "ASFrameDescription.h"
#include "ASTimebase.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/rational.h>
#include <libavutil/version.h>
}

namespace {

// Float to int64, truncated toward zero, saturating instead of overflowing.
int64_t truncateToTicks(float value)
{
    constexpr float kLimit = 9.2233720e18f; // 2^63, exactly representable
    // NaN compares false against both limits, so it has to be caught first; converting it to an
    // integer would be undefined.
    if (std::isnan(value))
        return 0;
    // The test is >= because 2^63 is one past INT64_MAX; casting it or anything larger would be
    // undefined.
    if (value >= kLimit)
        return std::numeric_limits<int64_t>::max();
    // -2^63 is exactly INT64_MIN, so returning min here loses nothing.
    if (value <= -kLimit)
        return std::numeric_limits<int64_t>::min();
    // In range now, the cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int64_t>(value);
}

} // namespace

ASFrame::ASFrame() = default;

ASFrame::ASFrame(AVFrame* frame) : m_frame(frame) {}

// Default member initializers leave all three pointers null before the body runs, so
// replaceTimeBase has nothing to delete and the description stays null for the subclass to set.
ASFrame::ASFrame(const ASFrame& other) : ASObject(other)
{
    m_frame = other.m_frame ? av_frame_clone(other.m_frame) : nullptr;
    replaceTimeBase(other.m_timeBase);
}

ASFrame& ASFrame::operator=(const ASFrame& other)
{
    if (this != &other) {
        ASObject::operator=(other);
        // A new clone is never the held frame, so replaceFrame frees the old one before adopting
        // it.
        replaceFrame(other.m_frame ? av_frame_clone(other.m_frame) : nullptr);
        replaceTimeBase(other.m_timeBase);
    }
    return *this;
}

ASFrame::~ASFrame()
{
    // av_frame_free and delete both accept null, so an empty frame object needs no checks.
    av_frame_free(&m_frame);
    delete m_timeBase;
    if (m_description)
        m_description->release();
}

void ASFrame::replaceFrame(AVFrame* frame)
{
    // Without this guard, passing the held frame would free it and keep a dangling pointer.
    if (frame == m_frame)
        return;
    av_frame_free(&m_frame);
    m_frame = frame;
}

void ASFrame::replaceDescription(ASFrameDescription* description)
{
    // The new description is adopted without taking another reference; the caller hands over its
    // own.
    if (m_description)
        m_description->release();
    m_description = description;
}

void ASFrame::replaceTimeBase(const AVRational* timeBase)
{
    // The copy is made before the old value is deleted, so passing m_timeBase itself still works.
    AVRational* copy = timeBase ? new AVRational(*timeBase) : nullptr;
    delete m_timeBase;
    m_timeBase = copy;
}

int64_t ASFrame::getAVFramePts() const
{
    return m_frame ? m_frame->pts : 0;
}

void ASFrame::setFramePts(int64_t pts)
{
    if (m_frame)
        m_frame->pts = pts;
}

int64_t ASFrame::getFramePts() const
{
    if (!m_frame)
        return 0;
    int num = 0;
    int den = 0;
    // The description wins over the private copy; with neither, den stays 0 and the result is 0.
    if (m_description) {
        num = m_description->timeBaseNum();
        den = m_description->timeBaseDen();
    } else if (m_timeBase) {
        num = m_timeBase->num;
        den = m_timeBase->den;
    }
    if (den == 0)
        return 0;
    // Example: pts 3000 at 1/90000 gives about 0.0333 seconds before scaling to ticks; num / den
    // is rounded to float first, and that rounding carries into every timestamp.
    const float seconds = static_cast<float>(m_frame->pts) * (static_cast<float>(num) / static_cast<float>(den));
    return truncateToTicks(seconds * static_cast<float>(ASTimebase));
}

bool ASFrame::isKeyFrame() const
{
    if (!m_frame)
        return false;
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(58, 7, 100)
    return (m_frame->flags & AV_FRAME_FLAG_KEY) != 0;
#else
    return m_frame->key_frame == 1;
#endif
}

void ASFrame::setTimeBase(int num, int den)
{
    // Both copies are written so that getFramePts, which prefers the description, and timeBase()
    // agree.
    if (m_description) {
        m_description->setTimeBaseNum(num);
        m_description->setTimeBaseDen(den);
    }
    const AVRational timeBase{num, den};
    replaceTimeBase(&timeBase);
}
