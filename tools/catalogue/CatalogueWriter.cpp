/*
 * Builds the catalogue files: write walks the source category tree through addCategory, which
 * makes each preset with makePreset, which in turn builds one video or audio description per codec
 * candidate from that codec's option tables. Icons are rendered once per distinct icon key by
 * faceFor and stored through the image manager that write points m_images at for the length of the
 * build. fail keeps only the first error, prefixed by the preset being built, and every builder
 * returns false or null after it so the failure climbs back to write. Output goes to ".part" files
 * that replace the targets only after their sizes check out.
 */
#include "CatalogueWriter.h"

#include <QFile>
#include <QJsonArray>
#include <QStringList>

#include <memory>

#include "ASAudioDescription.h"
#include "ASCodecMeta.h"
#include "ASFormatDescriptionCategory.h"
#include "ASFormatDescription.h"
#include "ASFormatDescriptionMgr.h"
#include "ASImageInfo.h"
#include "ASImageResourceMgr.h"
#include "ASImageResourceStorage.h"
#include "ASStorage.h"
#include "ASStorageFileIO.h"
#include "ASVideoDescription.h"
#include "IconPainter.h"

namespace {

// Deleter for MetaRef that ends a codec meta object's life with release() rather than delete.
struct MetaReleaser {
    void operator()(ASCodecMeta* meta) const { meta->release(); }
};
using MetaRef = std::unique_ptr<ASCodecMeta, MetaReleaser>;

// Index of the option whose text is `text` among `count` options, or -1.
template <class Lookup>
int indexOfText(int count, Lookup entryAt, const QString& text)
{
    // Compares against each entry's description() exactly, so case and spacing must match; the
    // first matching entry wins.
    for (int i = 0; i < count; ++i) {
        if (text == QString::fromUtf8(entryAt(i)->description()))
            return i;
    }
    return -1;
}

// Joins every entry's description with ", " to list what a codec offers in error messages; three
// entries a, b and c give "a, b, c".
template <class Lookup>
QString textsOf(int count, Lookup entryAt)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << QString::fromUtf8(entryAt(i)->description());
    return texts.join(", ");
}

// The target is removed first because QFile::rename does not overwrite an existing file; the
// result is false when the rename fails.
bool replaceFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::rename(from, to);
}

} // namespace

bool CatalogueWriter::write(const QList<CatalogueSource::Category>& categories, const QString& fcfgPath,
                            const QString& resPath)
{
    // Both outputs are built under ".part" names and renamed only at the end, so a run that fails
    // before the renames leaves existing catalogue files as they were.
    const QString fcfgTemp = fcfgPath + ".part";
    const QString resTemp = resPath + ".part";
    // The storage classes take local 8-bit C strings; these QByteArrays keep the buffers alive for
    // the whole function.
    const QByteArray fcfgName = fcfgTemp.toLocal8Bit();
    const QByteArray resName = resTemp.toLocal8Bit();

    ASImageResourceStorage blob;
    blob.createWithPathFile(resName.constData());
    ASImageResourceMgr images(blob);
    ASFormatDescriptionMgr catalogue(&images);
    // m_images is valid only while images is in scope, so it is set for the category walk and
    // reset to null right after; faceFor depends on it. m_faces is cleared so icon IDs from an
    // earlier write are not reused against this new blob.
    m_images = &images;
    m_faces.clear();
    bool ok = true;
    // Short-circuits: after the first failed category no further ones are built.
    for (const CatalogueSource::Category& category : categories)
        ok = ok && addCategory(category, catalogue.getRootCategory());
    m_images = nullptr;
    // On failure only the blob's part file exists so far, so it is removed and the fcfg part is
    // never created.
    if (!ok) {
        QFile::remove(resTemp);
        return false;
    }

    // io's own reference is dropped once it has been handed to storage, and endWrite completes the
    // fcfg before storage is released.
    ASStorageIO* io = new ASStorageFileIO(fcfgName.constData(), true);
    ASStorage* storage = new ASStorage(io);
    io->release();
    catalogue.writeToStorage(storage, 0);
    storage->endWrite();
    storage->release();

    // The fcfg must be non-empty and the res file exactly as long as the blob reports, so a blob
    // ending at offset 5120 needs a 5120-byte file.
    if (QFile(fcfgTemp).size() <= 0 || QFile(resTemp).size() != blob.endOffset())
        return fail("could not write " + fcfgTemp + " and " + resTemp);
    if (!replaceFile(fcfgTemp, fcfgPath) || !replaceFile(resTemp, resPath))
        return fail("could not move the catalogue into place at " + fcfgPath);
    return true;
}

