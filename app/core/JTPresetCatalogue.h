#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class ASFormatDescriptionCategory;
class ASFormatDescription;
class ASFormatDescriptionMgr;
class ASImageResourceMgr;

// The preset catalogue ("format.fcfg") as the program's picker and
// quenra-cli both read it: one loader, one way to address a preset.
//
// A preset is addressed by its category path (the index of a top-level
// category, then of a sub-category) and its index in that category, written
// "0/3" or "3/1/2"; the stored settings keep that form. It is also reachable
// by its key, a stable name made from its name ("MP4 Video" -> "mp4-video"),
// which does not move when presets are added before it.
class JTPresetCatalogue {
public:
    struct Category {
        QList<int> path;
        // Borrowed from the catalogue.
        const ASFormatDescriptionCategory* category;
    };
    struct Preset {
        QList<int> categoryPath;
        int index;
        // Borrowed from the catalogue.
        ASFormatDescription* preset;
        // "0/3"
        QString address() const;
    };

    JTPresetCatalogue();
    ~JTPresetCatalogue();
    JTPresetCatalogue(const JTPresetCatalogue&) = delete;
    JTPresetCatalogue& operator=(const JTPresetCatalogue&) = delete;

    // Reads `folder`/format.fcfg; an empty folder means the program's own.
    // `images` (borrowed, may be null) gives the presets their icons. False
    // with a reason when there is no usable catalogue there.
    bool load(const QString& folder, QString* problem, ASImageResourceMgr* images = nullptr);
    bool isLoaded() const { return m_manager != nullptr; }
    // Borrowed; null until loaded.
    ASFormatDescriptionMgr* manager() const { return m_manager.get(); }

    // Every category and every preset, depth first, in catalogue order.
    std::vector<Category> categories() const;
    std::vector<Preset> presets() const;

    // The category at a path, or null. Borrowed.
    ASFormatDescriptionCategory* categoryAt(const QList<int>& path) const;
    // The preset at a category path and index, or null. Borrowed.
    ASFormatDescription* at(const QList<int>& categoryPath, int index) const;
    // By address ("0/3"), key ("mp4-video") or name, else its description
    // text, case ignored. Null with a reason (naming the closest presets)
    // when nothing or more than one preset matches. Borrowed.
    ASFormatDescription* find(const QString& text, QString* problem) const;
    // Path and index of the catalogue preset equal to `preset` (top-level
    // categories first); false when none is.
    bool locate(const ASFormatDescription* preset, QList<int>* path, int* index) const;

    // The stable key of a preset: its name in lower case, every run of other
    // characters than letters and digits a single '-'.
    static QString keyOf(const ASFormatDescription* preset);
    // The names along the category's path: "Devices / Apple".
    static QString categoryTitle(const ASFormatDescriptionCategory* category);
    // "0/3" for a category path and an index.
    static QString address(const QList<int>& categoryPath, int index);
    // The address of the preset a page starts with, from the settings: the
    // converter page's, or the DVD-rip page's.
    static QString storedAddress(bool ripPage);

private:
    struct Releaser {
        void operator()(ASFormatDescriptionMgr* manager) const;
    };
    std::unique_ptr<ASFormatDescriptionMgr, Releaser> m_manager;
};
