/*
 * Reads the preset catalogue through the engine's storage classes and offers it as flat,
 * depth-first lists of categories and presets, each carrying its index path. load must succeed
 * before the rest returns anything: with no manager, categories and presets are empty and at
 * returns null. find reads a user's text either as a numeric address, which at walks, or as a
 * case-insensitive name or description matched over presets. When both fail, find builds the error
 * text, naming close names. The manager is handed back through release rather than deleted, by
 * Releaser.
 */
#include "JTCliConvertCatalogue.h"

#include "JTCliClosestNames.h"

#include "ASFormatDescriptionCategory.h"
#include "ASFormatDescription.h"
#include "ASFormatDescriptionMgr.h"
#include "ASPlatform.h"
#include "ASStorage.h"
#include "ASStorageFileIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <functional>

namespace {

// Joins indices with slashes: {3, 1, 2} gives "3/1/2".
QString pathText(const QList<int>& path)
{
    QStringList parts;
    for (int index : path)
        parts << QString::number(index);
    return parts.join(QLatin1Char('/'));
}

// Visits each sub-category before descending into it, so a parent always comes before its
// children. The root itself is never visited; its children get one-element paths such as {0}.
void walk(const ASFormatDescriptionCategory* category, const QList<int>& path,
          const std::function<void(const ASFormatDescriptionCategory*, const QList<int>&)>& visit)
{
    for (int i = 0; i < category->getNumOfSubCategories(); ++i) {
        const ASFormatDescriptionCategory* sub = category->getDescriptionCategoryWith(i);
        const QList<int> subPath = path + QList<int>{ i };
        visit(sub, subPath);
        walk(sub, subPath, visit);
    }
}

} // namespace

// The category path with the preset's own index appended: path {0} and index 3 give "0/3".
QString JTCliConvertCatalogue::Preset::address() const
{
    return pathText(categoryPath + QList<int>{ index });
}

void JTCliConvertCatalogue::Releaser::operator()(ASFormatDescriptionMgr* manager) const
{
    if (manager)
        manager->release();
}

JTCliConvertCatalogue::JTCliConvertCatalogue() = default;
JTCliConvertCatalogue::~JTCliConvertCatalogue() = default;

bool JTCliConvertCatalogue::load(const QString& folder, QString* problem)
{
    const QString base = folder.isEmpty() ? ASPlatform::programDirectory() : folder;
    const QString file = QDir(base).filePath(QStringLiteral("format.fcfg"));
    if (!QFileInfo(file).isFile()) {
        *problem = QStringLiteral("there is no preset catalogue (format.fcfg) in ") + QDir::toNativeSeparators(base);
        return false;
    }
    const QByteArray path = QFile::encodeName(file);
    ASStorageIO* io = new ASStorageFileIO(path.constData(), false);
    ASStorage* storage = new ASStorage(io);
    io->release();
    // Replaces any manager from an earlier load; reset hands the old one to Releaser, which
    // releases it.
    m_manager.reset(new ASFormatDescriptionMgr(nullptr));
    const bool read = m_manager->readFromStorage(storage, 0);
    storage->release();
    // A catalogue that reads but holds no preset at all is refused too, so every later lookup has
    // presets to match against.
    if (!read || presets().empty()) {
        *problem = QDir::toNativeSeparators(file) + QStringLiteral(" holds no presets");
        return false;
    }
    return true;
}

std::vector<JTCliConvertCatalogue::Category> JTCliConvertCatalogue::categories() const
{
    std::vector<Category> found;
    // Each category is added when the walk reaches it, together with its path from the root.
    if (m_manager)
        walk(m_manager->getRootCategory(), {},
             [&](const ASFormatDescriptionCategory* category, const QList<int>& path) { found.push_back({ path, category }); });
    return found;
}

std::vector<JTCliConvertCatalogue::Preset> JTCliConvertCatalogue::presets() const
{
    std::vector<Preset> found;
    for (const Category& category : categories()) {
        // Presets are listed category by category in walk order, and each keeps its index within
        // its own category, not a global one.
        for (int i = 0; i < category.category->getNumOfFormatDescriptions(); ++i)
            found.push_back({ category.path, i, category.category->getDescriptionWith(i) });
    }
    return found;
}

const ASFormatDescription* JTCliConvertCatalogue::at(const QList<int>& categoryPath, int index) const
{
    // An empty path is refused, so every addressed preset lies under at least one category.
    if (!m_manager || categoryPath.isEmpty())
        return nullptr;
    const ASFormatDescriptionCategory* category = m_manager->getRootCategory();
    for (int step : categoryPath) {
        // Each step descends one level; a null sub-category ends the lookup with null.
        category = category->getDescriptionCategoryWith(step);
        if (!category)
            return nullptr;
    }
    return category->getDescriptionWith(index);
}

const ASFormatDescription* JTCliConvertCatalogue::find(const QString& text, QString* problem) const
{
    const QStringList parts = text.split(QLatin1Char('/'));
    QList<int> numbers;
    // At least two parts are needed for an address, so a single number such as "3" is treated as a
    // name. For "3/1/2", index becomes 2 and the category path {3, 1}.
    bool numeric = parts.size() >= 2;
    for (const QString& part : parts) {
        bool ok = false;
        numbers << part.toInt(&ok);
        numeric = numeric && ok;
    }
    if (numeric) {
        const int index = numbers.takeLast();
        if (const ASFormatDescription* preset = at(numbers, index))
            return preset;
        *problem = QStringLiteral("there is no preset %1 (see \"quenra-cli presets\")").arg(text);
        return nullptr;
    }
    // Names first; the description texts (what the picker shows) after.
    for (int pass = 0; pass < 2; ++pass) {
        // A pass that finds exactly one match returns it. Several matches on either pass are an
        // error at once. Only a pass that matches nothing goes on, so a unique name wins before
        // descriptions are looked at.
        std::vector<Preset> matches;
        for (const Preset& entry : presets()) {
            const QString candidate = QString::fromUtf8(pass == 0 ? entry.preset->getName() : entry.preset->getDescription());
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
    // Only preset names, not descriptions, feed the suggestions.
    const QStringList closest = JTCliClosestNames(text, names);
    if (closest.isEmpty()) {
        *problem = QStringLiteral("there is no preset \"%1\" (see \"quenra-cli presets\")").arg(text);
    } else {
        *problem = QStringLiteral("there is no preset \"%1\"; did you mean \"%2\"? (see \"quenra-cli presets\")")
                       .arg(text, closest.join(QStringLiteral("\", \"")));
    }
    return nullptr;
}

// Climbs from the category through its parents and stops before the node with no parent, so the
// root's name never appears. A null category gives an empty title.
QString JTCliConvertCatalogue::categoryTitle(const ASFormatDescriptionCategory* category)
{
    QStringList names;
    for (const ASFormatDescriptionCategory* node = category; node && node->getSuperCategory();
         node = node->getSuperCategory())
        names.prepend(QString::fromUtf8(node->getName()));
    return names.join(QStringLiteral(" / "));
}
