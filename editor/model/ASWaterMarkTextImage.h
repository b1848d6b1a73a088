#pragma once

#include <QSize>
#include <QString>

// Draws the text kind of a watermark into a PNG: the text in the chosen font
// and colour on a transparent background, sized to the text's width and the
// font's line height. Shared by the editor window and quenra-cli. Needs a
// QGuiApplication (fonts); GUI thread.
class ASWaterMarkTextImage {
public:
    // Text height without a font description: large enough that the overlay
    // rectangle scales the picture down rather than up.
    static constexpr int kDefaultPixelSize = 48;

    // The family used when none is given: the editor's historical default
    // when installed, else the system's default sans family.
    static QString defaultFontFamily();

    // `font` is a QFont description string (QFont::toString) or a family
    // name (application font size), empty for the default family at
    // kDefaultPixelSize; `color` any QColor name, empty for black.
    // Writes `path` and returns the picture size, or an empty size (with
    // *problem set when given) when the text is empty, a name is not
    // understood or the file cannot be written.
    static QSize render(const QString& text, const QString& font, const QString& color, const QString& path,
                        QString* problem = nullptr);
};
