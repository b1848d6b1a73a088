/*
 * Checks the catalogue the build ships against the JSON source it is built from, plus a few rules
 * about its contents. The suite builds one ShippedCatalogue before its first test and deletes it
 * after its last, so every test reads the same parsed tree. TreeIsTheOneTheSourceDescribes walks
 * the tree and the JSON side by side: compareCategory recurses into subcategories and presets,
 * comparePreset checks each stream's codec, and compareVideo and compareAudio compare option lists
 * built by optionsFrom from the codec tables. The `where` text grows on the way down, so a failure
 * names the node it came from.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "ASAudioDescription.h"
#include "ASCodecMeta.h"
#include "ASFormatMeta.h"
#include "ASImageInfo.h"
#include "ASImageResourceItem.h"
#include "ASVideoDescription.h"
#include "CatalogueTestSupport.h"
#include "ShippedCatalogue.h"

using namespace cataloguetest;

namespace {

QJsonObject loadSource()
{
    // If the open fails, the test records a failure but carries on: readAll then yields no bytes,
    // the parsed document is null and object() is empty, so a later check on its arrays stops the
    // test.
    QFile file(QString::fromStdString(catalogueSourcePath()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << catalogueSourcePath();
    return QJsonDocument::fromJson(file.readAll()).object();
}

QString codecText(const QJsonValue& candidate)
{
    // A candidate is either a bare codec string or an object whose "codec" field names it; only
    // the object form can carry its own "options".
    return candidate.isObject() ? candidate.toObject().value("codec").toString() : candidate.toString();
}

// The options a candidate was given: the preset's, overridden by its own.
QJsonObject optionsOf(const QJsonObject& preset, const char* kind, const QJsonValue& candidate)
{
    // Starts from a copy of the preset's option block for `kind` and lets the candidate's keys
    // replace or add entries, so the candidate wins wherever both name a key. A bare string
    // candidate has no object, so its own options are empty and the preset's are used unchanged.
    QJsonObject options = preset.value(kind).toObject();
    const QJsonObject own = candidate.toObject().value("options").toObject();
    for (auto it = own.begin(); it != own.end(); ++it)
        options.insert(it.key(), it.value());
    return options;
}

// The texts and values of an option list, to compare a read list with a table.
struct Option {
    std::string text;
    int64_t first;
    int64_t second;
    bool operator==(const Option& other) const
    {
        return text == other.text && first == other.first && second == other.second;
    }
};
using Options = std::vector<Option>;

// googletest calls this overload to print the two vectors when an EXPECT_EQ on Options fails.
void PrintTo(const Option& option, std::ostream* out) { *out << option.text << "=" << option.first << "/" << option.second; }

// Entry must be given explicitly, because a lambda cannot be deduced as a std::function. `at` is
// called for each index in [0, count) and its result is dereferenced unchecked, so it must return
// non-null there; a count of zero or less gives an empty list.
template <class Entry, class Values>
Options optionsFrom(int count, const std::function<const Entry*(int)>& at, Values values)
{
    Options options;
    for (int i = 0; i < count; ++i) {
        const Entry* entry = at(i);
        const auto pair = values(entry);
        options.push_back({entry->description(), pair.first, pair.second});
    }
    return options;
}

// Generic lambdas, so one helper serves every entry type; each widens its values to int64_t so
// tables of different integer types compare equal.
auto twoValues = [](const auto* entry) { return std::make_pair(int64_t(entry->width()), int64_t(entry->height())); };
auto rateValues = [](const auto* entry) { return std::make_pair(int64_t(entry->num()), int64_t(entry->den())); };
auto sizeValue = [](const auto* entry) { return std::make_pair(int64_t(entry->size()), int64_t(0)); };
auto layoutValue = [](const auto* entry) { return std::make_pair(int64_t(entry->layout()), int64_t(0)); };

class ShippedCatalogueTest : public ::testing::Test {
protected:
    // Shared by every test of the suite: the files are read once, and no test may change the
    // catalogue.
    static void SetUpTestSuite() { shipped = new ShippedCatalogue(); }
    static void TearDownTestSuite()
    {
        delete shipped;
        shipped = nullptr;
    }

    void compareVideo(const ASVideoDescription* video, const QJsonObject& options, const std::string& where);
    void compareAudio(const ASAudioDescription* audio, const QJsonObject& options, const std::string& where);
    void comparePreset(const ASFormatDescription* preset, const QJsonObject& source, const std::string& where);
    void compareCategory(const ASFormatDescriptionCategory* category, const QJsonObject& source, const std::string& where);

    static ShippedCatalogue* shipped;
};

ShippedCatalogue* ShippedCatalogueTest::shipped = nullptr;

// "Auto" when the source names no option, else the named text.
std::string expectedChoice(const QJsonObject& options, const char* key)
{
    // A missing key and an empty string both come back as empty text and so both expect "Auto",
    // the text the selected entry must then have.
    const QString text = options.value(key).toString();
    return text.isEmpty() ? "Auto" : text.toStdString();
}

template <class Entry>
std::string choiceText(const Entry* entry)
{
    // A selected index outside the list gives a null entry; this text makes the comparison fail
    // with a readable message instead of dereferencing null.
    return entry ? entry->description() : "(off the list)";
}

void ShippedCatalogueTest::compareVideo(const ASVideoDescription* video, const QJsonObject& options,
                                        const std::string& where)
{
    // The expected resolutions are the codec's table in its order, followed by the source's
    // "extraResolutions". Each extra is read as [width, height, text], so [1280, 720, "720p"]
    // becomes {"720p", 1280, 720} at the end of the list.
    Ref<ASCodecMeta> meta(ASCodecMeta::ASCodecMetaFromID(video->codecID()));
    Options resolutions = optionsFrom<ASResolutionDescription>(
        meta->getMaxResolutionNum(), [&](int i) { return meta->getResolutionWith(i); }, twoValues);
    for (const QJsonValue& extra : options.value("extraResolutions").toArray()) {
        const QJsonArray values = extra.toArray();
        resolutions.push_back({values.at(2).toString().toStdString(), values.at(0).toInt(), values.at(1).toInt()});
    }
    EXPECT_EQ(optionsFrom<ASResolutionDescription>(
                  video->getResolutionMaxNum(), [&](int i) { return video->getResolutionWith(i); }, twoValues),
              resolutions)
        << where;
    // Frame rates and bit rates have no extras: the description must hold the codec's table
    // exactly, same order and length.
    EXPECT_EQ(optionsFrom<ASFrameRateDescription>(
                  video->getFramerateListMaxNum(), [&](int i) { return video->getFramerateListWith(i); }, rateValues),
              optionsFrom<ASFrameRateDescription>(
                  meta->getMaxFrameRateNum(), [&](int i) { return meta->getFrameRateWith(i); }, rateValues))
        << where;
    EXPECT_EQ(optionsFrom<ASBitRateDescription>(
                  video->getBitrateListMaxNum(), [&](int i) { return video->getBitrateListWith(i); }, sizeValue),
              optionsFrom<ASBitRateDescription>(
                  meta->getMaxBitrateNum(), [&](int i) { return meta->getBitrateWith(i); }, sizeValue))
        << where;

    // The preset's chosen index must point at the entry whose text the source named, or at "Auto"
    // when it named none.
    EXPECT_EQ(choiceText(video->getResolutionWith(video->resolutionSelectIdx())), expectedChoice(options, "resolution"))
        << where;
    EXPECT_EQ(choiceText(video->getFramerateListWith(video->framerateSelectIdx())), expectedChoice(options, "frameRate"))
        << where;
    EXPECT_EQ(choiceText(video->getBitrateListWith(video->bitRateSelectIdx())), expectedChoice(options, "bitRate"))
        << where;
}

void ShippedCatalogueTest::compareAudio(const ASAudioDescription* audio, const QJsonObject& options,
                                        const std::string& where)
{
    // Audio lists take no extras: sample rates, bit rates and channel layouts must each equal the
    // codec's table.
    Ref<ASCodecMeta> meta(ASCodecMeta::ASCodecMetaFromID(audio->codecID()));
    EXPECT_EQ(optionsFrom<ASSampleRateDescription>(
                  audio->getSamplerateListMaxNum(), [&](int i) { return audio->getSamplerateListWith(i); }, sizeValue),
              optionsFrom<ASSampleRateDescription>(
                  meta->getMaxSamplerateNum(), [&](int i) { return meta->getSamplerateWith(i); }, sizeValue))
        << where;
    EXPECT_EQ(optionsFrom<ASBitRateDescription>(
                  audio->getBitrateListMaxNum(), [&](int i) { return audio->getBitrateListWith(i); }, sizeValue),
              optionsFrom<ASBitRateDescription>(
                  meta->getMaxBitrateNum(), [&](int i) { return meta->getBitrateWith(i); }, sizeValue))
        << where;
    EXPECT_EQ(optionsFrom<ASChannelDescription>(
                  audio->getChannelLayoutListMaxNum(), [&](int i) { return audio->getChannelLayoutListWith(i); },
                  layoutValue),
              optionsFrom<ASChannelDescription>(
                  meta->getMaxChannelNum(), [&](int i) { return meta->getChannelWith(i); }, layoutValue))
        << where;

    EXPECT_EQ(choiceText(audio->getSamplerateListWith(audio->samplerateSelectIdx())),
              expectedChoice(options, "sampleRate"))
        << where;
    EXPECT_EQ(choiceText(audio->getChannelLayoutListWith(audio->channelSelectIdx())),
              expectedChoice(options, "channels"))
        << where;
    EXPECT_EQ(choiceText(audio->getBitrateListWith(audio->bitRateSelectIdx())), expectedChoice(options, "bitRate"))
        << where;
}

void ShippedCatalogueTest::comparePreset(const ASFormatDescription* preset, const QJsonObject& source,
                                         const std::string& where)
{
    EXPECT_EQ(preset->getName(), source.value("name").toString().toStdString()) << where;
    EXPECT_EQ(preset->getDescription(), source.value("description").toString().toStdString()) << where;
    Ref<ASFormatMeta> format(ASFormatMeta::formatMetaFromID(preset->getFormatID()));
    // The format name is decoded as Latin-1 and matched without regard to case, so "MP4" in the
    // source matches "mp4".
    EXPECT_EQ(QString::fromLatin1(format->name()).compare(source.value("format").toString(), Qt::CaseInsensitive), 0)
        << where << ": " << format->name();

    const QJsonArray video = source.value("video").toArray();
    // ASSERT returns from comparePreset alone, not from the test, so the loop below never indexes
    // past a list of the wrong length and the other presets are still checked.
    ASSERT_EQ(preset->getMaxSupportVideoNum(), video.size()) << where;
    for (int i = 0; i < video.size(); ++i) {
        const ASVideoDescription* description = preset->getVideoDesWith(i);
        const std::string at = where + " video " + codecText(video[i]).toStdString();
        EXPECT_EQ(ASCodecMeta::codecIdToString(description->codecID()), codecText(video[i]).toStdString()) << at;
        // The candidate's options override the preset's "videoOptions" block; the audio loop does
        // the same with "audioOptions".
        compareVideo(description, optionsOf(source, "videoOptions", video[i]), at);
    }
    const QJsonArray audio = source.value("audio").toArray();
    ASSERT_EQ(preset->getMaxSupportAudioNum(), audio.size()) << where;
    for (int i = 0; i < audio.size(); ++i) {
        const ASAudioDescription* description = preset->getAudioDesWith(i);
        const std::string at = where + " audio " + codecText(audio[i]).toStdString();
        EXPECT_EQ(ASCodecMeta::codecIdToString(description->codecID()), codecText(audio[i]).toStdString()) << at;
        compareAudio(description, optionsOf(source, "audioOptions", audio[i]), at);
    }
}

void ShippedCatalogueTest::compareCategory(const ASFormatDescriptionCategory* category, const QJsonObject& source,
                                           const std::string& where)
{
    // Recurses depth first. The label grows as it goes: the root call passes "[0", a subcategory
    // adds ",1" and a preset adds "] 2", giving "[0,1] 2", the form presetLabel uses.
    EXPECT_EQ(category->getName(), source.value("name").toString().toStdString()) << where;
    EXPECT_EQ(category->getDescription(), source.value("description").toString().toStdString()) << where;
    const QJsonArray subs = source.value("categories").toArray();
    ASSERT_EQ(category->getNumOfSubCategories(), subs.size()) << where;
    for (int i = 0; i < subs.size(); ++i) {
        // Each subcategory must point back to the category that holds it.
        EXPECT_EQ(category->getDescriptionCategoryWith(i)->getSuperCategory(), category) << where;
        compareCategory(category->getDescriptionCategoryWith(i), subs[i].toObject(), where + "," + std::to_string(i));
    }
    const QJsonArray presets = source.value("presets").toArray();
    ASSERT_EQ(category->getNumOfFormatDescriptions(), presets.size()) << where;
    for (int i = 0; i < presets.size(); ++i)
        comparePreset(category->getDescriptionWith(i), presets[i].toObject(), where + "] " + std::to_string(i));
}

TEST_F(ShippedCatalogueTest, FilesLieBesideThePrograms)
{
    // Both files must sit in the bin folder, and the catalogue file must have been read.
    EXPECT_TRUE(std::filesystem::is_regular_file(shipped->fcfgPath)) << shipped->fcfgPath;
    EXPECT_TRUE(std::filesystem::is_regular_file(shipped->resPath)) << shipped->resPath;
    ASSERT_TRUE(shipped->read) << "no catalogue in " << shipped->fcfgPath;
    // The image storage's end offset must equal the size of the resource file.
    EXPECT_EQ(static_cast<uint64_t>(shipped->blob.endOffset()), std::filesystem::file_size(shipped->resPath));
}

TEST_F(ShippedCatalogueTest, TreeIsTheOneTheSourceDescribes)
{
    // The root is not in the JSON: its subcategories must match the source's top-level
    // "categories" one by one, and it must hold no presets of its own.
    const QJsonArray categories = loadSource().value("categories").toArray();
    ASSERT_FALSE(categories.isEmpty());
    const ASFormatDescriptionCategory* root = shipped->root();
    EXPECT_EQ(root->getNumOfFormatDescriptions(), 0);
    ASSERT_EQ(root->getNumOfSubCategories(), categories.size());
    for (int i = 0; i < categories.size(); ++i)
        compareCategory(root->getDescriptionCategoryWith(i), categories[i].toObject(), "[" + std::to_string(i));
}

TEST_F(ShippedCatalogueTest, DefaultPresetIsMp4WithH264AndAac)
{
    // The program's default settings point both pages at path [0], index 0.
    const ASFormatDescriptionCategory* first = shipped->root()->getDescriptionCategoryWith(0);
    ASSERT_NE(first, nullptr);
    const ASFormatDescription* preset = first->getDescriptionWith(0);
    ASSERT_NE(preset, nullptr);
    // The first preset of the first category is checked by value, independent of the JSON.
    EXPECT_EQ(preset->getFormatID(), ASFormatIDMP4);
    EXPECT_STREQ(preset->getExtension(), "mp4");
    ASSERT_NE(preset->getVideoDes(), nullptr);
    ASSERT_NE(preset->getAudioDes(), nullptr);
    EXPECT_EQ(preset->getVideoDes()->codecID(), ASCodecIDH264);
    EXPECT_EQ(preset->getAudioDes()->codecID(), ASCodecIDAAC);
    // General purpose: nothing forced, the source's size, rate and sound are kept.
    EXPECT_EQ(preset->getVideoDes()->getWidth(), 0);
    EXPECT_EQ(preset->getVideoDes()->timeBaseNum(), 0);
    EXPECT_EQ(preset->getAudioDes()->sampleRate(), 0);
}

TEST_F(ShippedCatalogueTest, EveryContainerIsOffered)
{
    // A set, so several presets in one container count once; each listed ID must be among the
    // format IDs of all presets.
    std::set<int> offered;
    shipped->forEachPreset([&](const QList<int>&, int, const ASFormatDescription* preset) {
        offered.insert(preset->getFormatID());
    });
    for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112,
                   113})
        EXPECT_EQ(offered.count(id), 1u) << "container " << id << " has no preset";
}

TEST_F(ShippedCatalogueTest, PresetsCanBeToldApart)
{
    // The picker finds an item's preset again by name, description, icon and format.
    std::vector<const ASFormatDescription*> all;
    shipped->forEachPreset([&](const QList<int>& path, int index, const ASFormatDescription* preset) {
        EXPECT_GT(strlen(preset->getName()), 0u) << presetLabel(path, index, preset);
        EXPECT_GT(strlen(preset->getDescription()), 0u) << presetLabel(path, index, preset);
        // Each preset must offer at least one video or audio stream.
        EXPECT_GT(preset->getMaxSupportVideoNum() + preset->getMaxSupportAudioNum(), 0) << presetLabel(path, index, preset);
        all.push_back(preset);
    });
    // Every pair is compared, so the cost grows with the square of the preset count; both the
    // preset's own equality and its name must differ.
    EXPECT_GE(all.size(), 40u);
    for (size_t i = 0; i < all.size(); ++i) {
        for (size_t j = i + 1; j < all.size(); ++j) {
            EXPECT_FALSE(*all[i] == *all[j]) << all[i]->getName();
            EXPECT_STRNE(all[i]->getName(), all[j]->getName());
        }
    }
}

// Every face ID of the tree, with what carries it.
std::map<int64_t, std::string> faceIds(const ASFormatDescriptionCategory* category, std::map<int64_t, std::string> faces = {})
{
    // The map is passed by value and returned, so each level works on a copy and hands it back.
    // emplace keeps the first owner of a repeated face ID, so a face shared by several items
    // counts once. A category's own face is added before its descendants', and presets after its
    // subcategories.
    for (int i = 0; i < category->getNumOfSubCategories(); ++i) {
        const ASFormatDescriptionCategory* sub = category->getDescriptionCategoryWith(i);
        faces.emplace(sub->getFaceID(), sub->getName());
        faces = faceIds(sub, faces);
    }
    for (int i = 0; i < category->getNumOfFormatDescriptions(); ++i)
        faces.emplace(category->getDescriptionWith(i)->getFaceID(), category->getDescriptionWith(i)->getName());
    return faces;
}

TEST_F(ShippedCatalogueTest, EveryFaceHasDecodableImages)
{
    const std::map<int64_t, std::string> faces = faceIds(shipped->root());
    ASSERT_FALSE(faces.empty());
    for (const auto& [face, owner] : faces) {
        // Each face ID found in the tree must resolve to an item in the image storage.
        ASImageResourceItem* item = shipped->images.getItemWithID(face);
        ASSERT_NE(item, nullptr) << owner << ": face " << face;
        EXPECT_NE(item->bestImageForSize(32, 32), nullptr) << owner;
        for (int size : {32, 64, 128}) {
            const ASImageInfo* info = item->getImageWith(size);
            ASSERT_NE(info, nullptr) << owner << " has no " << size << " px image";
            // The buffer is sized from the stored length, and the bytes are read at the stored
            // offset.
            std::vector<char> bytes(info->getLengthOfStorage());
            shipped->images.readImageWith(bytes.data(), bytes.size(), info->getOffsetInStorage());
            QImage image;
            // The bytes must decode as PNG, and the decoded size must match both the stored width
            // and height and the size asked for.
            ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()),
                                           "PNG"))
                << owner << " " << size;
            EXPECT_EQ(image.width(), info->getWidth()) << owner;
            EXPECT_EQ(image.height(), info->getHeight()) << owner;
            EXPECT_EQ(image.width(), size) << owner;
            // Drawn, not blank: the badge covers the middle.
            EXPECT_GT(qAlpha(image.pixel(size / 2, size / 2)), 200) << owner;
        }
    }
    // Equal counts mean the storage holds no item that no category or preset uses, given that
    // every face was found above.
    EXPECT_EQ(shipped->images.getItemsNum(), static_cast<int>(faces.size()));
}

} // namespace
