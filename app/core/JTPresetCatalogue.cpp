/*
 * Loads the preset catalogue through ASFormatDescriptionMgr and shows it as flat lists built by a
 * depth-first walk over the categories. A preset's address is its category index path plus its
 * index, joined by '/'. categories() and presets() rebuild these lists from the manager on each
 * call. find resolves user text by numeric address, then by key, name and description in turn, and
 * falls back to suggesting close names. Every pointer handed out is borrowed from the manager,
 * which the catalogue owns and releases when it is reloaded or destroyed.
 */
#include "JTPresetCatalogue.h"

#include "JTClosestNames.h"
#include "JTUtility.h"

#include "ASFormatDescriptionCategory.h"
#include "ASFormatDescription.h"
#include "ASFormatDescriptionMgr.h"
#include "ASPlatform.h"
#include "ASStorage.h"
#include "ASStorageFileIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <functional>

namespace {

QString pathText(const QList<int>& path)
{
    // For example, the path {3, 1} with index 2 gives "3/1/2".
    QStringList parts;
    for (int index : path)
        parts << QString::number(index);
    return parts.join(QLatin1Char('/'));
}

void walk(const ASFormatDescriptionCategory* category, const QList<int>& path,
          const std::function<void(const ASFormatDescriptionCategory*, const QList<int>&)>& visit)
{
    // Each sub-category is visited before its own children (pre-order); the root itself is never
    // visited.
    for (int i = 0; i < category->getNumOfSubCategories(); ++i) {
        const ASFormatDescriptionCategory* sub = category->getDescriptionCategoryWith(i);
        const QList<int> subPath = path + QList<int>{ i };
        visit(sub, subPath);
        walk(sub, subPath, visit);
    }
}

} // namespace

QString JTPresetCatalogue::Preset::address() const
{
    return JTPresetCatalogue::address(categoryPath, index);
}

QString JTPresetCatalogue::address(const QList<int>& categoryPath, int index)
{
    return pathText(categoryPath + QList<int>{ index });
}

QString JTPresetCatalogue::storedAddress(bool ripPage)
{
    // Each page keeps its own stored category path and index.
    return ripPage ? address(JTUtility::ripCategoryIndexPath(), JTUtility::ripFormatIndex())
                   : address(JTUtility::categoryIndexPath(), JTUtility::formatIndex());
}

void JTPresetCatalogue::Releaser::operator()(ASFormatDescriptionMgr* manager) const
{
    // The manager is released through its own release(), not deleted.
    if (manager)
        manager->release();
}

JTPresetCatalogue::JTPresetCatalogue() = default;
JTPresetCatalogue::~JTPresetCatalogue() = default;

bool JTPresetCatalogue::load(const QString& folder, QString* problem, ASImageResourceMgr* images)
{
    const QString base = folder.isEmpty() ? ASPlatform::programDirectory() : folder;
    const QString file = QDir(base).filePath(QStringLiteral("format.fcfg"));
    // Checking first gives a readable reason when the file is missing, before any storage object
    // is made.
    if (!QFileInfo(file).isFile()) {
        *problem = QStringLiteral("there is no preset catalogue (format.fcfg) in ") + QDir::toNativeSeparators(base);
        return false;
    }
    const QByteArray path = QFile::encodeName(file);
    ASStorageIO* io = new ASStorageFileIO(path.constData(), false);
    ASStorage* storage = new ASStorage(io);
    io->release();
    // Resetting releases any previously loaded manager before the new one is read.
    m_manager.reset(new ASFormatDescriptionMgr(images));
    const bool read = m_manager->readFromStorage(storage, 0);
    storage->release();
    // A catalogue that reads but holds no presets counts as a failure; dropping the manager makes
    // isLoaded false.
    if (!read || presets().empty()) {
        m_manager.reset();
        *problem = QDir::toNativeSeparators(file) + QStringLiteral(" holds no presets");
        return false;
    }
    return true;
}

std::vector<JTPresetCatalogue::Category> JTPresetCatalogue::categories() const
{
    std::vector<Category> found;
    if (m_manager)
        walk(m_manager->getRootCategory(), {},
             [&](const ASFormatDescriptionCategory* category, const QList<int>& path) { found.push_back({ path, category }); });
    return found;
}

std::vector<JTPresetCatalogue::Preset> JTPresetCatalogue::presets() const
{
    std::vector<Preset> found;
    for (const Category& category : categories()) {
        for (int i = 0; i < category.category->getNumOfFormatDescriptions(); ++i)
            found.push_back({ category.path, i, category.category->getDescriptionWith(i) });
    }
    return found;
}

