/*
 * The converter page holds a grid of item cards backed by a JTConversionQueue that does the
 * converting; card updates and button states follow the queue's signals. Files are opened on a
 * two-thread loader pool, four cards per event-loop turn. Each result is posted back to the GUI
 * thread and inserted into the queue in grid order. Folder scans run on the same pool and feed
 * files back as they are found. m_pendingLoads counts every open, scan and DVD load, and
 * loadingFinished is emitted when it returns to zero. An optional list file reloads the last
 * session and is saved a short delay after changes. Merging swaps the grid for the merge panel
 * until the user returns.
 */
#include "JTConvertWidget.h"

#include "ui_JTConvertWidget.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "ASFormatDescription.h"
#include "ASPlatform.h"
#include "ASVideoEditorContext.h"
#include "JTConversionJob.h"
#include "JTConversionQueue.h"
#include "JTConfirm.h"
#include "JTConvertItemWidget.h"
#include "JTConvertMergeWidget.h"
#include "JTConvertScheduler.h"
#include "JTDVDContext.h"
#include "JTDVDTitle.h"
#include "JTListStore.h"
#include "JTLoadDVDPrgDlg.h"
#include "JTDVDPath.h"
#include "JTEditor.h"
#include "JTFolderScan.h"
#include "JTFormat.h"
#include "JTGridWidget.h"
#include "JTIconMgr.h"
#include "JTMedia.h"
#include "JTPlayer.h"
#include "JTPresetCatalogue.h"
#include "JTUtility.h"
#include "JTVideo.h"

namespace {

// How long closing the page waits for files still being opened; a loader
// stuck in a file is then left to end with the process.
constexpr int kLoaderCloseWaitMs = 1000;
// The list file is written this long after the last change, once.
constexpr int kListSaveDelayMs = 300;

} // namespace

