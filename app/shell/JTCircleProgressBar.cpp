/*
 * Draws a circular progress indicator in two modes: a ring whose arc grows in proportion to the
 * value within the range, with a state-dependent picture in the middle, or a spinning pie while
 * waiting. setValue animates the shown value instead of jumping, and any positive value ends
 * waiting. A release inside the widget emits clicked.
 */
#include "JTCircleProgressBar.h"

#include <QConicalGradient>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPropertyAnimation>

#include <algorithm>

JTCircleProgressBar::JTCircleProgressBar(QWidget* parent)
    : QWidget(parent)
    , m_valueAnimation(new QPropertyAnimation(this, "_value", this))
    , m_waitAnimation(new QPropertyAnimation(this, "infiniteAnimationValue", this))
{
    // Value changes ease out over half a second; the waiting spin takes one second per turn and
    // loops without end (-1).
    m_valueAnimation->setDuration(500);
    m_valueAnimation->setEasingCurve(QEasingCurve::OutQuad);
    m_waitAnimation->setDuration(1000);
    m_waitAnimation->setStartValue(0.0);
    m_waitAnimation->setEndValue(1.0);
    m_waitAnimation->setLoopCount(-1);
    setCursor(Qt::PointingHandCursor);
}

void JTCircleProgressBar::setRange(double minimum, double maximum)
{
    m_min = minimum;
    m_max = maximum;
    update();
}

void JTCircleProgressBar::setValue(double value)
{
    if (value > 0)
        stopWaiting();
    m_value = value;
    // Stopping first lets a new target start from the value currently on screen, so a change
    // mid-animation does not jump back.
    m_valueAnimation->stop();
    m_valueAnimation->setStartValue(m_shownValue);
    m_valueAnimation->setEndValue(value);
    m_valueAnimation->start();
}

void JTCircleProgressBar::setState(int state)
{
    m_state = state;
    update();
}

void JTCircleProgressBar::setPausedImage(const QString& path)
{
    m_pausedImage = path;
    update();
}

void JTCircleProgressBar::startWaiting()
{
    m_waiting = true;
    // Repeated calls leave a running spin alone instead of restarting it from zero.
    if (m_waitAnimation->state() != QAbstractAnimation::Running)
        m_waitAnimation->start();
    update();
}

void JTCircleProgressBar::stopWaiting()
{
    m_waiting = false;
    m_waitAnimation->stop();
    update();
}

void JTCircleProgressBar::setShownValue(double value)
{
    m_shownValue = value;
    update();
}

void JTCircleProgressBar::setInfiniteAnimationValue(double value)
{
    m_infiniteValue = value;
    update();
}

void JTCircleProgressBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The ring is the largest centred square less the outline width: a 100x80 widget with outline
    // 4 gives a 76-pixel square at (12, 2).
    const double side = std::min(width(), height()) - m_outlineWidth;
    m_circle = QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side);
}

void JTCircleProgressBar::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

void JTCircleProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_waiting)
        paintWaiting(painter);
    else
        paintRing(painter);
}

void JTCircleProgressBar::paintWaiting(QPainter& painter)
{
    const int side = std::min(width(), height());
    // Each frame is rendered once per animation value and size, then reused from the global pixmap
    // cache.
    const QString key = QStringLiteral("infiniteAnimationValue %1 %2").arg(m_infiniteValue).arg(side);
    QPixmap pie;
    if (!QPixmapCache::find(key, &pie)) {
        pie = QPixmap(side, side);
        pie.fill(Qt::transparent);
        QPainter p(&pie);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_arcStart);
        const QRectF square(1, 1, side - 2, side - 2);
        // Angles are in sixteenths of a degree; the negative start turns the pie clockwise as the
        // animation value runs from 0 to 1.
        p.drawPie(square, static_cast<int>(-m_infiniteValue * 360 * 16), 5184);
        // The white disc at 80% of the radius covers the pie's middle, leaving a ring: a 50-pixel
        // side gives an inner radius of 20.
        const double inner = side / 2.0 * 0.8;
        p.setBrush(Qt::white);
        p.setPen(QPen(QColor(0, 0, 0, 60), 1));
        p.drawEllipse(QPointF(side / 2.0, side / 2.0), inner, inner);
        p.end();
        QPixmapCache::insert(key, pie);
    }
    painter.drawPixmap((width() - side) / 2, (height() - side) / 2, pie);
}

void JTCircleProgressBar::paintRing(QPainter& painter)
{
    painter.setPen(QPen(m_outlineColor, m_outlineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(m_circle);

    // Range 0 to 100 with shown value 25 gives 0.25, an arc of -1440 sixteenths (90 degrees
    // clockwise); an empty or inverted range draws no arc, and values past the maximum are capped
    // at a full circle.
    const double span = m_max > m_min ? (m_shownValue - m_min) / (m_max - m_min) : 0;
    if (span > 0) {
        QLinearGradient gradient(m_circle.topLeft(), m_circle.bottomRight());
        gradient.setColorAt(0, m_arcStart);
        gradient.setColorAt(1, m_arcEnd);
        QPen arc(QBrush(gradient), m_arcWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(arc);
        painter.drawArc(m_circle, m_startAngle * 16, static_cast<int>(-std::min(span, 1.0) * 360 * 16));
    }

    const QPixmap centre(centrePicture());
    // A path that fails to load, such as an empty paused image, draws nothing.
    if (!centre.isNull()) {
        const QSizeF size = centre.deviceIndependentSize();
        painter.drawPixmap(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0), centre);
    }
}

QString JTCircleProgressBar::centrePicture() const
{
    switch (m_state) {
    case Paused:
        return m_pausedImage;
    case Succeeded:
        return QStringLiteral(":/assert/Circular_sccuess.png");
    case Failed:
        return QStringLiteral(":/assert/Circular_failure.png");
    default:
        return QStringLiteral(":/assert/Circular_pause.png");
    }
}
