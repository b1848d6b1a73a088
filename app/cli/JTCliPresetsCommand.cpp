// quenra-cli presets: the preset catalogue, as the program's format picker
// shows it, with the numbers that "convert --preset" takes.

#include "JTCliCommand.h"
#include "JTCliConvertCatalogue.h"

#include "ASAudioDescription.h"
#include "ASCodecMeta.h"
#include "ASFormatDecriptionCategory.h"
#include "ASFormatDescription.h"
#include "ASVideoDescription.h"

#include <QStringList>
#include <QTextStream>

namespace {

// "mp4: h264 h265 mpeg4 / aac": the container and the candidate codecs,
// the current one first.
QString codecSummary(const ASFormatDescription& preset)
{
    QStringList video;
    for (int i = 0; i < preset.getMaxSupportVideoNum(); ++i)
        video << QString::fromUtf8(ASCodecMeta::codecIdToString(preset.getVideoDesWith(i)->codecID()));
    QStringList audio;
    for (int i = 0; i < preset.getMaxSupportAudioNum(); ++i)
        audio << QString::fromUtf8(ASCodecMeta::codecIdToString(preset.getAudioDesWith(i)->codecID()));
    QString text = QString::fromUtf8(preset.getExtension()) + QStringLiteral(": ");
    if (!video.isEmpty())
        text += video.join(QLatin1Char(' '));
    if (!video.isEmpty() && !audio.isEmpty())
        text += QStringLiteral(" / ");
    return text + audio.join(QLatin1Char(' '));
}

class JTCliPresetsCommand : public JTCliCommand {
public:
    QString name() const override { return QStringLiteral("presets"); }
    QString summary() const override { return QStringLiteral("List the output presets of the catalogue"); }
    QString usage() const override
    {
        return QStringLiteral(
            "Usage: quenra-cli presets [--catalogue DIR]\n"
            "\n"
            "Lists every category of the preset catalogue with its path, and every preset with\n"
            "its number (category path / index), name, description, container and codecs.\n"
            "\"quenra-cli convert --preset\" takes the number or the name.\n"
            "\n"
            "Options:\n"
            "  --catalogue DIR   read format.fcfg from DIR instead of the program's folder\n");
    }

    int run(const QStringList& args) override
    {
        QTextStream err(stderr);
        QString folder;
        for (int i = 0; i < args.size(); ++i) {
            if (args.at(i) == QLatin1String("--catalogue") && i + 1 < args.size()) {
                folder = args.at(++i);
            } else {
                err << "quenra-cli presets: unexpected argument " << args.at(i) << "\n" << usage();
                return 2;
            }
        }
        JTCliConvertCatalogue catalogue;
        QString problem;
        if (!catalogue.load(folder, &problem)) {
            err << "quenra-cli presets: " << problem << "\n";
            return 1;
        }
        QTextStream out(stdout);
        for (const JTCliConvertCatalogue::Category& category : catalogue.categories()) {
            QStringList path;
            for (int step : category.path)
                path << QString::number(step);
            out << path.join(QLatin1Char('/')) << "  " << JTCliConvertCatalogue::categoryTitle(category.category)
                << " - " << QString::fromUtf8(category.category->getDescription()) << "\n";
            for (int i = 0; i < category.category->getNumOfFormatDescriptions(); ++i) {
                const JTCliConvertCatalogue::Preset entry{ category.path, i,
                                                           category.category->getDescriptionWith(i) };
                out << "  " << entry.address().leftJustified(8) << QString::fromUtf8(entry.preset->getName()).leftJustified(28)
                    << QString::fromUtf8(entry.preset->getDescription()) << "  [" << codecSummary(*entry.preset) << "]\n";
            }
        }
        return 0;
    }
};

} // namespace

JT_REGISTER_CLI_COMMAND(JTCliPresetsCommand)
