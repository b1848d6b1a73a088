#pragma once

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "ASCodecID.h"
#include "ASFormatID.h"

// The readable source of the preset catalogue (catalogue.json), parsed and
// checked: container and codec names resolved to our identifiers, every
// codec one its container may carry. Option texts are checked later, when
// the descriptions are built from the codec tables.
namespace CatalogueSource {

struct Icon {
    QColor color;
    QString glyph;
    QString label;
    // Same artwork, same key: presets and categories share one face ID then.
    QString key() const { return color.name() + '|' + glyph + '|' + label; }
};

struct Candidate {
    ASCodecID codec = ASCodecIDH264;
    // The preset's options with this candidate's own overrides applied.
    QJsonObject options;
};

struct Preset {
    QString name;
    QString description;
    ASFormatID format = ASFormatIDMP4;
    Icon icon;
    QList<Candidate> video;
    QList<Candidate> audio;
};

struct Category {
    QString name;
    QString description;
    Icon icon;
    QList<Preset> presets;
    QList<Category> categories;
};

// The top-level categories of `path`. On failure returns an empty list and
// sets `error` to a message naming the place in the file.
QList<Category> load(const QString& path, QString* error);

// Our identifier for a container name ("MP4", "dvd" ...; case ignored), or
// -1 when there is none.
int formatIdForName(const QString& name);
// Our identifier for a codec text ("h264", "amr-nb" ...), or -1.
int codecIdForText(const QString& text);

} // namespace CatalogueSource