bool CatalogueWriter::addCategory(const CatalogueSource::Category& source, ASFormatDescriptionCategory* parent)
{
    const QByteArray name = source.name.toUtf8();
    const QByteArray description = source.description.toUtf8();
    // Icons go through faceFor, so categories and presets with the same icon key share one stored
    // image item.
    auto* category = new ASFormatDescriptionCategory(name.constData(), description.constData(), faceFor(source.icon), parent);
    // The category is attached to its parent before its children are built, so after a failure a
    // partial subtree stays in the tree; write then drops the whole catalogue without writing the
    // fcfg.
    parent->addCategory(category);
    for (const CatalogueSource::Category& sub : source.categories) {
        if (!addCategory(sub, category))
            return false;
    }
    for (const CatalogueSource::Preset& preset : source.presets) {
        ASFormatDescription* made = makePreset(preset);
        if (!made)
            return false;
        category->addDescription(*made);
    }
    return true;
}

ASFormatDescription* CatalogueWriter::makePreset(const CatalogueSource::Preset& source)
{
    // Set before building so every fail() raised for this preset's candidates is prefixed with its
    // name; it is not cleared afterwards.
    m_where = "preset \"" + source.name + "\"";
    const QByteArray name = source.name.toUtf8();
    const QByteArray description = source.description.toUtf8();
    auto* preset = new ASFormatDescription(name.constData(), description.constData(), faceFor(source.icon), source.format);
    bool ok = true;
    for (const CatalogueSource::Candidate& candidate : source.video) {
        // Once a candidate fails, ok stays false and the remaining video and audio candidates are
        // skipped rather than built.
        ASVideoDescription* video = ok ? makeVideo(candidate) : nullptr;
        ok = video != nullptr;
        if (video)
            preset->addVideoDescription(video);
    }
    for (const CatalogueSource::Candidate& candidate : source.audio) {
        ASAudioDescription* audio = ok ? makeAudio(candidate) : nullptr;
        ok = audio != nullptr;
        if (audio)
            preset->addAudioDescription(audio);
    }
    // A count mismatch means the preset kept fewer descriptions than the source listed, and it is
    // reported as a codec given twice.
    if (ok && (preset->getMaxSupportVideoNum() != source.video.size() || preset->getMaxSupportAudioNum() != source.audio.size()))
        ok = fail("a codec is listed twice");
    if (!ok) {
        // A failed preset is released, and the null return tells addCategory to stop.
        preset->release();
        return nullptr;
    }
    return preset;
}

ASVideoDescription* CatalogueWriter::makeVideo(const CatalogueSource::Candidate& candidate)
{
    // MetaRef releases the meta object at scope exit; its tables first fill the description with
    // every resolution, frame rate and bit rate the codec offers, and the options below then
    // select indices in those lists.
    const MetaRef meta(ASCodecMeta::ASCodecMetaFromID(candidate.codec));
    const QString codec = QString::fromLatin1(ASCodecMeta::codecIdToString(candidate.codec));
    auto* video = new ASVideoDescription();
    video->setCodecID(candidate.codec);
    for (int i = 0; i < meta->getMaxResolutionNum(); ++i)
        video->addResolution(*meta->getResolutionWith(i));
    for (int i = 0; i < meta->getMaxFrameRateNum(); ++i)
        video->addFramerateList(meta->getFrameRateWith(i));
    for (int i = 0; i < meta->getMaxBitrateNum(); ++i)
        video->addBitrateList(meta->getBitrateWith(i));

    // extraResolutions entries are [width, height, text] arrays appended after the codec's own
    // resolutions and before any option is matched, so a "resolution" option may select one of
    // them. An entry that leaves the count unchanged fails the whole description.
    for (const QJsonValue& value : candidate.options.value("extraResolutions").toArray()) {
        const QJsonArray extra = value.toArray();
        const QByteArray text = extra.at(2).toString().toUtf8();
        const int before = video->getResolutionMaxNum();
        video->addResolution(ASResolutionDescription(extra.at(0).toInt(), extra.at(1).toInt(), text.constData()));
        if (extra.size() != 3 || video->getResolutionMaxNum() != before + 1) {
            video->release();
            fail("extra resolution \"" + QString::fromUtf8(text) + "\" is malformed or already listed");
            return nullptr;
        }
    }

    bool ok = true;
    // Each remaining key names a list whose entry text must equal the option value; the loop stops
    // at the first unknown key or unmatched text. "frameRate": "30" selects the frame rate entry
    // described as "30", and an unmatched value fails with every offered text in the message.
    for (auto it = candidate.options.begin(); ok && it != candidate.options.end(); ++it) {
        const QString key = it.key();
        const QString text = it.value().toString();
        // Already applied above.
        if (key == "extraResolutions")
            continue;
        int index = -1;
        QString offered;
        if (key == "resolution") {
            auto entry = [&](int i) { return video->getResolutionWith(i); };
            index = indexOfText(video->getResolutionMaxNum(), entry, text);
            offered = textsOf(video->getResolutionMaxNum(), entry);
            video->setResolutionSelectIdx(index);
        } else if (key == "frameRate") {
            auto entry = [&](int i) { return video->getFramerateListWith(i); };
            index = indexOfText(video->getFramerateListMaxNum(), entry, text);
            offered = textsOf(video->getFramerateListMaxNum(), entry);
            video->setFramerateSelectIdx(index);
        } else if (key == "bitRate") {
            auto entry = [&](int i) { return video->getBitrateListWith(i); };
            index = indexOfText(video->getBitrateListMaxNum(), entry, text);
            offered = textsOf(video->getBitrateListMaxNum(), entry);
            video->setBitRateSelectIdx(index);
        } else {
            ok = fail("unknown video option \"" + key + "\"");
            break;
        }
        if (index < 0)
            ok = fail(QString("%1 has no %2 \"%3\" (it offers: %4)").arg(codec, key, text, offered));
    }
    if (!ok) {
        video->release();
        return nullptr;
    }
    return video;
}

