/*
 * Implements the draggable rectangle overlay. A press records the start point, the starting
 * rectangle and the grip hit, and each move rebuilds the rectangle from that start plus the total
 * mouse offset. Edge drags are clamped to keep kMinimumGap and stay inside, then followRatio
 * adjusts the other dimension for a fixed ratio. Each changed rectangle is repainted, handed to
 * rectDidChange and then emitted, in that order.
 */
#include "ASDragRectView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

ASDragRectView::ASDragRectView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(false);
}

void ASDragRectView::placeOver(const QRect& picture, double scale)
{
    setGeometry(picture);
    // A scale of zero or less falls back to 1 because subclasses divide by it.
    m_scale = scale > 0 ? scale : 1;
    m_rect = clampInside(m_rect);
    update();
}

void ASDragRectView::setRect(const QRect& rect)
{
    m_rect = clampInside(rect);
    update();
}

void ASDragRectView::setRatio(double widthOverHeight)
{
    m_ratio = widthOverHeight > 0 ? widthOverHeight : 0;
}

QColor ASDragRectView::frameColor() const
{
    return QColor(0x3a, 0x86, 0xe9);
}

QRect ASDragRectView::gripRect(Grip grip) const
{
    const QPoint c = m_rect.center();
    const int h = kGrip / 2;
    switch (grip) {
    case GripLeft: return QRect(m_rect.left() - h, c.y() - h, kGrip, kGrip);
    case GripRight: return QRect(m_rect.right() - h, c.y() - h, kGrip, kGrip);
    case GripTop: return QRect(c.x() - h, m_rect.top() - h, kGrip, kGrip);
    case GripBottom: return QRect(c.x() - h, m_rect.bottom() - h, kGrip, kGrip);
    default: return QRect();
    }
}

ASDragRectView::Grip ASDragRectView::gripAt(const QPoint& point) const
{
    // Edge grips are tested before the body, so a grip lying half inside the rectangle resizes
    // rather than moves.
    for (Grip grip : {GripLeft, GripRight, GripTop, GripBottom}) {
        if (gripRect(grip).contains(point))
            return grip;
    }
    return m_rect.contains(point) ? GripMove : GripNone;
}

QRect ASDragRectView::clampInside(QRect r) const
{
    const int w = width();
    const int h = height();
    // Before the overlay has a size the rectangle is kept as given. Otherwise size is clamped
    // first and position second, so width 120 at left 30 in a 100-wide overlay becomes width 100
    // at left 0.
    if (w <= 0 || h <= 0)
        return r;
    r.setWidth(std::clamp(r.width(), std::min(kMinimumGap, w), w));
    r.setHeight(std::clamp(r.height(), std::min(kMinimumGap, h), h));
    r.moveLeft(std::clamp(r.left(), 0, w - r.width()));
    r.moveTop(std::clamp(r.top(), 0, h - r.height()));
    return r;
}

// With a fixed ratio the dimension that was not dragged follows; when that
// would leave the overlay the dragged one gives way instead.
QRect ASDragRectView::followRatio(QRect r, Grip grip) const
{
    if (m_ratio <= 0)
        return r;
    if (grip == GripLeft || grip == GripRight) {
        // With ratio 16/9 a 320-wide rectangle gets height 180; if its top is at 200 in a 300-high
        // overlay, height becomes 100 and width 178.
        int hgt = int(std::lround(r.width() / m_ratio));
        if (r.top() + hgt > height()) {
            hgt = height() - r.top();
            const int wid = int(std::lround(hgt * m_ratio));
            if (grip == GripLeft)
                r.setLeft(r.right() + 1 - wid);
            else
                r.setWidth(wid);
        }
        r.setHeight(hgt);
    } else if (grip == GripTop || grip == GripBottom) {
        int wid = int(std::lround(r.height() * m_ratio));
        if (r.left() + wid > width()) {
            wid = width() - r.left();
            const int hgt = int(std::lround(wid / m_ratio));
            if (grip == GripTop)
                r.setTop(r.bottom() + 1 - hgt);
            else
                r.setHeight(hgt);
        }
        r.setWidth(wid);
    }
    return r;
}

QRect ASDragRectView::dragged(const QPoint& delta) const
{
    // Starting from the press-time rectangle with the total offset keeps rounding from building up
    // over many move events.
    QRect r = m_pressRect;
    const int w = width();
    const int h = height();
    switch (m_grip) {
    case GripMove:
        r.translate(delta);
        // max(0, ...) keeps the clamp range valid when the rectangle is wider or taller than the
        // overlay, pinning it at 0.
        r.moveLeft(std::clamp(r.left(), 0, std::max(0, w - r.width())));
        r.moveTop(std::clamp(r.top(), 0, std::max(0, h - r.height())));
        return r;
    case GripLeft:
        r.setLeft(std::clamp(r.left() + delta.x(), 0, r.right() + 1 - kMinimumGap));
        break;
    case GripRight:
        r.setRight(std::clamp(r.right() + delta.x(), r.left() + kMinimumGap - 1, w - 1));
        break;
    case GripTop:
        r.setTop(std::clamp(r.top() + delta.y(), 0, r.bottom() + 1 - kMinimumGap));
        break;
    case GripBottom:
        r.setBottom(std::clamp(r.bottom() + delta.y(), r.top() + kMinimumGap - 1, h - 1));
        break;
    case GripNone:
        return r;
    }
    return followRatio(r, m_grip);
}

void ASDragRectView::mousePressEvent(QMouseEvent* event)
{
    m_pressPoint = event->position().toPoint();
    m_pressRect = m_rect;
    m_grip = gripAt(m_pressPoint);
}

void ASDragRectView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_grip == GripNone)
        return;
    const QRect next = dragged(event->position().toPoint() - m_pressPoint);
    // Unchanged results are dropped so the model and listeners only hear of real changes.
    if (next == m_rect)
        return;
    m_rect = next;
    update();
    rectDidChange();
    emit rectChanged(m_rect);
}

void ASDragRectView::mouseReleaseEvent(QMouseEvent*)
{
    m_grip = GripNone;
}

void ASDragRectView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPainterPath outside;
    outside.addRect(QRectF(QWidget::rect()));
    QPainterPath inside;
    inside.addRect(QRectF(m_rect));
    // Dims everything outside the rectangle with translucent black.
    painter.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 90));
    QPen pen(frameColor(), 2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m_rect.adjusted(0, 0, -1, -1));
    painter.setBrush(Qt::white);
    painter.setPen(QPen(frameColor(), 1));
    for (Grip grip : {GripLeft, GripRight, GripTop, GripBottom})
        painter.drawRect(gripRect(grip).adjusted(1, 1, -1, -1));
}
