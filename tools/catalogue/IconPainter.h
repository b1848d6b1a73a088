#pragma once

#include <QByteArray>
#include <QImage>

#include "CatalogueSource.h"

// Draws the catalogue's icons: a rounded badge in the family colour with a
// simple white glyph (film, note, phone ...) and/or a short label. At small
// sizes only one of them is drawn: the label when it is short, else the
// glyph, so that text stays readable. Needs a QGuiApplication for the fonts.
namespace IconPainter {

QImage render(const CatalogueSource::Icon& icon, int size);
// The same image encoded as PNG.
QByteArray renderPng(const CatalogueSource::Icon& icon, int size);

} // namespace IconPainter
