#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "CatalogueSource.h"

class ASAudioDescription;
class ASFormatDescriptionCategory;
class ASFormatDescription;
class ASImageResourceMgr;
class ASVideoDescription;

// Turns the parsed catalogue source into "format.fcfg" (the category tree
// and the icon index, written through the storage container) and
// "format.res" (the icon blob). Descriptions are built from the codec option
// tables, the source's option texts select entries of them. Both files are
// written beside their final names and moved into place only when complete.
class CatalogueWriter {
public:
    // Every icon is stored at these edges, as states named by the edge.
    static constexpr int kIconSizes[] = {32, 64, 128};
    // The data-format tag of the stored images: PNG files.
    static constexpr int kPngDataFormat = 1;

    // Returns false and fills error() on a source the tables cannot serve
    // (an option text no codec table has) or a file that cannot be written.
    bool write(const QList<CatalogueSource::Category>& categories, const QString& fcfgPath, const QString& resPath);
    QString error() const { return m_error; }

private:
    bool addCategory(const CatalogueSource::Category& source, ASFormatDescriptionCategory* parent);
    ASFormatDescription* makePreset(const CatalogueSource::Preset& source);
    ASVideoDescription* makeVideo(const CatalogueSource::Candidate& candidate);
    ASAudioDescription* makeAudio(const CatalogueSource::Candidate& candidate);
    int64_t faceFor(const CatalogueSource::Icon& icon);
    bool fail(const QString& message);

    ASImageResourceMgr* m_images = nullptr;
    QHash<QString, int64_t> m_faces;
    QString m_where;
    QString m_error;
};
