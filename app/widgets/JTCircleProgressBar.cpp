/*
 * Draws a progress ring: a grey outline, a gradient arc whose length follows a shown value, and a
 * centre picture chosen by state. While waiting, it instead draws a spinning pie under a white
 * disc. setValue stores the target and either sets the shown value at once or animates it through
 * the "_value" property, whose writes arrive in setShownValue. The looping wait animation feeds
 * setInfiniteAnimationValue, which rounds to whole spin steps. Both paths call update() only when
 * what is drawn changes. paintEvent picks the pie or the ring from m_waiting, and paintRing uses
 * the m_circle that resizeEvent computes.
 */
#include "JTCircleProgressBar.h"

#include <QConicalGradient>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPropertyAnimation>

#include <algorithm>
#include <cmath>

namespace {
// Moves up to this share of the ring are shown at once: they are what a
// running conversion reports, and animating each would keep a 60 Hz timer
// and its repaints going for the whole conversion.
constexpr double kStepShownAtOnce = 0.02;
// The waiting spin turns in steps of 10 degrees.
constexpr double kWaitingSteps = 36;
} // namespace

JTCircleProgressBar::JTCircleProgressBar(QWidget* parent)
    : QWidget(parent)
    , m_valueAnimation(new QPropertyAnimation(this, "_value", this))
    , m_waitAnimation(new QPropertyAnimation(this, "infiniteAnimationValue", this))
{
    // OutQuad starts fast and slows into the target, over 500 ms.
    m_valueAnimation->setDuration(500);
    m_valueAnimation->setEasingCurve(QEasingCurve::OutQuad);
    m_waitAnimation->setDuration(1000);
    m_waitAnimation->setStartValue(0.0);
    m_waitAnimation->setEndValue(1.0);
    // A loop count of -1 repeats without end, so the spin runs until stopWaiting stops it.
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
    // A value of 0 or below leaves waiting as it was, so resetting to 0 does not hide the spin.
    if (value > 0)
        stopWaiting();
    m_value = value;
    // Stopped before choosing a path, so a move still running cannot write older values over this
    // one.
    m_valueAnimation->stop();
    const double range = m_max - m_min;
    // Range 0..100 with 40 shown: a value of 41 gives 1/100 = 0.01, which is shown at once; 50
    // gives 0.1, which animates from 40 to 50. A range of 0 or less always sets at once and never
    // divides by zero.
    if (range <= 0 || std::abs(value - m_shownValue) / range <= kStepShownAtOnce) {
        setShownValue(value);
        return;
    }
    m_valueAnimation->setStartValue(m_shownValue);
    m_valueAnimation->setEndValue(value);
    m_valueAnimation->start();
}

bool JTCircleProgressBar::isAnimating() const
{
    return m_valueAnimation->state() == QAbstractAnimation::Running
        || m_waitAnimation->state() == QAbstractAnimation::Running;
}

void JTCircleProgressBar::setState(int state)
{
    if (state == m_state)
        return;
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
    if (m_waitAnimation->state() != QAbstractAnimation::Running)
        m_waitAnimation->start();
    update();
}

void JTCircleProgressBar::stopWaiting()
{
    if (!m_waiting && m_waitAnimation->state() != QAbstractAnimation::Running)
        return;
    m_waiting = false;
    m_waitAnimation->stop();
    update();
}

void JTCircleProgressBar::setShownValue(double value)
{
    // Compares whole degrees. With range 0..100, 40.2 gives 2315 sixteenths, which is degree 144,
    // the same as 40.0 (2304), so there is no repaint. 40.3 gives 2321, which is degree 145 and
    // repaints.
    const int before = arcSixteenths(m_shownValue) / 16;
    m_shownValue = value;
    if (arcSixteenths(value) / 16 != before)
        update();
}

int JTCircleProgressBar::arcSixteenths(double value) const
{
    // An empty or inverted range draws no arc, and the clamp keeps values outside the range
    // between 0 and a full 5760 sixteenths.
    const double span = m_max > m_min ? (value - m_min) / (m_max - m_min) : 0;
    return static_cast<int>(std::clamp(span, 0.0, 1.0) * 360 * 16);
}

void JTCircleProgressBar::setInfiniteAnimationValue(double value)
{
    // Whole steps of the spin: each is drawn once into the pixmap cache and
    // repainted only when the step changes, however fast the animation ticks.
    const double stepped = std::floor(value * kWaitingSteps) / kWaitingSteps;
    // With 36 steps, 0.50 and 0.51 both floor to 18/36, so the second tick returns here without
    // repainting.
    if (stepped == m_infiniteValue)
        return;
    m_infiniteValue = stepped;
    update();
}

void JTCircleProgressBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The outline width is subtracted so the pen, which straddles the circle's edge, stays inside
    // the widget. At 200x100 with width 4, side is 96 and the circle sits at (52, 2).
    const double side = std::min(width(), height()) - m_outlineWidth;
    m_circle = QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side);
}

void JTCircleProgressBar::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // A press dragged off the widget and released outside emits nothing.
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
    // The key holds both step and size, so a resize draws fresh pixmaps rather than reusing ones
    // of the wrong size.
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
        // A negative start angle turns the pie clockwise as the value grows. 5184 sixteenths is
        // 324 degrees, leaving a 36-degree gap that shows the motion.
        p.drawPie(square, static_cast<int>(-m_infiniteValue * 360 * 16), 5184);
        // The disc at 80 % of the radius covers the pie's middle, so only an outer band of it
        // shows.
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

    // Rounded down to whole degrees, the same unit setShownValue repaints on: 2315 becomes 2304.
    const int sweep = arcSixteenths(m_shownValue) / 16 * 16;
    if (sweep > 0) {
        QLinearGradient gradient(m_circle.topLeft(), m_circle.bottomRight());
        gradient.setColorAt(0, m_arcStart);
        gradient.setColorAt(1, m_arcEnd);
        QPen arc(QBrush(gradient), m_arcWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(arc);
        // m_startAngle 90 is the top of the circle, and a negative span draws clockwise from it.
        painter.drawArc(m_circle, m_startAngle * 16, -sweep);
    }

    // An empty path, such as Paused with no image set, or one that does not load gives a null
    // pixmap, and no picture is drawn.
    const QPixmap centre(centrePicture());
    if (!centre.isNull()) {
        // Logical size, so a pixmap with a device pixel ratio above 1 is centred by the space it
        // actually covers.
        const QSizeF size = centre.deviceIndependentSize();
        painter.drawPixmap(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0), centre);
    }
}

QString JTCircleProgressBar::centrePicture() const
{
    // Running and any value outside the enum fall to the default picture.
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