// The queue starts with the converter limit of 2; setRipMode changes it. The grid is built without
// a parent and only gets one once it is added to the list layout below.
JTConvertWidget::JTConvertWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::JTConvertWidgetUI)
    , m_queue(new JTConversionQueue(JTConvertScheduler::limit(false), this))
    , m_globalFormatLabel(new QLabel())
    , m_grid(new JTGridWidget())
    , m_mergePanel(new JTConvertMergeWidget(this))
{
    ui->setupUi(this);
    setAcceptDrops(true);
    // The editor's "Apply to all" reaches every item of the list that holds
    // the edited one.
    auto applyToAll = [this](ASVideoEditorContext* context, bool effects) {
        const QList<JTMedia*> list = medias();
        // An editor context that belongs to no item of this page is ignored. Otherwise every other
        // item copies either the effects or the watermark from it.
        if (!std::any_of(list.begin(), list.end(), [context](JTMedia* m) { return m->editorContext() == context; }))
            return;
        for (JTMedia* m : list) {
            if (m->editorContext() == context)
                continue;
            if (effects)
                m->editorContext()->copyEffectFrom(context);
            else
                m->editorContext()->copyWaterMarkFrom(context);
        }
    };
    connect(JTEditor::instance(), &JTEditor::effectApplyToAll, this,
            [applyToAll](ASVideoEditorContext* context) { applyToAll(context, true); });
    connect(JTEditor::instance(), &JTEditor::waterMarkApplyToAll, this,
            [applyToAll](ASVideoEditorContext* context) { applyToAll(context, false); });
    setFocusPolicy(Qt::StrongFocus);
    // Opening files is mostly waiting on the disk and the decoder; two at a
    // time keeps the window responsive on small machines.
    m_loaders = std::make_unique<QThreadPool>();
    m_loaders->setMaxThreadCount(2);
    connect(m_queue, &JTConversionQueue::aboutToConvert, this, [](JTMedia* media) { JTPlayer::releaseMedia(media); });
    connect(m_queue, &JTConversionQueue::mediaChanged, this, &JTConvertWidget::mediaChanged);
    // Progress goes to the card that shows the media; progress for a media without a card is
    // dropped.
    connect(m_queue, &JTConversionQueue::progressChanged, this, [this](JTMedia* media, double fraction) {
        if (JTConvertItemWidget* item = itemOf(media))
            item->showProgress(fraction);
    });
    connect(m_queue, &JTConversionQueue::listChanged, this, &JTConvertWidget::updateState);
    connect(m_queue, &JTConversionQueue::mergeChanged, this, &JTConvertWidget::updateState);

    auto* labelLayout = new QHBoxLayout(ui->globalFormatButton);
    labelLayout->setContentsMargins(4, 6, 14, 6);
    labelLayout->addSpacing(2);
    labelLayout->addWidget(m_globalFormatLabel);
    m_globalFormatLabel->setStyleSheet(QStringLiteral(
        "color: rgb(255, 255, 255);background-color:transparent; font: 8pt \"Microsoft YaHei UI\";"));
    m_globalFormatLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* listLayout = new QVBoxLayout(ui->videoListRoot);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_grid);
    m_mergePanel->hide();
    m_grid->setHint(tr("Drop video files here or use Add Files"));

    ui->btnSelectPath->setIcon(JTIconMgr::instance().icon(QStringLiteral("wenjian")));
    ui->btnShowPath->setIcon(JTIconMgr::instance().icon(QStringLiteral("jiantou")));
    connect(ui->btnSelectPath, &QPushButton::clicked, this, &JTConvertWidget::on_selectConvertedPath_clicked);
    connect(ui->btnShowPath, &QPushButton::clicked, this, &JTConvertWidget::on_showInExplorer_clicked);
    m_mergePanel->setQueue(m_queue);
    connect(m_mergePanel, &JTConvertMergeWidget::completeButtonClicked, this, &JTConvertWidget::mergeCompleteSlot);
    connect(m_grid, &JTGridWidget::hintClicked, this, &JTConvertWidget::addRequested);
    connect(m_grid, &JTGridWidget::selectionChanged, this, [this]() {
        for (JTConvertItemWidget* item : items())
            item->updateUI();
    });
    // Fills in the path button, the stored global preset and the button states before the page is
    // first shown.
    showConvertedPath();
    setGlobalFormat(nullptr);
    updateState();
}

// Scans are cancelled first so no more files are posted. A pending save is written at once rather
// than lost with the timer. If loaders are still busy after the wait, the pool is released without
// being deleted, so closing is not held up by a stuck file.
JTConvertWidget::~JTConvertWidget()
{
    for (const auto& scan : m_scans)
        scan->cancel();
    if (m_store && m_saveTimer && m_saveTimer->isActive())
        saveList();
    if (!m_loaders->waitForDone(kLoaderCloseWaitMs))
        (void)m_loaders.release();
    // While the merge panel is shown, the grid has no parent, so nothing else would delete it.
    if (!m_grid->parent())
        delete m_grid;
    delete ui;
}

// A DVD rip runs one conversion at a time and the converter page runs two; the grid hint changes
// to match.
void JTConvertWidget::setRipMode(bool ripMode)
{
    m_ripMode = ripMode;
    m_queue->setLimit(JTConvertScheduler::limit(ripMode));
    m_grid->setHint(ripMode ? tr("Drop an ISO image or a DVD folder here")
                            : tr("Drop video files here or use Add Files"));
}

void JTConvertWidget::setBackgroundImage(const QString& path) { m_grid->setBackground(path); }

QList<int> JTConvertWidget::storedCategoryPath() const
{
    return m_ripMode ? JTUtility::ripCategoryIndexPath() : JTUtility::categoryIndexPath();
}

