// quenra-cli presets: the preset catalogue, as the program's format picker
// shows it, with the numbers that "convert --preset" takes.

#include "JTCliCommand.h"
#include "JTPresetCatalogue.h"
#include "JTCliJsonLine.h"
#include "JTCliOutputOptions.h"

#include "ASAudioDescription.h"
#include "ASCodecID.h"
#include "ASCodecMeta.h"
#include "ASFormatDescriptionCategory.h"
#include "ASFormatDescription.h"
#include "ASVideoDescription.h"

#include <QJsonArray>
#include <QStringList>
#include <QTextStream>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// "mp4: h264 h265 mpeg4 / aac": the container and the candidate codecs,
// the current one first.
QString codecSummary(const ASFormatDescription& preset)
{
    // Codec names are read from the preset's video and audio descriptions by index, in the order
    // the preset holds them.
    QStringList video;
    for (int i = 0; i < preset.getMaxSupportVideoNum(); ++i)
        video << QString::fromUtf8(ASCodecMeta::codecIdToString(preset.getVideoDesWith(i)->codecID()));
    QStringList audio;
    for (int i = 0; i < preset.getMaxSupportAudioNum(); ++i)
        audio << QString::fromUtf8(ASCodecMeta::codecIdToString(preset.getAudioDesWith(i)->codecID()));
    QString text = QString::fromUtf8(preset.getExtension()) + QStringLiteral(": ");
    // A kind with no codecs is left out, and the slash appears only when both kinds have some: an
    // audio-only preset reads "mp3: mp3".
    if (!video.isEmpty())
        text += video.join(QLatin1Char(' '));
    if (!video.isEmpty() && !audio.isEmpty())
        text += QStringLiteral(" / ");
    return text + audio.join(QLatin1Char(' '));
}

// The same names as codecSummary, but one kind at a time, for the JSON arrays.
QStringList codecNames(const ASFormatDescription& preset, bool video)
{
    QStringList names;
    const int count = video ? preset.getMaxSupportVideoNum() : preset.getMaxSupportAudioNum();
    for (int i = 0; i < count; ++i) {
        const ASCodecID id = video ? preset.getVideoDesWith(i)->codecID() : preset.getAudioDesWith(i)->codecID();
        names << QString::fromUtf8(ASCodecMeta::codecIdToString(id));
    }
    return names;
}

