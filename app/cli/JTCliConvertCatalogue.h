#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class ASFormatDescriptionCategory;
class ASFormatDescription;
class ASFormatDescriptionMgr;

// The preset catalogue as quenra-cli reads it: "format.fcfg" from the
// program's folder or another one (--catalogue). Icons are not needed on a
// terminal, so "format.res" is not opened.
//
// A preset is addressed like the program's picker does it: the category
// path (the index of a top-level category, then of a sub-category) and the
// preset's index in that category, written "0/3" or "3/1/2".
class JTCliConvertCatalogue {
public:
    struct Category {
        QList<int> path;
        const ASFormatDescriptionCategory* category;
    };
    struct Preset {
        QList<int> categoryPath;
        int index;
        // Borrowed from the catalogue.
        const ASFormatDescription* preset;
        QString address() const;
    };

    JTCliConvertCatalogue();
    ~JTCliConvertCatalogue();
    JTCliConvertCatalogue(const JTCliConvertCatalogue&) = delete;
    JTCliConvertCatalogue& operator=(const JTCliConvertCatalogue&) = delete;

    // Reads `folder`/format.fcfg; an empty folder means the program's own.
    // False with a reason when there is no catalogue there.
    bool load(const QString& folder, QString* problem);

    // Every category and every preset, depth first, in catalogue order.
    std::vector<Category> categories() const;
    std::vector<Preset> presets() const;

    // By address ("0/3") or by name (the preset's name, else its description
    // text, case ignored). Null with a reason when nothing or more than one
    // preset matches.
    const ASFormatDescription* find(const QString& text, QString* problem) const;
    // The preset at a category path and index, or null.
    const ASFormatDescription* at(const QList<int>& categoryPath, int index) const;

    // The names along the category's path: "Devices / Apple".
    static QString categoryTitle(const ASFormatDescriptionCategory* category);

private:
    struct Releaser {
        void operator()(ASFormatDescriptionMgr* manager) const;
    };
    std::unique_ptr<ASFormatDescriptionMgr, Releaser> m_manager;
};
