/*
 * Draws the overlay bar as a translucent dark rounded rectangle over any style-sheet background.
 * The widget is clipped to the same rounded shape by a mask rebuilt on every resize, so the
 * picture shows at the corners.
 */
#include "JTPlayerBar.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

JTPlayerBar::JTPlayerBar(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, true);
}

void JTPlayerBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void JTPlayerBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(20, 20, 20, 200));
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}