// Every word is found (case ignored) in the preset's name, description,
// container or one of its codecs.
bool matchesAll(const ASFormatDescription& preset, const QStringList& words)
{
    // A single text to search: name, description and codec summary, separated by newlines.
    QString text = QString::fromUtf8(preset.getName()) + QLatin1Char('\n')
        + QString::fromUtf8(preset.getDescription()) + QLatin1Char('\n') + codecSummary(preset);
    // FFmpeg's names too, so that "hevc" finds h265.
    const auto ffmpegName = [](ASCodecID id) {
        // Maps the program's codec id to FFmpeg's, whose name for h265 is "hevc".
        return QString::fromUtf8(avcodec_get_name(static_cast<AVCodecID>(avCodecIDFromCodecID(id))));
    };
    for (int i = 0; i < preset.getMaxSupportVideoNum(); ++i)
        text += QLatin1Char(' ') + ffmpegName(preset.getVideoDesWith(i)->codecID());
    for (int i = 0; i < preset.getMaxSupportAudioNum(); ++i)
        text += QLatin1Char(' ') + ffmpegName(preset.getAudioDesWith(i)->codecID());
    // An empty word list passes every preset, so a bare "presets" lists the whole catalogue.
    for (const QString& word : words) {
        if (!text.contains(word, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

class JTCliPresetsCommand : public JTCliCommand {
public:
    QString name() const override { return QStringLiteral("presets"); }
    QString summary() const override { return QStringLiteral("List the output presets of the catalogue"); }
    QString usage() const override
    {
        return QStringLiteral(
            "Usage: quenra-cli presets [--catalogue DIR] [--json] [WORD...]\n"
            "\n"
            "Lists every category of the preset catalogue with its path, and every preset with\n"
            "its number (category path / index), name, description, container and codecs.\n"
            "\"quenra-cli convert --preset\" takes the number, the name, or the key (the name in\n"
            "lower case with dashes: \"mp4-video\"), which stays when presets are added before\n"
            "it. With WORDs, only the presets whose name, description, container or codecs\n"
            "contain every WORD (\"presets iphone\", \"presets mkv hevc\").\n"
            "\n"
            "Options:\n"
            "  --catalogue DIR   read format.fcfg from DIR instead of the program's folder\n")
            + JTCliOutputOptions::usageLines()
            + QStringLiteral(
                "                      (--json: one object per preset with \"preset\" (its number),\n"
                "                      \"key\", \"category\", \"name\", \"description\", \"container\",\n"
                "                      \"video_codecs\" and \"audio_codecs\")\n"
                "\n"
                "Exit status: 0 when presets were listed, 1 when none matches or there is no\n"
                "catalogue, 2 on wrong usage.\n");
    }

    int run(const QStringList& args) override
    {
        QTextStream err(stderr);
        QStringList rest = args;
        // --json and --quiet are removed first, so the loop below sees only --catalogue and search
        // words.
        const JTCliOutputOptions print = JTCliOutputOptions::take(&rest);
        QString folder;
        QStringList words;
        for (int i = 0; i < rest.size(); ++i) {
            // --catalogue takes the next argument; when it is the last argument it has no value
            // and falls to the unexpected-argument branch, exit 2.
            if (rest.at(i) == QLatin1String("--catalogue") && i + 1 < rest.size()) {
                folder = rest.at(++i);
            } else if (rest.at(i).startsWith(QLatin1Char('-'))) {
                err << "quenra-cli presets: unexpected argument " << rest.at(i) << "\n" << usage();
                return 2;
            } else {
                // Any argument not starting with '-' is a search word.
                words << rest.at(i);
            }
        }
        JTPresetCatalogue catalogue;
        QString problem;
        // A catalogue that fails to load ends the command with exit 1 and the loader's reason.
        if (!catalogue.load(folder, &problem)) {
            err << "quenra-cli presets: " << problem << "\n";
            return 1;
        }
        QTextStream out(stdout);
        int listed = 0;
        for (const JTPresetCatalogue::Category& category : catalogue.categories()) {
            std::vector<JTPresetCatalogue::Preset> matching;
            // i is the preset's position in its category; with the category path it forms the
            // number that convert --preset takes.
            for (int i = 0; i < category.category->getNumOfFormatDescriptions(); ++i) {
                const JTPresetCatalogue::Preset entry{ category.path, i, category.category->getDescriptionWith(i) };
                if (matchesAll(*entry.preset, words))
                    matching.push_back(entry);
            }
            // Counted before the quiet check, so --quiet still gives exit 1 when the words match
            // nothing.
            listed += int(matching.size());
            // Without words, a category with no presets still prints its header; with words, it is
            // skipped.
            if (print.quiet || (matching.empty() && !words.isEmpty()))
                continue;
            // JSON mode prints no category headers, only one object per matching preset.
            if (print.json) {
                for (const JTPresetCatalogue::Preset& entry : matching)
                    out << jsonLine(category, entry) << "\n";
                continue;
            }
            out << addressOf(category.path) << "  " << JTPresetCatalogue::categoryTitle(category.category)
                << " - " << QString::fromUtf8(category.category->getDescription()) << "\n";
            for (const JTPresetCatalogue::Preset& entry : matching) {
                // The number is padded to 8 columns and the name to 28; longer values are not cut,
                // they only push the rest of the line right.
                out << "  " << entry.address().leftJustified(8) << QString::fromUtf8(entry.preset->getName()).leftJustified(28)
                    << QString::fromUtf8(entry.preset->getDescription()) << "  [" << codecSummary(*entry.preset) << "]\n";
            }
        }
        out.flush();
        // Without words the result is 0 even when nothing was listed.
        if (listed == 0 && !words.isEmpty()) {
            err << "quenra-cli presets: no preset matches \"" << words.join(QLatin1Char(' ')) << "\"\n";
            return 1;
        }
        return 0;
    }

private:
    // A path of {2, 0} reads "2/0".
    static QString addressOf(const QList<int>& path)
    {
        QStringList steps;
        for (int step : path)
            steps << QString::number(step);
        return steps.join(QLatin1Char('/'));
    }

    // Keys follow the order the usage text lists; the codec arrays keep the preset's own order.
    static QString jsonLine(const JTPresetCatalogue::Category& category, const JTPresetCatalogue::Preset& entry)
    {
        JTCliJsonLine line;
        line.add(QStringLiteral("preset"), entry.address());
        line.add(QStringLiteral("key"), JTPresetCatalogue::keyOf(entry.preset));
        line.add(QStringLiteral("category"), JTPresetCatalogue::categoryTitle(category.category));
        line.add(QStringLiteral("name"), QString::fromUtf8(entry.preset->getName()));
        line.add(QStringLiteral("description"), QString::fromUtf8(entry.preset->getDescription()));
        line.add(QStringLiteral("container"), QString::fromUtf8(entry.preset->getExtension()));
        line.add(QStringLiteral("video_codecs"), QJsonArray::fromStringList(codecNames(*entry.preset, true)));
        line.add(QStringLiteral("audio_codecs"), QJsonArray::fromStringList(codecNames(*entry.preset, false)));
        return line.text();
    }
};

} // namespace

JT_REGISTER_CLI_COMMAND(JTCliPresetsCommand)