// With null, the preset stored for the current mode is used. If that cannot be found either, the
// previous preset and label stay as they were.
void JTConvertWidget::setGlobalFormat(ASFormatDescription* fmt)
{
    if (!fmt)
        fmt = JTFormat::instance()->findFormat(storedCategoryPath(),
                                               m_ripMode ? JTUtility::ripFormatIndex() : JTUtility::formatIndex());
    if (!fmt)
        return;
    m_globalFormat = fmt;
    const QString text = QString::fromUtf8(fmt->getDescription());
    m_globalFormatLabel->setText(
        m_globalFormatLabel->fontMetrics().elidedText(text, Qt::ElideRight, 188 - 4 - 14 - 2 - 16));
    ui->globalFormatButton->setToolTip(tr("Convert all tasks to %1").arg(text));
}

void JTConvertWidget::showConvertedPath()
{
    const QString folder = JTUtility::convertedPath();
    QString path = QDir::toNativeSeparators(folder);
#ifndef _WIN32
    // Outside Windows, a folder under the home directory is shown with ~. For example, with home
    // /home/a, /home/a/Videos becomes ~/Videos; the tooltip keeps the full path.
    if (folder.startsWith(QDir::homePath() + QLatin1Char('/')))
        path = QStringLiteral("~") + folder.mid(QDir::homePath().size());
#endif
    ui->btnSelectPath->setText(ui->btnSelectPath->fontMetrics().elidedText(path, Qt::ElideMiddle, 260));
    ui->btnSelectPath->setToolTip(QDir::toNativeSeparators(folder));
}

QList<JTConvertItemWidget*> JTConvertWidget::items() const
{
    QList<JTConvertItemWidget*> list;
    // The static cast relies on every grid item having come from newItem.
    for (JTGridItem* item : m_grid->items())
        list << static_cast<JTConvertItemWidget*>(item);
    return list;
}

QList<JTMedia*> JTConvertWidget::medias() const
{
    return m_queue->medias();
}

// Linear search over the cards; it returns null when no card shows that media.
JTConvertItemWidget* JTConvertWidget::itemOf(JTMedia* media) const
{
    for (JTGridItem* item : m_grid->items()) {
        auto* card = static_cast<JTConvertItemWidget*>(item);
        if (card->media() == media)
            return card;
    }
    return nullptr;
}

bool JTConvertWidget::isMerging() const { return m_queue->isMerging(); }

bool JTConvertWidget::isConverting() const { return m_queue->isConverting(); }

bool JTConvertWidget::isPaused() const { return m_queue->isPaused(); }

void JTConvertWidget::mediaChanged(JTMedia* media)
{
    if (JTConvertItemWidget* item = itemOf(media))
        item->updateUI();
    updateState();
}

// Every card is made here, so each one records a chosen audio preset and schedules a list save.
JTConvertItemWidget* JTConvertWidget::newItem()
{
    auto* item = new JTConvertItemWidget(m_queue, m_grid->itemParent());
    connect(item, &JTConvertItemWidget::presetChosen, this, [this](JTMedia* media) {
        noteChosenPreset(media->formatDescription());
        listTouched();
    });
    connect(item, &JTConvertItemWidget::removeRequested, this, &JTConvertWidget::removeItem);
    return item;
}

// A plain click makes this card the only selection, so removal goes through the same confirmation
// as removing selected cards.
void JTConvertWidget::removeItem(JTConvertItemWidget* item)
{
    m_grid->clickItem(item->index(), Qt::NoModifier);
    removeSelected();
}

// The stored key is used only if it names an audio-only preset; otherwise the "mp3-audio" preset
// is looked up. The result is null if neither is found.
ASFormatDescription* JTConvertWidget::audioPreset() const
{
    const JTPresetCatalogue& catalogue = JTFormat::instance()->presets();
    QString problem;
    const QString stored = JTUtility::audioPresetKey();
    ASFormatDescription* preset = stored.isEmpty() ? nullptr : catalogue.find(stored, &problem);
    if (!preset || preset->getVideoDes())
        preset = catalogue.find(QStringLiteral("mp3-audio"), &problem);
    return preset;
}

