/*
 * Draws a timeline from four mouse-transparent labels (track, fill and two trim handles), which
 * drawRect() lays out from the min, max, knob, start and end values. Every setter and every resize
 * calls drawRect(), so the geometry is always recomputed from the values and never stored. A mouse
 * press picks a DragMode by testing the handles first, and moves then go to knobFromX, startFromX
 * or endFromX. The delegate hears trim moves at once but hears knob moves only on release, and
 * m_pressed makes setknobValue() ignore the player's updates while the user drags.
 */
#include "ASSliderFrame.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

#include "ASSliderFrameDelegate.h"

namespace {

// The handle picture from the resources, or a drawn stand-in when the
// program's artwork is not linked (the library on its own, tests).
QPixmap handlePixmap(const char* resource, bool left)
{
    // A null pixmap means the resource was not found.
    QPixmap pixmap(QString::fromLatin1(resource));
    if (!pixmap.isNull())
        return pixmap;
    pixmap = QPixmap(ASSliderFrame::kHandleWidth, ASSliderFrame::kHandleHeight);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x3a, 0x86, 0xe9));
    const int w = ASSliderFrame::kHandleWidth;
    const int h = ASSliderFrame::kHandleHeight;
    QPolygon shape;
    if (left)
        shape << QPoint(w, 0) << QPoint(w, h) << QPoint(0, h) << QPoint(0, 5);
    else
        shape << QPoint(0, 0) << QPoint(0, h) << QPoint(w, h) << QPoint(w, 5);
    painter.drawPolygon(shape);
    return pixmap;
}

} // namespace

ASSliderFrame::ASSliderFrame(QWidget* parent)
    : QFrame(parent), m_track(new QLabel(this)), m_fill(new QLabel(this)), m_leftHandle(new QLabel(this)),
      m_rightHandle(new QLabel(this))
{
    // Leaves room for the track in the middle and a handle below it.
    setMinimumHeight(kHandleHeight * 2 + 8);
    m_track->setStyleSheet(QStringLiteral("background-color: rgb(200, 200, 200); border-radius: 2px;"));
    m_fill->setStyleSheet(QStringLiteral("background-color: #3a86e9; border-radius: 2px;"));
    m_leftHandle->setPixmap(handlePixmap(":/sources/OtherImg/trimLeft.png", true));
    m_rightHandle->setPixmap(handlePixmap(":/sources/OtherImg/trimRight.png", false));
    m_leftHandle->setScaledContents(true);
    m_rightHandle->setScaledContents(true);
    // The labels pass clicks through, so the frame's own mouse handlers see every press.
    for (QLabel* label : {m_track, m_fill, m_leftHandle, m_rightHandle})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    drawRect();
}

void ASSliderFrame::setCanEditValue(bool editable)
{
    m_editable = editable;
    drawRect();
}

void ASSliderFrame::setMinValue(int64_t value)
{
    if (m_max >= m_min)
        m_min = value;
    drawRect();
}

void ASSliderFrame::setMaxValue(int64_t value)
{
    if (m_max >= m_min)
        m_max = value;
    drawRect();
}

void ASSliderFrame::setCutStartValue(int64_t value)
{
    m_start = std::min(value, m_end);
    drawRect();
}

void ASSliderFrame::setCutEndValue(int64_t value)
{
    m_end = std::max(value, m_start);
    drawRect();
}

void ASSliderFrame::setknobValue(int64_t value)
{
    // While the user drags, the pointer's position wins over the player's progress updates.
    if (m_pressed)
        return;
    setknobValueInside(value);
}

void ASSliderFrame::setknobValueInside(int64_t value)
{
    // The upper bound is max(min, max), so std::clamp keeps its rule lo <= hi even when max is
    // below min.
    m_knob = std::clamp(value, m_min, std::max(m_min, m_max));
    drawRect();
}

int64_t ASSliderFrame::range() const
{
    return m_max - m_min;
}

int ASSliderFrame::trackWidth() const
{
    return width() - 2 * kInset;
}

QRect ASSliderFrame::trackRect() const
{
    return QRect(kInset, height() / 2, trackWidth(), 4);
}

// Positions are scaled in 64 bits: durations in ticks times pixels overflow 32.
QRect ASSliderFrame::knobRect() const
{
    const QRect track = trackRect();
    const int64_t r = range();
    // The fill width is the track width times knob over range; for example, track 200, knob 25 and
    // range 100 give 50 px. A range of 0 or less gives an empty fill instead of dividing by zero.
    const int w = r > 0 ? int(int64_t(track.width()) * m_knob / r) : 0;
    return QRect(track.x(), track.y(), std::max(0, w), track.height());
}

