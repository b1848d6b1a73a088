/*
 * Paints a picture and a grey one-line hint, centred as one block, and turns a left-button release
 * inside the widget into clicked. The setters store a value and schedule a repaint. A path that
 * loads nothing leaves a null pixmap, which is then skipped.
 */
#include "JTGuideWidget.h"

#include <QMouseEvent>
#include <QPainter>

JTGuideWidget::JTGuideWidget(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void JTGuideWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // A release outside, after the pointer was dragged off, emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void JTGuideWidget::setPicture(const QString& path)
{
    m_picture = QPixmap(path);
    update();
}

void JTGuideWidget::setHint(const QString& hint)
{
    m_hint = hint;
    update();
}

void JTGuideWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF size = m_picture.isNull() ? QSizeF(0, 0) : m_picture.deviceIndependentSize();
    const int textHeight = m_hint.isEmpty() ? 0 : 40;
    // The picture and a 40-pixel text band are centred together. For example, a height of 300 with
    // a 100-high picture puts the picture at 80 and the hint at 188.
    const double top = (height() - size.height() - textHeight) / 2.0;
    if (!m_picture.isNull())
        painter.drawPixmap(QPointF((width() - size.width()) / 2.0, top), m_picture);
    if (!m_hint.isEmpty()) {
        QFont font = painter.font();
        font.setPointSizeF(font.pointSizeF() * 1.15);
        painter.setFont(font);
        painter.setPen(QColor(110, 110, 110));
        const QRectF line(0, top + size.height() + 8, width(), textHeight - 8);
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop,
                         painter.fontMetrics().elidedText(m_hint, Qt::ElideRight, width() - 20));
    }
}