// Only audio-only presets are remembered; they become the fallback audioPreset uses for sound
// files.
void JTConvertWidget::noteChosenPreset(const ASFormatDescription* preset)
{
    if (preset && !preset->getVideoDes() && preset->getAudioDes())
        JTUtility::setAudioPresetKey(JTPresetCatalogue::keyOf(preset));
}

void JTConvertWidget::showMedia(JTConvertItemWidget* item, JTMedia* media)
{
    // A sound file under a picture preset would only fail.
    const ASFormatDescription* preset = media->formatDescription();
    if (!media->isDVDTitle() && preset && preset->getVideoDes() && !media->hasVideoStream()) {
        if (ASFormatDescription* audio = audioPreset())
            media->setFormat(audio);
    }
    // The queue keeps the grid's order, whichever file opened first.
    int index = 0;
    // Only earlier cards that already hold media are counted. With cards A (loaded), B (loading),
    // C, C opening first gets index 1, after A; when B opens later it also gets 1 and lands before
    // C.
    for (JTGridItem* other : m_grid->items()) {
        if (other == item)
            break;
        if (static_cast<JTConvertItemWidget*>(other)->media())
            ++index;
    }
    item->setMedia(media);
    m_queue->insert(index, media);
    item->updateUI();
}

// Folders are scanned; each file is queued for opening and counted as a pending load.
void JTConvertWidget::addVideos(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir()) {
            addFolder(path);
        } else {
            m_toAdd << Pending{path, QString(), nullptr};
            ++m_pendingLoads;
        }
    }
    addNextItems();
}

// The scan itself counts as one pending load until it ends, so loadingFinished cannot fire between
// files found by the scan.
void JTConvertWidget::addFolder(const QString& folder)
{
    // The walk opens every file to tell media by content: a worker's job.
    // The cards appear as the files are found.
    ++m_pendingLoads;
    QPointer<JTConvertWidget> self(this);
    auto scan = std::make_shared<JTFolderScan>(folder, true);
    scan->exclude(JTUtility::convertedPath());
    m_scans << scan;
    QThread* home = thread();
    // post queues work onto the page's thread and drops it if the page has been destroyed by then.
    auto post = [self, home](std::function<void(JTConvertWidget*)> work) {
        QMetaObject::invokeMethod(
            home, [self, work]() {
                if (self)
                    work(self);
            },
            Qt::QueuedConnection);
    };
    // Each file found carries its folder relative to the scanned root, which later becomes the
    // item's output subfolder.
    scan->onFile = [post](const JTFolderScan::Entry& entry) {
        post([entry](JTConvertWidget* page) {
            page->m_toAdd << Pending{entry.path, entry.relativeFolder, nullptr};
            ++page->m_pendingLoads;
            page->addNextItems();
        });
    };
    // Discs found in the folder are handed on through addDVDSignal rather than opened as files.
    scan->onDvd = [post](const QString& path) { post([path](JTConvertWidget* page) { emit page->addDVDSignal(path); }); };
    // The scan occupies one of the two loader threads until it ends; then it drops itself from
    // m_scans and ends its pending load.
    m_loaders->start([scan, post]() {
        scan->scan();
        post([scan](JTConvertWidget* page) {
            page->m_scans.removeOne(scan);
            --page->m_pendingLoads;
            page->updateState();
            if (page->m_pendingLoads == 0)
                emit page->loadingFinished();
        });
    });
    updateState();
}

