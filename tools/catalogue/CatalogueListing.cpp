/*
 * Reads a compiled catalogue file and its image resource file and prints the tree as text. `print`
 * opens the catalogue through a read-only file channel, loads it into a description manager backed
 * by the image resources, and then walks the top-level categories. `printCategory` recurses into
 * subcategories before listing a category's own presets. The helpers `videoText` and `audioText`
 * describe each codec candidate of a preset along with whichever options are pre-selected.
 */
#include "CatalogueListing.h"

#include <QStringList>

#include "ASAudioDescription.h"
#include "ASCodecMeta.h"
#include "ASFormatDescriptionCategory.h"
#include "ASFormatDescription.h"
#include "ASFormatDescriptionMgr.h"
#include "ASFormatMeta.h"
#include "ASImageResourceMgr.h"
#include "ASImageResourceStorage.h"
#include "ASStorage.h"
#include "ASStorageFileIO.h"
#include "ASVideoDescription.h"

namespace CatalogueListing {
namespace {

// Builds a category's position in the tree as indices from the top, for example "[1,0]" for the
// first subcategory of the second top-level category.
QString pathText(const QList<int>& path)
{
    QStringList parts;
    for (int index : path)
        parts << QString::number(index);
    return "[" + parts.join(",") + "]";
}

// "h264(1920x1080(FHD), 8 mbps)": the codec and its options that are not Auto.
template <class Description>
QString candidateText(const Description* description, const QStringList& chosen)
{
    // The codec name always comes first. The parenthesised list is added only when at least one
    // option is not Auto, so a candidate with all options on Auto prints as the bare codec name.
    QString text = QString::fromLatin1(ASCodecMeta::codecIdToString(description->codecID()));
    if (!chosen.isEmpty())
        text += "(" + chosen.join(", ") + ")";
    return text;
}

template <class Entry>
void addChoice(QStringList& chosen, const Entry* entry)
{
    // A null entry, where the selected index matches no list item, adds nothing, the same as an
    // Auto entry.
    if (entry && !entry->isAuto())
        chosen << QString::fromUtf8(entry->description());
}

QString videoText(const ASFormatDescription* preset)
{
    QStringList candidates;
    // There is one candidate per supported codec slot, and candidates are separated by single
    // spaces.
    for (int i = 0; i < preset->getMaxSupportVideoNum(); ++i) {
        const ASVideoDescription* video = preset->getVideoDesWith(i);
        QStringList chosen;
        addChoice(chosen, video->getResolutionWith(video->resolutionSelectIdx()));
        addChoice(chosen, video->getFramerateListWith(video->framerateSelectIdx()));
        addChoice(chosen, video->getBitrateListWith(video->bitRateSelectIdx()));
        candidates << candidateText(video, chosen);
    }
    return candidates.join(" ");
}

QString audioText(const ASFormatDescription* preset)
{
    QStringList candidates;
    for (int i = 0; i < preset->getMaxSupportAudioNum(); ++i) {
        const ASAudioDescription* audio = preset->getAudioDesWith(i);
        QStringList chosen;
        addChoice(chosen, audio->getSamplerateListWith(audio->samplerateSelectIdx()));
        addChoice(chosen, audio->getChannelLayoutListWith(audio->channelSelectIdx()));
        addChoice(chosen, audio->getBitrateListWith(audio->bitRateSelectIdx()));
        candidates << candidateText(audio, chosen);
    }
    return candidates.join(" ");
}

// Category lines are printed unindented. Preset lines are indented by two spaces and carry the
// path of their category plus their own index. All of a category's subcategories are printed
// before its presets.
void printCategory(const ASFormatDescriptionCategory* category, const QList<int>& path, QTextStream& out)
{
    out << pathText(path) << " category \"" << category->getDescription() << "\" (" << category->getName()
        << "), icon " << category->getFaceID() << "\n";
    for (int i = 0; i < category->getNumOfSubCategories(); ++i)
        printCategory(category->getDescriptionCategoryWith(i), QList<int>(path) << i, out);
    for (int i = 0; i < category->getNumOfFormatDescriptions(); ++i) {
        const ASFormatDescription* preset = category->getDescriptionWith(i);
        // The format meta is held only long enough to print its name. It is released at the end of
        // each preset.
        ASFormatMeta* format = ASFormatMeta::formatMetaFromID(preset->getFormatID());
        out << "  " << pathText(path) << " " << i << " | " << preset->getName() << " | " << preset->getDescription()
            << " | " << format->name() << " ." << preset->getExtension();
        if (preset->getMaxSupportVideoNum() > 0)
            out << " | video: " << videoText(preset);
        if (preset->getMaxSupportAudioNum() > 0)
            out << " | audio: " << audioText(preset);
        out << " | icon " << preset->getFaceID() << "\n";
        format->release();
    }
}

} // namespace

bool print(const QString& fcfgPath, const QString& resPath, QTextStream& out)
{
    // The paths are converted to the local 8-bit encoding because the storage and image classes
    // take C strings.
    const QByteArray fcfgName = fcfgPath.toLocal8Bit();
    const QByteArray resName = resPath.toLocal8Bit();
    ASStorageIO* io = new ASStorageFileIO(fcfgName.constData(), false);
    ASStorage* storage = new ASStorage(io);
    // The storage now has the channel, so the local reference is dropped straight away.
    io->release();
    ASImageResourceStorage blob(resName.constData());
    ASImageResourceMgr images(blob);
    ASFormatDescriptionMgr catalogue(&images);
    // The catalogue is read from position 0 of the storage. Once it has been read, the storage is
    // released, whether or not reading succeeded.
    const bool found = catalogue.readFromStorage(storage, 0);
    storage->release();
    if (!found)
        return false;

    const ASFormatDescriptionCategory* root = catalogue.getRootCategory();
    // The root category itself is not printed. Each top-level category starts a path of one index.
    for (int i = 0; i < root->getNumOfSubCategories(); ++i)
        printCategory(root->getDescriptionCategoryWith(i), {i}, out);
    // The summary line gives the number of icons loaded and the end offset of the image data.
    out << images.getItemsNum() << " icons, " << blob.endOffset() << " bytes of images\n";
    return true;
}

} // namespace CatalogueListing
