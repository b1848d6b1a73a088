#pragma once

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QWidget>

#include <functional>

#include "JTPresetCatalogue.h"

class ASFormatDescriptionCategory;
class ASFormatDescription;
class ASFormatDescriptionMgr;
class ASImageResourceMgr;
class ASImageResourceStorage;
class ASTranscodingSource;
class QListWidgetItem;
class QTreeWidgetItem;

namespace Ui {
class JTFormatUI;
}

// The output preset picker: a pop-up with the catalogue's category tree on
// the left and the presets of the chosen category on the right. It owns the
// catalogue (JTPresetCatalogue, as quenra-cli reads it) and the icons of
// "format.res" beside the program and answers every preset look-up of the
// program. One instance for the whole
// run; GUI thread only.
class JTFormat : public QWidget {
    Q_OBJECT
public:
    // (category path, format index, custom preset). A custom preset is
    // borrowed for the call only: the receiver copies what it keeps.
    using Callback = std::function<void(const QList<int>&, int, ASFormatDescription*)>;

    // Creates the window and loads the catalogue on first call.
    static JTFormat* instance();
    // Where "format.fcfg" and "format.res" are read from; the program's own
    // folder unless set before the first instance() call.
    static void setCatalogueFolder(const QString& folder);

    // Opens the picker. `itemPreset` (borrowed, may be null) is the preset of
    // the one item the choice is for; null when choosing for all items.
    // `caption` says what the choice is for ("Output format for clip.mp4").
    // `itemSource` (retained until the next show; may be null) is that
    // item's source, whose bit rates the advanced settings show.
    void show(const QList<int>& categoryPath, ASFormatDescription* itemPreset, const QRect& anchor,
              Callback callback, const QString& caption = QString(), ASTranscodingSource* itemSource = nullptr);
    QString caption() const;

    // Borrowed from the catalogue; null when absent or no catalogue loaded.
    ASFormatDescription* findFormat(const QList<int>& categoryPath, int index) const;
    ASFormatDescription* defaultFormat() const;
    ASFormatDescription* ripDefaultFormat() const;
    // Path and index of the catalogue preset equal to `preset`; false when none.
    bool locate(const ASFormatDescription* preset, QList<int>* path, int* index) const;
    QPixmap iconFor(const ASFormatDescription* preset) const;
    QPixmap iconForFace(int64_t faceID) const;
    bool isLoaded() const { return m_presets.isLoaded(); }
    // Borrowed; null without a catalogue.
    ASFormatDescriptionMgr* catalogue() const { return m_presets.manager(); }
    // The catalogue with its addresses and keys; borrowed.
    const JTPresetCatalogue& presets() const { return m_presets; }

    // Called by a preset row's advanced settings with the edited copy.
    void customFormatChosen(ASFormatDescription* preset);
    // The preset of the item the picker is open for (borrowed, may be null).
    ASFormatDescription* itemPreset() const { return m_itemPreset; }
    // That item's source (borrowed, may be null).
    ASTranscodingSource* itemSource() const { return m_itemSource; }
    // Fills the preset list for the category at `path`; public for tests.
    void fillFormats(const QList<int>& categoryPath);
    // The path the tree shows as current.
    QList<int> currentCategoryPath() const;

public slots:
    void categoryChanged(QTreeWidgetItem* item, int column);
    void formatChanged(QListWidgetItem* item);

private:
    JTFormat();
    ~JTFormat() override;
    void load();
    void loadRecent();
    void fillCategoryTree();
    void selectCategory(const QList<int>& path);
    void place(const QRect& anchor);
    QPixmap decodeIcon(int64_t faceID) const;

    Ui::JTFormatUI* ui;
    ASImageResourceStorage* m_imageStore = nullptr;
    ASImageResourceMgr* m_images = nullptr;
    JTPresetCatalogue m_presets;
    ASFormatDescriptionMgr* m_recent = nullptr;
    Callback m_callback;
    ASFormatDescription* m_itemPreset = nullptr;
    ASTranscodingSource* m_itemSource = nullptr;
    // Decoded icons by face ID: every card asks for its preset's icon.
    mutable QHash<int64_t, QPixmap> m_icons;
};
