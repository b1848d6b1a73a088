/*
 * Draws a rounded card with a grey box holding a letterboxed thumbnail. Selection and the
 * thumbnail each trigger a repaint.
 */
#include "JTGridItem.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

JTGridItem::JTGridItem(QWidget* parent)
    : QWidget(parent)
{
    // Sets the default card size, which later resizes may change.
    resize(505, 110);
}

void JTGridItem::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void JTGridItem::setThumbnail(const QImage& image)
{
    m_thumbnail = image;
    update();
}

void JTGridItem::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    // The mask follows the rounded card, so the corners outside it are neither drawn nor
    // clickable.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void JTGridItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(card, m_selected ? QColor(227, 229, 229) : QColor(Qt::white));

    const QRect box = thumbnailRect();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(box), 6, 6);
    painter.fillPath(clip, QColor(233, 236, 239));
    // Without a thumbnail only the grey placeholder box is painted.
    if (m_thumbnail.isNull())
        return;
    // Keep the picture's shape: letterbox inside the box.
    QSize fitted = m_thumbnail.size().scaled(box.size(), Qt::KeepAspectRatio);
    // For example, a 1920×1080 image fits as 152×86 and is drawn at (16,12), leaving dark bars of
    // 4 pixels on each side.
    const QRect target(box.x() + (box.width() - fitted.width()) / 2, box.y() + (box.height() - fitted.height()) / 2,
                       fitted.width(), fitted.height());
    painter.save();
    painter.setClipPath(clip);
    painter.fillPath(clip, QColor(24, 24, 24));
    painter.drawImage(target, m_thumbnail);
    painter.restore();
}