QRect ASSliderFrame::startHandleRect() const
{
    const QRect track = trackRect();
    const int64_t r = range();
    // Uses the same scaling as the fill, applied to the trim start, and places the handle just
    // below the track.
    const int x = r > 0 ? int(int64_t(track.width()) * m_start / r) : 0;
    return QRect(x, track.y() + track.height(), kHandleWidth, kHandleHeight);
}

QRect ASSliderFrame::endHandleRect() const
{
    const QRect track = trackRect();
    const int64_t r = range();
    // The end handle is moved right by kInset on top of its scaled position.
    const int x = (r > 0 ? int(int64_t(track.width()) * m_end / r) : 0) + kInset;
    return QRect(x, track.y() + track.height(), kHandleWidth, kHandleHeight);
}

bool ASSliderFrame::handlesVisible() const
{
    return m_editable;
}

void ASSliderFrame::drawRect()
{
    m_track->setGeometry(trackRect());
    m_fill->setGeometry(knobRect());
    m_leftHandle->setGeometry(startHandleRect());
    m_rightHandle->setGeometry(endHandleRect());
    m_leftHandle->setVisible(m_editable);
    m_rightHandle->setVisible(m_editable);
}

void ASSliderFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    drawRect();
}

void ASSliderFrame::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    // The hit tests use the handles' current rectangles. Handles take priority over the track, and
    // they count only while editing is allowed.
    m_mode = DragNone;
    const QPoint pos = event->position().toPoint();
    if (m_editable && startHandleRect().contains(pos)) {
        m_mode = DragTrimStart;
        return;
    }
    if (m_editable && endHandleRect().contains(pos)) {
        m_mode = DragTrimEnd;
        return;
    }
    // A press anywhere else moves the knob straight to the pointer.
    knobFromX(pos.x());
    m_mode = DragKnob;
}

void ASSliderFrame::mouseMoveEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    // The mode set on press decides which value follows the pointer; if editing was turned off
    // during a trim drag, the moves go to the knob instead.
    if (m_editable && m_mode == DragTrimStart)
        startFromX(x);
    else if (m_editable && m_mode == DragTrimEnd)
        endFromX(x);
    else
        knobFromX(x);
}

void ASSliderFrame::mouseReleaseEvent(QMouseEvent*)
{
    m_pressed = false;
    // Only a knob drag ends with a notification, because the trim handles already notified on each
    // move.
    if (m_mode == DragKnob && m_delegate)
        m_delegate->knobValueChanged();
}

void ASSliderFrame::knobFromX(int x)
{
    // Maps a pointer x to a value. For example, a width of 226 gives a track of 200, and with
    // range 100, x = 113 gives d = 100 and knob 50. Points past the track's right end are ignored;
    // points left of it give negative values that setknobValueInside clamps to the minimum.
    const int d = x - kInset;
    const int w = trackWidth();
    if (d > w || w <= 0)
        return;
    setknobValueInside(int64_t(d) * range() / w);
}

void ASSliderFrame::startFromX(int x)
{
    const int d = x - kInset;
    const int w = trackWidth();
    // Within kInset of the track's start the handle snaps to the minimum, but never past the end.
    if (d <= kInset) {
        m_start = std::min(m_min, m_end);
    } else if (d > w || w <= 0) {
        return;
    } else {
        // Scaled like the knob and capped at the end, so the trim range never inverts.
        m_start = std::min(int64_t(d) * range() / w, m_end);
    }
    drawRect();
    if (m_delegate)
        m_delegate->startKnobValueChanged();
}

void ASSliderFrame::endFromX(int x)
{
    const int d = x - kInset;
    const int w = trackWidth();
    const int64_t r = range();
    if (r <= 0 || w <= 0)
        return;
    // The start's position is scaled over the track narrowed by 2*kInset, the same span the
    // right-end snap below uses.
    const int64_t startX = m_start * (w - 2 * kInset) / r;
    // Near the right end the trim end snaps to the maximum, and left of the start it collapses
    // onto the start. Anywhere else it is scaled like the knob and never falls below the start.
    if (x != kInset && d >= w - 2 * kInset)
        m_end = std::max(m_start, m_max);
    else if (startX >= d)
        m_end = m_start;
    else
        m_end = std::max(m_start, int64_t(d) * r / w);
    drawRect();
    if (m_delegate)
        m_delegate->endKnobValueChanged();
}