ASAudioDescription* CatalogueWriter::makeAudio(const CatalogueSource::Candidate& candidate)
{
    // Same scheme as makeVideo over sample rates, bit rates and channel layouts, but with no extra
    // entries, so every option must name one of the codec's own table texts.
    const MetaRef meta(ASCodecMeta::ASCodecMetaFromID(candidate.codec));
    const QString codec = QString::fromLatin1(ASCodecMeta::codecIdToString(candidate.codec));
    auto* audio = new ASAudioDescription();
    audio->setCodecID(candidate.codec);
    for (int i = 0; i < meta->getMaxSamplerateNum(); ++i)
        audio->addSamplerateList(meta->getSamplerateWith(i));
    for (int i = 0; i < meta->getMaxBitrateNum(); ++i)
        audio->addBitrateList(meta->getBitrateWith(i));
    for (int i = 0; i < meta->getMaxChannelNum(); ++i)
        audio->addChannelLayoutList(meta->getChannelWith(i));

    bool ok = true;
    for (auto it = candidate.options.begin(); ok && it != candidate.options.end(); ++it) {
        const QString key = it.key();
        const QString text = it.value().toString();
        int index = -1;
        QString offered;
        if (key == "sampleRate") {
            auto entry = [&](int i) { return audio->getSamplerateListWith(i); };
            index = indexOfText(audio->getSamplerateListMaxNum(), entry, text);
            offered = textsOf(audio->getSamplerateListMaxNum(), entry);
            audio->setSamplerateListSelectIndex(index);
        } else if (key == "channels") {
            auto entry = [&](int i) { return audio->getChannelLayoutListWith(i); };
            index = indexOfText(audio->getChannelLayoutListMaxNum(), entry, text);
            offered = textsOf(audio->getChannelLayoutListMaxNum(), entry);
            audio->setChannelLayoutListSelectIndex(index);
        } else if (key == "bitRate") {
            auto entry = [&](int i) { return audio->getBitrateListWith(i); };
            index = indexOfText(audio->getBitrateListMaxNum(), entry, text);
            offered = textsOf(audio->getBitrateListMaxNum(), entry);
            audio->setBitRateSelectIdx(index);
        } else {
            ok = fail("unknown audio option \"" + key + "\"");
            break;
        }
        if (index < 0)
            ok = fail(QString("%1 has no %2 \"%3\" (it offers: %4)").arg(codec, key, text, offered));
    }
    if (!ok) {
        audio->release();
        return nullptr;
    }
    return audio;
}

int64_t CatalogueWriter::faceFor(const CatalogueSource::Icon& icon)
{
    // Icons are cached by key, so each distinct icon is rendered and stored once per write and
    // later uses get the same ID.
    const auto known = m_faces.constFind(icon.key());
    if (known != m_faces.constEnd())
        return *known;
    // No item has ID 0, so the first image makes a new item and names its ID.
    int64_t face = 0;
    // Each size is added to the item created by the first call by passing its ID back in, with the
    // edge as width, height and state, so 32, 64 and 128 become three states of one item.
    for (int size : kIconSizes) {
        const QByteArray png = IconPainter::renderPng(icon, size);
        auto* info = new ASImageInfo();
        info->setWidth(size);
        info->setHeight(size);
        info->setState(size);
        info->setLengthOfStorage(static_cast<uint64_t>(png.size()));
        face = m_images->addImage(png.constData(), info, kPngDataFormat, face);
    }
    m_faces.insert(icon.key(), face);
    return face;
}

// Only the first error is kept, so messages raised while unwinding cannot overwrite the cause; it
// always returns false so callers can write ok = fail(...).
bool CatalogueWriter::fail(const QString& message)
{
    if (m_error.isEmpty())
        m_error = m_where.isEmpty() ? message : m_where + ": " + message;
    return false;
}
