#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "JTListStore.h"

class ASFormatDescription;
class JTConversionQueue;
class JTConvertItemWidget;
class JTConvertMergeWidget;
class JTDVDContext;
class JTGridWidget;
class JTMedia;
class QLabel;
class JTFolderScan;
class QThreadPool;
class QTimer;

namespace Ui {
class JTConvertWidgetUI;
}

// A conversion page: the grid of items, the global preset, the output
// folder, Merge and Convert. One class serves the converter page and, in
// rip mode, the DVD-rip page (other settings keys, one conversion at a
// time). The page's conversion queue converts; the page and its cards show
// it. GUI thread only; files are opened on loader threads.
class JTConvertWidget : public QWidget {
    Q_OBJECT
public:
    explicit JTConvertWidget(QWidget* parent = nullptr);
    ~JTConvertWidget() override;

    void setRipMode(bool ripMode);
    bool ripMode() const { return m_ripMode; }
    void setBackgroundImage(const QString& path);
    // Null looks the preset up from the stored path and index of this mode.
    void setGlobalFormat(ASFormatDescription* fmt);
    // Borrowed from the catalogue; null when none is set.
    ASFormatDescription* globalFormat() const { return m_globalFormat; }

    // Items appear at once in their loading look and fill in as their files
    // are opened; files that are not media are dropped silently. A folder
    // is added whole (addFolder).
    void addVideos(const QStringList& paths);
    // Every media file below `folder`, found on a worker and listed as it is
    // found; the outputs mirror the folder's tree below the converted-files
    // folder. A DVD found inside goes to the DVD-rip page.
    void addFolder(const QString& folder);
    // Keeps the list in `file` from now on and brings back the list stored
    // there (the converter page of the program does this at start).
    void keepListIn(const QString& file);
    void addDVD(const QString& path);
    // Asks first when a selected item is converting or paused; never waits
    // for a conversion to end.
    void removeSelected();

    bool isConverting() const;
    bool isPaused() const;
    bool isLoading() const { return m_pendingLoads > 0; }
    bool isMerging() const;

    // The page's queue; borrowed.
    JTConversionQueue* queue() const { return m_queue; }
    // The loaded media in list order (borrowed).
    QList<JTMedia*> medias() const;
    QList<JTConvertItemWidget*> items() const;
    // The card showing `media`, or null.
    JTConvertItemWidget* itemOf(JTMedia* media) const;
    JTGridWidget* grid() const { return m_grid; }
    JTConvertMergeWidget* mergePanel() const { return m_mergePanel; }
    // Starts what the Convert button starts.
    void startConvert();
    // Back from a finished merge's result to the list; nothing while a merge
    // runs.
    void returnToList();
    // The two folder buttons of the bottom bar.
    void on_showInExplorer_clicked();
    void on_selectConvertedPath_clicked();

signals:
    void addVideoSignal(QStringList urls);
    void addDVDSignal(QString path);
    // Every item that was being opened has been opened or dropped.
    void loadingFinished();
    // The user clicked the empty page's hint: the files (or the disc) to add
    // are to be asked for.
    void addRequested();

public slots:
    void on_convertButton_clicked();
    void on_globalFormatButton_clicked();
    void on_mergeButton_stateChanged(int state);
    void mergeCompleteSlot();
    // Takes over `context` (null when the DVD could not be opened).
    void on_loadDVDComplete(JTDVDContext* context, QString errInfo);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateState();
    void startMerge();
    void addNextItems();
    void mediaLoaded(QPointer<JTConvertItemWidget> item, JTMedia* media);
    // Lists a media (taking over the caller's reference) in `item`.
    void showMedia(JTConvertItemWidget* item, JTMedia* media);
    JTConvertItemWidget* newItem();
    // The preset an audio file starts with when the page's preset needs a
    // picture: the last audio preset chosen, else MP3. Borrowed; may be null.
    ASFormatDescription* audioPreset() const;
    // Remembers `preset` when it is an audio one, for audioPreset().
    void noteChosenPreset(const ASFormatDescription* preset);
    void removeItem(JTConvertItemWidget* item);
    void listTouched();
    void saveList();
    void mediaChanged(JTMedia* media);
    void applyGlobalFormat(const QList<int>& path, int index);
    void showConvertedPath();
    bool acceptsDrag(const class QMimeData* data) const;
    QList<int> storedCategoryPath() const;

    Ui::JTConvertWidgetUI* ui;
    JTConversionQueue* m_queue;
    QLabel* m_globalFormatLabel;
    JTGridWidget* m_grid;
    JTConvertMergeWidget* m_mergePanel;
    ASFormatDescription* m_globalFormat = nullptr;
    bool m_ripMode = false;
    bool m_mergeChecked = false;
    // A file waiting for its card.
    struct Pending {
        QString path;
        QString subfolder;
        std::shared_ptr<const JTListStore::Entry> restore;
    };
    // Paths, plus files being opened and folders being looked through, not
    // yet shown with their details.
    int m_pendingLoads = 0;
    QList<Pending> m_toAdd;
    QList<std::shared_ptr<JTFolderScan>> m_scans;
    std::unique_ptr<JTListStore> m_store;
    QTimer* m_saveTimer = nullptr;
    // Left to the process when a loader is stuck in a file at close.
    std::unique_ptr<QThreadPool> m_loaders;
};