// Each card is added at once with its loading look, while its media is built on a loader thread.
void JTConvertWidget::addNextItems()
{
    // A few cards per turn of the event loop, so that long lists appear
    // while the window keeps painting.
    constexpr int kPerTurn = 4;
    for (int n = 0; n < kPerTurn && !m_toAdd.isEmpty(); ++n) {
        const Pending pending = m_toAdd.takeFirst();
        JTConvertItemWidget* item = newItem();
        item->setLoading(pending.path);
        m_grid->addItem(item);
        // The worker gets its own copy of the preset: the catalogue's is the
        // GUI thread's.
        ASFormatDescription* preset = m_globalFormat ? new ASFormatDescription(*m_globalFormat) : nullptr;
        QPointer<JTConvertItemWidget> guarded(item);
        QThread* home = thread();
        QPointer<JTConvertWidget> self(this);
        m_loaders->start([self, guarded, pending, preset, home]() {
            JTMedia* media = new JTVideo(pending.path, preset);
            // The worker's copy is released once the media has been built with it.
            if (preset)
                preset->release();
            if (media->isValid()) {
                // Stored settings are restored before prepare. A scan's subfolder wins; with none,
                // the stored one is used. For example, a stored entry with subfolder "clips" and
                // no scan subfolder gets "clips".
                if (pending.restore)
                    JTListStore::restore(*pending.restore, media);
                media->setOutputSubfolder(pending.subfolder.isEmpty() && pending.restore ? pending.restore->subfolder
                                                                                          : pending.subfolder);
                media->prepare();
            }
            // A listed item holds no decoder or thread until something reads it.
            media->closeIfUnused();
            // Moved to the GUI thread before being handed over there, where the page and the queue
            // use it.
            media->moveToThread(home);
            QMetaObject::invokeMethod(
                home, [self, guarded, media]() {
                    if (self)
                        self->mediaLoaded(guarded, media);
                    else
                        media->release();
                },
                Qt::QueuedConnection);
        });
    }
    // Leftovers are taken on the next turn of the event loop.
    if (!m_toAdd.isEmpty())
        QTimer::singleShot(0, this, &JTConvertWidget::addNextItems);
    updateState();
}

// Each finished open ends one pending load. A media that is not valid, or whose card was removed
// meanwhile, is released, and a card left for an invalid file is taken off the grid.
void JTConvertWidget::mediaLoaded(QPointer<JTConvertItemWidget> item, JTMedia* media)
{
    --m_pendingLoads;
    if (!item || !media->isValid()) {
        media->release();
        if (item)
            m_grid->removeItems({item->index()});
    } else {
        showMedia(item, media);
    }
    updateState();
    if (m_pendingLoads == 0)
        emit loadingFinished();
}

// --- the list kept on disk ---

void JTConvertWidget::keepListIn(const QString& file)
{
    // The store is created before loading; a file that cannot be read is set aside, and its new
    // name comes back in setAside.
    m_store = std::make_unique<JTListStore>(file);
    QString setAside;
    const QList<JTListStore::Entry> entries = m_store->load(&setAside);
    if (!setAside.isEmpty()) {
        // Shown from the event loop, after keepListIn has returned, rather than as a modal box in
        // the middle of setup.
        QTimer::singleShot(0, this, [this, setAside]() {
            QMessageBox::warning(this, tr("The list could not be read"),
                                 tr("The list of the last session could not be read; it was set aside as %1.")
                                     .arg(QDir::toNativeSeparators(setAside)));
        });
    }
    for (const JTListStore::Entry& entry : entries) {
        // Each stored entry keeps its saved settings, which are restored on the loader thread once
        // the file opens.
        m_toAdd << Pending{entry.path, QString(), std::make_shared<JTListStore::Entry>(entry)};
        ++m_pendingLoads;
    }
    // Single-shot and restarted on every change, so a burst of edits leads to one write 300 ms
    // after the last one.
    m_saveTimer = new QTimer(this);
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(kListSaveDelayMs);
    connect(m_saveTimer, &QTimer::timeout, this, &JTConvertWidget::saveList);
    // Changes are watched only once a store exists; without keepListIn, nothing is ever saved.
    connect(m_queue, &JTConversionQueue::listChanged, this, &JTConvertWidget::listTouched);
    connect(m_queue, &JTConversionQueue::mediaChanged, this, &JTConvertWidget::listTouched);
    connect(JTEditor::instance(), &JTEditor::editingEnded, this, &JTConvertWidget::listTouched);
    addNextItems();
}

