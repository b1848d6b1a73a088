/*
 * Loads the catalogue source from JSON and checks it. The result is a tree of categories, presets
 * and codec candidates holding resolved format and codec identifiers. `load` parses the file and
 * hands the top-level "families" colour table to every step through a `Context`. The recursion
 * `parseCategory` → `parsePreset` → `parseCandidates` stops at the first failure, and the message
 * for that failure names the file and the chain of quoted names that leads to it.
 * `formatIdForName` and `codecIdForText` map text to identifiers by searching the format and codec
 * metadata.
 */
#include "CatalogueSource.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "ASCodecMeta.h"
#include "ASFormatMeta.h"

namespace CatalogueSource {
namespace {

// The only containers `formatIdForName` will accept. A name that does not belong to one of these
// formats gives -1.
const ASFormatID kFormats[] = {
    ASFormatIDMP4, ASFormatIDMP3,  ASFormatIDMOV, ASFormatIDWEBM, ASFormatIDMKV,  ASFormatIDAVI,  ASFormatIDTS,
    ASFormatIDWMV, ASFormatIDMPG,  ASFormatID3GP, ASFormatIDDPG,  ASFormatIDFLV,  ASFormatIDDVD,  ASFormatIDAAC,
    ASFormatIDWMA, ASFormatIDOGG,  ASFormatIDAIFF, ASFormatIDWAV, ASFormatIDAC3,  ASFormatIDDV,   ASFormatIDM4V,
    ASFormatIDM4A, ASFormatIDFLAC, ASFormatIDAMR, ASFormatIDMKA,  ASFormatIDAU,
};

// Everything a parse step needs to report where it failed.
struct Context {
    QJsonObject families;
    QString* error;
    // Only the first message is kept, so a later call cannot overwrite the report of the earliest
    // failure. The call always returns false, so callers can write `return context.fail(...)`.
    bool fail(const QString& where, const QString& what)
    {
        if (error->isEmpty())
            *error = where + ": " + what;
        return false;
    }
};

bool parseIcon(Context& context, const QString& where, const QJsonObject& object, Icon* icon)
{
    const QString family = object.value("family").toString();
    // An unknown family looks up an empty string, which makes an invalid colour, so that case is
    // reported here.
    const QColor color(context.families.value(family).toString());
    if (!color.isValid())
        return context.fail(where, "unknown icon family \"" + family + "\"");
    icon->color = color;
    icon->glyph = object.value("glyph").toString();
    icon->label = object.value("label").toString();
    if (icon->glyph.isEmpty() && icon->label.isEmpty())
        return context.fail(where, "an icon needs a glyph or a label");
    return true;
}

// Preset options overlaid with a candidate's own.
QJsonObject mergedOptions(QJsonObject base, const QJsonObject& overrides)
{
    // Keys from the candidate replace keys from the preset, and the others stay as they are. For
    // example, base {"a":1,"b":2} with overrides {"b":3} gives {"a":1,"b":3}.
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

bool parseCandidates(Context& context, const QString& where, const QJsonArray& list, const QJsonObject& options,
                     ASFormatMeta* format, bool video, QList<Candidate>* out)
{
    for (const QJsonValue& value : list) {
        const QString text = value.isObject() ? value.toObject().value("codec").toString() : value.toString();
        const int codec = codecIdForText(text);
        if (codec < 0)
            return context.fail(where, "unknown codec \"" + text + "\"");
        const ASCodecID id = static_cast<ASCodecID>(codec);
        // The container has to accept the codec for the track kind being parsed. Video candidates
        // are checked against the container's video codecs and audio candidates against its audio
        // codecs.
        if (!(video ? format->videoCodec(id) : format->audioCodec(id)))
            return context.fail(where, QString("%1 cannot carry %2").arg(format->name(), text));
        Candidate candidate;
        candidate.codec = id;
        candidate.options = mergedOptions(options, value.toObject().value("options").toObject());
        out->append(candidate);
    }
    return true;
}

bool parsePreset(Context& context, const QString& where, const QJsonObject& object, Preset* preset)
{
    preset->name = object.value("name").toString();
    preset->description = object.value("description").toString();
    // Messages are located by the parent's location followed by this preset's quoted name, for
    // example `catalogue.json "Video" "Phones" "Small"`.
    const QString here = where + " \"" + preset->name + "\"";
    if (preset->name.isEmpty() || preset->description.isEmpty())
        return context.fail(here, "a preset needs a name and a description");
    const int format = formatIdForName(object.value("format").toString());
    if (format < 0)
        return context.fail(here, "unknown format \"" + object.value("format").toString() + "\"");
    preset->format = static_cast<ASFormatID>(format);
    if (!parseIcon(context, here, object.value("icon").toObject(), &preset->icon))
        return false;

    ASFormatMeta* meta = ASFormatMeta::formatMetaFromID(preset->format);
    const bool ok = parseCandidates(context, here, object.value("video").toArray(),
                                    object.value("videoOptions").toObject(), meta, true, &preset->video) &&
                    parseCandidates(context, here, object.value("audio").toArray(),
                                    object.value("audioOptions").toObject(), meta, false, &preset->audio);
    meta->release();
    // The rule of "at least one codec" is checked only when both lists parsed, so the earlier and
    // more specific message is not replaced.
    if (ok && preset->video.isEmpty() && preset->audio.isEmpty())
        return context.fail(here, "a preset needs at least one codec");
    return ok;
}

bool parseCategory(Context& context, const QString& where, const QJsonObject& object, Category* category)
{
    category->name = object.value("name").toString();
    category->description = object.value("description").toString();
    const QString here = where + " \"" + category->name + "\"";
    if (category->name.isEmpty() || category->description.isEmpty())
        return context.fail(here, "a category needs a name and a description");
    if (!parseIcon(context, here, object.value("icon").toObject(), &category->icon))
        return false;
    // Subcategories are parsed before presets, and each one extends the location with this
    // category's quoted name.
    for (const QJsonValue& value : object.value("categories").toArray()) {
        Category sub;
        if (!parseCategory(context, here, value.toObject(), &sub))
            return false;
        category->categories.append(sub);
    }
    for (const QJsonValue& value : object.value("presets").toArray()) {
        Preset preset;
        if (!parsePreset(context, here, value.toObject(), &preset))
            return false;
        category->presets.append(preset);
    }
    // A category must hold at least one subcategory or at least one preset.
    if (category->categories.isEmpty() && category->presets.isEmpty())
        return context.fail(here, "an empty category");
    return true;
}

} // namespace

int formatIdForName(const QString& name)
{
    for (ASFormatID id : kFormats) {
        ASFormatMeta* meta = ASFormatMeta::formatMetaFromID(id);
        const bool same = name.compare(QString::fromLatin1(meta->name()), Qt::CaseInsensitive) == 0;
        meta->release();
        if (same)
            return id;
    }
    return -1;
}

int codecIdForText(const QString& text)
{
    // Every identifier in the two inclusive ranges is tried, and the first one whose codec string
    // matches the text exactly is returned. The match is case-sensitive, unlike format names.
    const int ranges[][2] = {{ASCodecIDAAC, ASCodecIDFLAC}, {ASCodecIDH264, ASCodecIDMJPEG}};
    for (const auto& range : ranges) {
        for (int id = range[0]; id <= range[1]; ++id) {
            if (text == QLatin1String(ASCodecMeta::codecIdToString(static_cast<ASCodecID>(id))))
                return id;
        }
    }
    return -1;
}

QList<Category> load(const QString& path, QString* error)
{
    QString ignored;
    // Passing a null `error` is allowed. Messages then go to a local string, and the returned list
    // alone shows whether parsing succeeded.
    QString& message = error ? *error : ignored;
    message.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        message = path + ": " + file.errorString();
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (document.isNull()) {
        message = QString("%1: %2 at byte %3").arg(path, parseError.errorString()).arg(parseError.offset);
        return {};
    }
    Context context{document.object().value("families").toObject(), &message};
    QList<Category> categories;
    // A document whose top level is not an object, or one that has no "categories" array, produces
    // no iterations here and ends with the "no categories" message.
    for (const QJsonValue& value : document.object().value("categories").toArray()) {
        Category category;
        if (!parseCategory(context, path, value.toObject(), &category))
            return {};
        categories.append(category);
    }
    if (categories.isEmpty())
        message = path + ": no categories";
    // Parse failures have already returned. Here the message is set only when the list is empty,
    // so this returns the parsed list on success and an empty list otherwise.
    return message.isEmpty() ? categories : QList<Category>();
}

} // namespace CatalogueSource