ASFormatDescriptionCategory* JTPresetCatalogue::categoryAt(const QList<int>& path) const
{
    // An empty path gives null, so the root category is never returned.
    if (!m_manager || path.isEmpty())
        return nullptr;
    ASFormatDescriptionCategory* category = m_manager->getRootCategory();
    for (int step : path) {
        // A step that yields no sub-category ends the search with null.
        category = category->getDescriptionCategoryWith(step);
        if (!category)
            return nullptr;
    }
    return category;
}

ASFormatDescription* JTPresetCatalogue::at(const QList<int>& categoryPath, int index) const
{
    const ASFormatDescriptionCategory* category = categoryAt(categoryPath);
    return category ? category->getDescriptionWith(index) : nullptr;
}

bool JTPresetCatalogue::locate(const ASFormatDescription* preset, QList<int>* path, int* index) const
{
    if (!preset)
        return false;
    for (const Preset& entry : presets()) {
        // Presets are compared by value; the first match in catalogue order wins.
        if (*entry.preset == *preset) {
            *path = entry.categoryPath;
            *index = entry.index;
            return true;
        }
    }
    return false;
}

QString JTPresetCatalogue::keyOf(const ASFormatDescription* preset)
{
    // For example, "MP4 Video (HD)" becomes "mp4-video-hd-" and then "mp4-video-hd" once the
    // dashes at the ends are trimmed.
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    QString key = QString::fromUtf8(preset->getName()).toLower();
    key.replace(others, QStringLiteral("-"));
    while (key.startsWith(QLatin1Char('-')))
        key.remove(0, 1);
    while (key.endsWith(QLatin1Char('-')))
        key.chop(1);
    return key;
}

ASFormatDescription* JTPresetCatalogue::find(const QString& text, QString* problem) const
{
    const QStringList parts = text.split(QLatin1Char('/'));
    QList<int> numbers;
    // At least two parts are needed, so a single number such as "3" is looked up as a name, not an
    // address.
    bool numeric = parts.size() >= 2;
    for (const QString& part : parts) {
        bool ok = false;
        numbers << part.toInt(&ok);
        numeric = numeric && ok;
    }
    if (numeric) {
        // The last number is the index and the rest is the category path: "3/1/2" gives path {3,
        // 1} and index 2.
        const int index = numbers.takeLast();
        if (ASFormatDescription* preset = at(numbers, index))
            return preset;
        *problem = QStringLiteral("there is no preset %1 (see \"quenra-cli presets\")").arg(text);
        return nullptr;
    }
    // Keys and names first; the description texts (what the picker shows) after.
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<Preset> matches;
        for (const Preset& entry : presets()) {
            const QString candidate = pass == 0 ? keyOf(entry.preset)
                                                : QString::fromUtf8(pass == 1 ? entry.preset->getName()
                                                                              : entry.preset->getDescription());
            if (candidate.compare(text, Qt::CaseInsensitive) == 0)
                matches.push_back(entry);
        }
        if (matches.size() == 1)
            return matches.front().preset;
        if (matches.size() > 1) {
            QStringList addresses;
            for (const Preset& match : matches)
                addresses << match.address();
            *problem = QStringLiteral("\"%1\" names several presets (%2); give one by its number")
                           .arg(text, addresses.join(QStringLiteral(", ")));
            return nullptr;
        }
    }
    QStringList names;
    for (const Preset& entry : presets())
        names << QString::fromUtf8(entry.preset->getName());
    // Suggestions are drawn from preset names only, not from keys or descriptions.
    const QStringList closest = JTClosestNames(text, names);
    if (closest.isEmpty()) {
        *problem = QStringLiteral("there is no preset \"%1\" (see \"quenra-cli presets\")").arg(text);
    } else {
        *problem = QStringLiteral("there is no preset \"%1\"; did you mean \"%2\"? (see \"quenra-cli presets\")")
                       .arg(text, closest.join(QStringLiteral("\", \"")));
    }
    return nullptr;
}

QString JTPresetCatalogue::categoryTitle(const ASFormatDescriptionCategory* category)
{
    QStringList names;
    // The loop stops at the root, which has no super category, so the root's name is never part of
    // the title.
    for (const ASFormatDescriptionCategory* node = category; node && node->getSuperCategory();
         node = node->getSuperCategory())
        names.prepend(QString::fromUtf8(node->getName()));
    return names.join(QStringLiteral(" / "));
}
