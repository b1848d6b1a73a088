/*
 * Draws a watermark text onto a transparent PNG sized to the text and returns that size. On
 * failure it returns an empty QSize and puts the reason in the optional problem string.
 * fontFromText turns the stored font string into a QFont, and defaultFontFamily picks the family
 * used when no font is stored.
 */
#include "ASWaterMarkTextImage.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

const char* const kHistoricalFamily = "SimSun";

// Returns false only when a comma-separated description fails QFont::fromString. A plain family
// name is set as it stands.
bool fontFromText(const QString& text, QFont* font)
{
    if (text.isEmpty()) {
        font->setFamily(ASWaterMarkTextImage::defaultFontFamily());
        font->setPixelSize(ASWaterMarkTextImage::kDefaultPixelSize);
        return true;
    }
    // A description string carries commas ("DejaVu Sans,24,-1,5,...").
    if (text.contains(QLatin1Char(',')))
        return font->fromString(text);
    font->setFamily(text);
    return true;
}

void setProblem(QString* problem, const QString& text)
{
    if (problem)
        *problem = text;
}

} // namespace

QString ASWaterMarkTextImage::defaultFontFamily()
{
    const QString historical = QString::fromLatin1(kHistoricalFamily);
    if (QFontDatabase::families().contains(historical))
        return historical;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QSize ASWaterMarkTextImage::render(const QString& text, const QString& font, const QString& color, const QString& path,
                                   QString* problem)
{
    // Font metrics and text painting need a QGuiApplication, so a console-only application is
    // refused before any font is built.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        setProblem(problem, QStringLiteral("drawing text needs a graphical application object"));
        return QSize();
    }
    if (text.isEmpty()) {
        setProblem(problem, QStringLiteral("the watermark text is empty"));
        return QSize();
    }
    QFont chosen;
    if (!fontFromText(font, &chosen)) {
        setProblem(problem, QStringLiteral("unknown font \"%1\"").arg(font));
        return QSize();
    }
    // An empty colour means black; any name QColor cannot parse is refused.
    const QColor ink(color.isEmpty() ? QStringLiteral("#000000") : color);
    if (!ink.isValid()) {
        setProblem(problem, QStringLiteral("unknown colour \"%1\"").arg(color));
        return QSize();
    }
    const QFontMetrics metrics(chosen);
    // Each side is at least 1 pixel, so an image is still made when the text measures zero.
    const QSize size(std::max(1, metrics.horizontalAdvance(text)), std::max(1, metrics.height()));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(chosen);
        painter.setPen(ink);
        painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    if (!image.save(path, "PNG")) {
        setProblem(problem, QStringLiteral("cannot write \"%1\"").arg(path));
        return QSize();
    }
    return size;
}