// The timer exists only after keepListIn, so pages without a list file skip this.
void JTConvertWidget::listTouched()
{
    // Still opening the stored list: writing now would drop what is not
    // shown yet.
    if (m_saveTimer && !isLoading())
        m_saveTimer->start();
}

// While files are still loading, the write is put off by another delay instead of being skipped.
void JTConvertWidget::saveList()
{
    if (!m_store)
        return;
    if (isLoading()) {
        m_saveTimer->start();
        return;
    }
    m_store->save(m_queue->medias());
}

// UniqueConnection keeps repeated calls from connecting the slot twice. The DVD load counts as one
// pending load until on_loadDVDComplete.
void JTConvertWidget::addDVD(const QString& path)
{
    JTLoadDVDPrgDlg* dialog = JTLoadDVDPrgDlg::instance();
    connect(dialog, &JTLoadDVDPrgDlg::loadComplete, this, &JTConvertWidget::on_loadDVDComplete,
            Qt::UniqueConnection);
    ++m_pendingLoads;
    dialog->load(path);
}

// The slot disconnects itself each time, so a later DVD load reconnects it. A null context means
// the load failed and shows errInfo as an error. Otherwise each title gets the global preset and a
// card, the context is deleted after its titles have been taken out, and a non-empty errInfo
// becomes a note.
void JTConvertWidget::on_loadDVDComplete(JTDVDContext* context, QString errInfo)
{
    disconnect(JTLoadDVDPrgDlg::instance(), &JTLoadDVDPrgDlg::loadComplete, this,
               &JTConvertWidget::on_loadDVDComplete);
    --m_pendingLoads;
    if (!context) {
        QMessageBox::critical(this, tr("Error"), errInfo, QMessageBox::Ok);
    } else {
        const QList<JTDVDTitle*> titles = context->takeTitles();
        for (JTDVDTitle* title : titles) {
            title->setFormat(m_globalFormat);
            JTConvertItemWidget* item = newItem();
            m_grid->addItem(item);
            showMedia(item, title);
        }
        delete context;
        if (!errInfo.isEmpty())
            QMessageBox::warning(this, tr("Note"), errInfo, QMessageBox::Ok);
        else if (titles.isEmpty())
            QMessageBox::information(this, tr("Information"),
                                     tr("No title of more than 10 seconds could be read from this DVD."),
                                     QMessageBox::Ok);
    }
    updateState();
    if (m_pendingLoads == 0)
        emit loadingFinished();
}

// Cards still loading have no media and are not passed to the queue, but they are removed from the
// grid with the rest. A confirmation is asked only if some chosen media has a job.
void JTConvertWidget::removeSelected()
{
    const QList<int> selected = m_grid->selectedIndexes();
    if (selected.isEmpty())
        return;
    QList<JTMedia*> chosen;
    bool busy = false;
    for (int index : selected) {
        JTMedia* media = static_cast<JTConvertItemWidget*>(m_grid->item(index))->media();
        if (!media)
            continue;
        chosen << media;
        busy = busy || m_queue->jobOf(media);
    }
    if (busy
        && !JTConfirm::ask(this, tr("Stop converting?"),
                           tr("A selected file is being converted. Stop its conversion and remove it?"),
                           tr("Stop and Remove"), tr("Keep Converting")))
        return;
    // The cards go first: they hold the media the queue lets go of.
    m_grid->removeItems(selected);
    // The queue lets go of the media only after their cards are gone.
    m_queue->remove(chosen);
    updateState();
}

// While converting outside a merge, the button pauses all; in every other case it starts.
void JTConvertWidget::on_convertButton_clicked()
{
    if (isConverting() && !isMerging()) {
        m_queue->pauseAll();
        updateState();
        return;
    }
    startConvert();
}

