/*
 * Renders catalogue icons with QPainter: render paints a rounded gradient badge in the icon's
 * colour, then decides from the size whether the label, a glyph or both go inside it, and
 * renderPng encodes the result as PNG bytes. Glyph painters share one signature and are looked up
 * by name in a static table; each draws in the near-white ink inside the rectangle it is given,
 * often reusing the badge colour to cut details out of its shapes. Labels are sized by trying
 * fonts from large to small until one fits. All geometry is given as fractions of the target
 * rectangle, so one drawing scales to any edge.
 */
#include "IconPainter.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <map>

namespace IconPainter {
namespace {

// Below this edge the badge carries one element only.
constexpr int kSmallIcon = 48;
// Longest label drawn on a small badge.
constexpr int kSmallLabelLength = 4;

// Shared glyph and label colour: white at alpha 235, so the badge shows through very slightly.
const QColor kInk(255, 255, 255, 235);

// Radius and outline width scale with the badge: a 117.76-pixel badge (size 128) gets a radius of
// about 25.9 and a pen of about 2.45, while small badges keep a 1-pixel minimum pen.
void drawBadge(QPainter& painter, const QRectF& area, const QColor& color)
{
    const qreal radius = area.width() * 0.22;
    QLinearGradient fill(area.topLeft(), area.bottomLeft());
    fill.setColorAt(0.0, color.lighter(125));
    fill.setColorAt(1.0, color.darker(118));
    painter.setPen(QPen(color.darker(150), qMax<qreal>(1.0, area.width() / 48.0)));
    painter.setBrush(fill);
    painter.drawRoundedRect(area, radius, radius);

    // A soft sheen over the upper half.
    QPainterPath sheen;
    // Inset 6% at the sides and 5% from the top, with the bottom pulled up by 52%, so the sheen
    // covers roughly the top 43% of the badge.
    sheen.addRoundedRect(area.adjusted(area.width() * 0.06, area.height() * 0.05, -area.width() * 0.06,
                                       -area.height() * 0.52),
                         radius * 0.8, radius * 0.8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 38));
    painter.drawPath(sheen);
}

// Points right: the tip lies 0.5*size right of centre and the base 0.35*size left of it, spanning
// 0.9*size vertically, so the shape sits slightly right of `centre`.
void drawPlayTriangle(QPainter& painter, const QPointF& centre, qreal size, const QColor& color)
{
    QPainterPath triangle;
    triangle.moveTo(centre + QPointF(-size * 0.35, -size * 0.45));
    triangle.lineTo(centre + QPointF(size * 0.5, 0));
    triangle.lineTo(centre + QPointF(-size * 0.35, size * 0.45));
    triangle.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(triangle);
}

void drawFilm(QPainter& painter, const QRectF& r, const QColor& badge)
{
    const QRectF strip(r.left() + r.width() * 0.08, r.top() + r.height() * 0.2, r.width() * 0.84, r.height() * 0.6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    painter.drawRoundedRect(strip, strip.height() * 0.08, strip.height() * 0.08);
    const qreal hole = strip.height() * 0.11;
    // Sprocket holes are painted in the badge colour so they look punched through the strip; six
    // per row, the first 7% in and each 16% of the strip width further, so the last starts at 87%.
    painter.setBrush(badge);
    for (int i = 0; i < 6; ++i) {
        const qreal x = strip.left() + strip.width() * (0.07 + i * 0.16);
        painter.drawRect(QRectF(x, strip.top() + hole * 0.5, hole * 1.2, hole));
        painter.drawRect(QRectF(x, strip.bottom() - hole * 1.5, hole * 1.2, hole));
    }
    drawPlayTriangle(painter, strip.center(), strip.height() * 0.45, badge);
}

// Outlined monitor on a stand. The colour parameter is unnamed here, as in drawNote and drawGlobe,
// because only ink is used, but it keeps the GlyphPainter signature.
void drawScreen(QPainter& painter, const QRectF& r, const QColor&)
{
    const QRectF screen(r.left() + r.width() * 0.1, r.top() + r.height() * 0.18, r.width() * 0.8, r.height() * 0.52);
    painter.setPen(QPen(kInk, r.width() * 0.06));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(screen, r.width() * 0.05, r.width() * 0.05);
    // Stand: a neck from the screen's bottom edge down to 80% height and a foot at 82% across the
    // middle 40% of the width.
    painter.drawLine(QPointF(r.center().x(), screen.bottom()), QPointF(r.center().x(), r.top() + r.height() * 0.8));
    painter.drawLine(QPointF(r.left() + r.width() * 0.3, r.top() + r.height() * 0.82),
                     QPointF(r.right() - r.width() * 0.3, r.top() + r.height() * 0.82));
    drawPlayTriangle(painter, screen.center(), screen.height() * 0.45, kInk);
}

void drawHd(QPainter& painter, const QRectF& r, const QColor& badge)
{
    const QRectF screen(r.left() + r.width() * 0.1, r.top() + r.height() * 0.2, r.width() * 0.8, r.height() * 0.6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    painter.drawRoundedRect(screen, r.width() * 0.08, r.width() * 0.08);
    // Four corner ticks: the picture reaching the edges.
    painter.setPen(QPen(badge, r.width() * 0.05, Qt::SolidLine, Qt::RoundCap));
    const QRectF inner = screen.adjusted(screen.width() * 0.12, screen.height() * 0.16, -screen.width() * 0.12,
                                         -screen.height() * 0.16);
    const qreal tick = inner.width() * 0.18;
    for (const QPointF& corner : {inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight()}) {
        // dx and dy point each tick inward from its corner, so left corners extend right and top
        // corners extend down.
        const qreal dx = corner.x() < inner.center().x() ? tick : -tick;
        const qreal dy = corner.y() < inner.center().y() ? tick : -tick;
        painter.drawLine(corner, corner + QPointF(dx, 0));
        painter.drawLine(corner, corner + QPointF(0, dy));
    }
    drawPlayTriangle(painter, inner.center(), inner.height() * 0.5, badge);
}

void drawNote(QPainter& painter, const QRectF& r, const QColor&)
{
    const qreal w = r.width();
    const QPointF left(r.left() + w * 0.3, r.top() + r.height() * 0.74);
    const QPointF right(r.left() + w * 0.7, r.top() + r.height() * 0.66);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    painter.drawEllipse(left, w * 0.13, w * 0.1);
    painter.drawEllipse(right, w * 0.13, w * 0.1);
    const qreal stem = w * 0.065;
    // Stems sit flush with the right edge of each head (head radius 0.13w minus the stem width);
    // the left stem starts 0.08w lower so the beam rises to the right.
    const qreal leftX = left.x() + w * 0.13 - stem;
    const qreal rightX = right.x() + w * 0.13 - stem;
    const qreal top = r.top() + r.height() * 0.2;
    painter.drawRect(QRectF(leftX, top + w * 0.08, stem, left.y() - top - w * 0.08));
    painter.drawRect(QRectF(rightX, top, stem, right.y() - top));
    // The beam joins the tops of both stems and is 0.14w thick at each end.
    QPainterPath beam;
    beam.moveTo(leftX, top + w * 0.08);
    beam.lineTo(rightX + stem, top);
    beam.lineTo(rightX + stem, top + w * 0.14);
    beam.lineTo(leftX, top + w * 0.22);
    beam.closeSubpath();
    painter.drawPath(beam);
}

// Shared body for phone and tablet, which differ only in the body width they pass in (40% or 60%
// of the glyph area).
void drawHandheld(QPainter& painter, const QRectF& body, const QColor& badge)
{
    const qreal edge = body.width() * 0.1;
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    painter.drawRoundedRect(body, edge * 1.4, edge * 1.4);
    // The screen is inset by edge at the sides, 1.8*edge at the top and 2.6*edge at the bottom,
    // leaving room for the button centred 1.3*edge above the bottom.
    const QRectF screen = body.adjusted(edge, edge * 1.8, -edge, -edge * 2.6);
    painter.setBrush(badge.lighter(115));
    painter.drawRect(screen);
    painter.setBrush(badge);
    painter.drawEllipse(QPointF(body.center().x(), body.bottom() - edge * 1.3), edge * 0.6, edge * 0.6);
}

void drawPhone(QPainter& painter, const QRectF& r, const QColor& badge)
{
    drawHandheld(painter, QRectF(r.left() + r.width() * 0.3, r.top() + r.height() * 0.1, r.width() * 0.4, r.height() * 0.8),
                 badge);
}

void drawTablet(QPainter& painter, const QRectF& r, const QColor& badge)
{
    drawHandheld(painter, QRectF(r.left() + r.width() * 0.2, r.top() + r.height() * 0.1, r.width() * 0.6, r.height() * 0.8),
                 badge);
}

void drawGamepad(QPainter& painter, const QRectF& r, const QColor& badge)
{
    const qreal w = r.width();
    QPainterPath body;
    body.addRoundedRect(QRectF(r.left() + w * 0.08, r.top() + r.height() * 0.3, w * 0.84, r.height() * 0.36), w * 0.16,
                        w * 0.16);
    body.addEllipse(QPointF(r.left() + w * 0.26, r.top() + r.height() * 0.6), w * 0.17, w * 0.17);
    body.addEllipse(QPointF(r.right() - w * 0.26, r.top() + r.height() * 0.6), w * 0.17, w * 0.17);
    // Winding fill plus simplified() merges the overlapping bar and grips into one outline; with
    // the default odd-even fill the overlaps would be left unfilled.
    body.setFillRule(Qt::WindingFill);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    painter.drawPath(body.simplified());

    const QPointF pad(r.left() + w * 0.27, r.top() + r.height() * 0.5);
    const qreal arm = w * 0.1;
    const qreal thick = w * 0.055;
    // A cross-shaped pad on the left and four buttons in a diamond 0.06w from their centre on the
    // right, both in the badge colour.
    painter.setBrush(badge);
    painter.drawRect(QRectF(pad.x() - arm, pad.y() - thick / 2, arm * 2, thick));
    painter.drawRect(QRectF(pad.x() - thick / 2, pad.y() - arm, thick, arm * 2));
    const QPointF buttons(r.right() - w * 0.27, r.top() + r.height() * 0.5);
    painter.drawEllipse(buttons + QPointF(w * 0.06, 0), w * 0.035, w * 0.035);
    painter.drawEllipse(buttons + QPointF(-w * 0.06, 0), w * 0.035, w * 0.035);
    painter.drawEllipse(buttons + QPointF(0, w * 0.06), w * 0.035, w * 0.035);
    painter.drawEllipse(buttons + QPointF(0, -w * 0.06), w * 0.035, w * 0.035);
}

// Player body with a top screen 40% of its height and a click wheel drawn as a badge-coloured disc
// with an ink hub.
void drawPlayer(QPainter& painter, const QRectF& r, const QColor& badge)
{
    const QRectF body(r.left() + r.width() * 0.27, r.top() + r.height() * 0.1, r.width() * 0.46, r.height() * 0.8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    painter.drawRoundedRect(body, body.width() * 0.16, body.width() * 0.16);
    const qreal edge = body.width() * 0.12;
    painter.setBrush(badge.lighter(115));
    painter.drawRect(QRectF(body.left() + edge, body.top() + edge, body.width() - 2 * edge, body.height() * 0.4));
    const QPointF wheel(body.center().x(), body.top() + body.height() * 0.72);
    painter.setBrush(badge);
    painter.drawEllipse(wheel, body.width() * 0.3, body.width() * 0.3);
    painter.setBrush(kInk);
    painter.drawEllipse(wheel, body.width() * 0.11, body.width() * 0.11);
}

void drawGlobe(QPainter& painter, const QRectF& r, const QColor&)
{
    const QPointF centre = r.center();
    const qreal radius = r.width() * 0.36;
    painter.setPen(QPen(kInk, r.width() * 0.055));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
    // The narrow ellipse, 45% as wide as it is tall, is the meridian.
    painter.drawEllipse(centre, radius * 0.45, radius);
    painter.drawLine(centre - QPointF(radius, 0), centre + QPointF(radius, 0));
    const qreal dy = radius * 0.5;
    // 0.866 and 0.5 are the cosine and sine of 30 degrees, so these latitude lines end on the
    // outer circle.
    const qreal dx = radius * 0.866;
    painter.drawLine(centre + QPointF(-dx, -dy), centre + QPointF(dx, -dy));
    painter.drawLine(centre + QPointF(-dx, dy), centre + QPointF(dx, dy));
}

void drawDisc(QPainter& painter, const QRectF& r, const QColor& badge)
{
    const QPointF centre = r.center();
    const qreal radius = r.width() * 0.38;
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(QPen(badge.lighter(130), r.width() * 0.035));
    painter.setBrush(Qt::NoBrush);
    // QPainter arc angles are in sixteenths of a degree: a 70-degree highlight starting 30 degrees
    // counter-clockwise from three o'clock.
    painter.drawArc(QRectF(centre - QPointF(radius * 0.7, radius * 0.7), QSizeF(radius * 1.4, radius * 1.4)), 30 * 16,
                    70 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badge);
    painter.drawEllipse(centre, radius * 0.28, radius * 0.28);
    painter.setBrush(kInk);
    painter.drawEllipse(centre, radius * 0.1, radius * 0.1);
}

using GlyphPainter = std::function<void(QPainter&, const QRectF&, const QColor&)>;

// Built once on first use; render looks up icon.glyph here, and an unknown or empty name draws no
// glyph. "tv" is the only key not named after its painter.
const std::map<QString, GlyphPainter>& glyphs()
{
    static const std::map<QString, GlyphPainter> all = {
        {"film", drawFilm},   {"hd", drawHd},         {"note", drawNote},     {"phone", drawPhone},
        {"tablet", drawTablet}, {"tv", drawScreen},   {"gamepad", drawGamepad}, {"player", drawPlayer},
        {"globe", drawGlobe}, {"disc", drawDisc},
    };
    return all;
}

// The largest bold font whose rendering of `text` fits `box`.
QFont fittingFont(const QString& text, const QSizeF& box)
{
    // Sizes are tried one pixel at a time downward from the box height, never below 6; if none
    // fits, the loop ends with 6 pixels set. A 22-pixel-high box starts at 22 pixels.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setStyleHint(QFont::SansSerif);
    for (int pixels = qMax(6, int(box.height())); pixels > 5; --pixels) {
        font.setPixelSize(pixels);
        const QRectF bounds = QFontMetricsF(font).tightBoundingRect(text);
        if (bounds.width() <= box.width() && bounds.height() <= box.height())
            break;
    }
    return font;
}

void drawLabel(QPainter& painter, const QRectF& box, const QString& text)
{
    const QFont font = fittingFont(text, box.size());
    const QRectF bounds = QFontMetricsF(font).tightBoundingRect(text);
    // Centre the ink, not the line box, so short labels sit in the middle.
    const QPointF origin(box.center().x() - bounds.center().x(), box.center().y() - bounds.center().y());
    QPainterPath path;
    path.addText(origin, font, text);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 60));
    // A translucent black copy drawn first, shifted down by the box height over 24 but at least
    // 0.6 pixels, makes the drop shadow under the ink.
    painter.drawPath(path.translated(0, qMax<qreal>(0.6, box.height() / 24.0)));
    painter.setBrush(kInk);
    painter.drawPath(path);
}

} // namespace

QImage render(const CatalogueSource::Icon& icon, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 4% margin keeps the antialiased outline inside the image: at size 32 the badge is 29.44
    // pixels square, starting at 1.28.
    const qreal margin = size * 0.04;
    const QRectF badge(margin, margin, size - 2 * margin, size - 2 * margin);
    drawBadge(painter, badge, icon.color);

    const auto glyph = glyphs().find(icon.glyph);
    const bool hasGlyph = glyph != glyphs().end();
    const bool hasLabel = !icon.label.isEmpty();
    const bool small = size < kSmallIcon;
    const qreal w = badge.width();
    // A long label would shrink past reading at small sizes: the glyph says more there.
    const bool labelFits = !small || icon.label.size() <= kSmallLabelLength || !hasGlyph;
    // Label alone when it may be drawn and there is no glyph or the icon is small; glyph above
    // label on larger icons with both; otherwise glyph alone, and a bare badge with neither. At 32
    // pixels a glyph with a five-letter label falls through to the glyph alone, while a
    // three-letter label is drawn instead of the glyph.
    if (hasLabel && labelFits && (small || !hasGlyph)) {
        drawLabel(painter, badge.adjusted(w * 0.07, w * 0.24, -w * 0.07, -w * 0.24), icon.label);
    } else if (hasGlyph && hasLabel && !small) {
        // The glyph takes a square 60% of the badge width near the top, and the label strip runs
        // from 66% to 88% below it.
        glyph->second(painter, QRectF(badge.left() + w * 0.2, badge.top() + w * 0.06, w * 0.6, w * 0.6), icon.color);
        drawLabel(painter, QRectF(badge.left() + w * 0.1, badge.top() + w * 0.66, w * 0.8, w * 0.22), icon.label);
    } else if (hasGlyph) {
        glyph->second(painter, badge.adjusted(w * 0.12, w * 0.12, -w * 0.12, -w * 0.12), icon.color);
    }
    painter.end();
    return image;
}

// Encodes into an in-memory buffer; faceFor stores these bytes and takes their size as the storage
// length.
QByteArray renderPng(const CatalogueSource::Icon& icon, int size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    render(icon, size).save(&buffer, "PNG");
    return bytes;
}

} // namespace IconPainter