// Does nothing during a merge or when no item is enabled. With merge checked it merges; otherwise
// it pauses a running conversion or starts all.
void JTConvertWidget::startConvert()
{
    if (isMerging())
        return;
    bool anyEnabled = false;
    for (JTMedia* media : medias())
        anyEnabled = anyEnabled || media->isEnabled();
    if (!anyEnabled)
        return;
    if (m_mergeChecked)
        startMerge();
    else if (isConverting())
        m_queue->pauseAll();
    else
        m_queue->convertAll();
    updateState();
}

// Busy means converting or paused. While busy, the global preset and merge buttons are locked,
// with a tooltip saying why.
void JTConvertWidget::updateState()
{
    const bool converting = isConverting();
    const bool paused = isPaused();
    const bool merging = isMerging();
    const bool busy = converting || paused;
    ui->globalFormatButton->setEnabled(!busy);
    m_globalFormatLabel->setStyleSheet(
        QStringLiteral("color: %1;background-color:transparent; font: 8pt \"Microsoft YaHei UI\";")
            .arg(busy ? QStringLiteral("rgb(140, 140, 140)") : QStringLiteral("rgb(255, 255, 255)")));
    ui->mergeButton->setEnabled(!busy);
    const QString busyReason = tr("Not while files are converting or paused");
    ui->globalFormatButton->setToolTip(busy ? busyReason
                                            : (m_globalFormat ? tr("Convert all tasks to %1")
                                                                    .arg(QString::fromUtf8(m_globalFormat->getDescription()))
                                                              : QString()));
    ui->mergeButton->setToolTip(busy ? busyReason : tr("Join all checked items, in list order, into one file"));
    // While a run goes on, the items it leaves out keep their settings.
    for (JTConvertItemWidget* item : items()) {
        if (JTMedia* media = item->media())
            item->setControlsLocked(busy && (!media->isEnabled() || media->state() == JTMediaStateCompleted));
    }
    // The convert button shows four cases: merging (disabled), converting (pause), something to
    // start (convert), and nothing to start (disabled, with the reason).
    const bool startable = m_queue->hasStartable();
    if (merging) {
        ui->convertButton->setIcon(QIcon(QStringLiteral(":/assert/mediaConvert.png")));
        ui->convertButton->setEnabled(false);
        ui->convertButton->setToolTip(tr("Merging; wait until it ends"));
    } else if (converting) {
        ui->convertButton->setIcon(QIcon(QStringLiteral(":/assert/mediaConvertPause.png")));
        ui->convertButton->setEnabled(true);
        ui->convertButton->setToolTip(tr("Pause"));
    } else if (paused || startable || (m_mergeChecked && !medias().isEmpty())) {
        ui->convertButton->setIcon(QIcon(QStringLiteral(":/assert/mediaConvert.png")));
        ui->convertButton->setEnabled(true);
        ui->convertButton->setToolTip(tr("Convert"));
    } else {
        ui->convertButton->setIcon(QIcon(QStringLiteral(":/assert/mediaConvert.png")));
        ui->convertButton->setEnabled(false);
        ui->convertButton->setToolTip(medias().isEmpty() ? tr("Convert: add files first")
                                                         : tr("Convert: every file is already converted"));
    }
}

// The picker is anchored to the button. Custom presets are ignored, and the choice is dropped if
// the page has been destroyed by then.
void JTConvertWidget::on_globalFormatButton_clicked()
{
    const QRect anchor(ui->globalFormatButton->mapToGlobal(QPoint(0, 0)), ui->globalFormatButton->size());
    QPointer<JTConvertWidget> self(this);
    JTFormat::instance()->show(storedCategoryPath(), nullptr, anchor,
                               [self](const QList<int>& path, int index, ASFormatDescription* custom) {
                                   if (self && !custom)
                                       self->applyGlobalFormat(path, index);
                               });
}

// The choice is stored for the current mode only (rip or converter), then given to every loaded
// item; cards still loading are skipped.
void JTConvertWidget::applyGlobalFormat(const QList<int>& path, int index)
{
    ASFormatDescription* preset = JTFormat::instance()->findFormat(path, index);
    if (!preset)
        return;
    if (m_ripMode) {
        JTUtility::setRipCategoryIndexPath(path);
        JTUtility::setRipFormatIndex(index);
    } else {
        JTUtility::setCategoryIndexPath(path);
        JTUtility::setFormatIndex(index);
    }
    setGlobalFormat(preset);
    noteChosenPreset(preset);
    for (JTConvertItemWidget* item : items()) {
        JTMedia* media = item->media();
        if (!media)
            continue;
        // When the queue does not reset the item, only its format icon is redrawn.
        media->setFormat(preset);
        // Finished and failed items run again with the new preset.
        if (!m_queue->reset(media))
            item->updateFormatIcon();
    }
    listTouched();
    updateState();
}

// Unchecking merge brings the grid back if a finished merge is still shown.
void JTConvertWidget::on_mergeButton_stateChanged(int state)
{
    m_mergeChecked = state != 0;
    if (!m_mergeChecked)
        returnToList();
    updateState();
}

void JTConvertWidget::on_showInExplorer_clicked()
{
    const QString path = JTUtility::convertedPath();
    ASPlatform::showInFileManager(path);
}

void JTConvertWidget::on_selectConvertedPath_clicked()
{
    // An empty result means the dialog was cancelled, and the stored path stays as it was.
    const QString chosen = QFileDialog::getExistingDirectory(
        this, tr("Select Converted Save Path"), JTUtility::convertedPath(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (chosen.isEmpty())
        return;
    JTUtility::setConvertedPath(chosen);
    showConvertedPath();
}

// The grid is taken out of the layout and unparented so the merge panel can take its place; the
// destructor deletes the grid while it has no parent.
void JTConvertWidget::startMerge()
{
    ui->videoListRoot->layout()->removeWidget(m_grid);
    m_grid->setParent(nullptr);
    ui->videoListRoot->layout()->addWidget(m_mergePanel);
    m_mergePanel->show();
    m_queue->startMerge(m_globalFormat);
    m_mergePanel->updateUI();
}

// Only leaves a merge panel that is shown and no longer running.
void JTConvertWidget::returnToList()
{
    if (!m_mergePanel->isHidden() && !isMerging())
        mergeCompleteSlot();
}

// The merge is cleared before the grid goes back, so the panel's state goes with it.
void JTConvertWidget::mergeCompleteSlot()
{
    m_queue->clearMerge();
    ui->videoListRoot->layout()->removeWidget(m_mergePanel);
    m_mergePanel->hide();
    m_grid->setParent(ui->videoListRoot);
    ui->videoListRoot->layout()->addWidget(m_grid);
    m_grid->show();
    updateState();
}

// Drops are refused while converting or paused, and when the data carries no URLs.
bool JTConvertWidget::acceptsDrag(const QMimeData* data) const
{
    return !isConverting() && !isPaused() && data && data->hasUrls();
}

void JTConvertWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void JTConvertWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void JTConvertWidget::dropEvent(QDropEvent* event)
{
    if (!acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    // A disc among the dropped paths goes to the DVD-rip page (one disc
    // loads at a time), every other path to the converter page.
    QStringList paths;
    QString dvd;
    // Non-local URLs are skipped, and only the first disc is kept.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (!JTDVDPath::isDVDPath(path))
            paths << path;
        else if (dvd.isEmpty())
            dvd = path;
    }
    // The drop is passed on as signals instead of being added here; the receiver decides which
    // page takes each path.
    if (!paths.isEmpty())
        emit addVideoSignal(paths);
    if (!dvd.isEmpty())
        emit addDVDSignal(dvd);
    event->acceptProposedAction();
}

// The path text is elided to a fixed width, so it is recomputed after each resize.
void JTConvertWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    showConvertedPath();
}
