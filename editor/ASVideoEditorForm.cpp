/*
 * Implements the editor window, which joins a demuxer source and an editing context to two preview
 * surfaces fed by one player control, a timeline strip with trim handles, and one tab per settings
 * model. setSourceItem must come first: it retains the source and context, installs the context's
 * refresh handler and reads the duration and picture size. setupTabs then creates each settings
 * model through ensureItemsUpTo, builds its tab, snapshots the context for Cancel and turns the
 * filters on. The strip's handles and the Trim tab both write the cut model and reload each other.
 * The first close stops the player and calls the delegate's videoSave.
 */
#include "ASVideoEditorForm.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>

#include "ASChapterViewItem.h"
#include "ASCropView.h"
#include "ASCropViewItem.h"
#include "ASDemuxerSource.h"
#include "ASEditorPlayerDelegate.h"
#include "ASEditorPreviewPipeline.h"
#include "ASEditorSourceItem.h"
#include "ASEffectViewItem.h"
#include "ASIOSource.h"
#include "ASLanguageMgr.h"
#include "ASRotateViewItem.h"
#include "ASScreenShotThread.h"
#include "ASSliderFrame.h"
#include "ASSubtitleViewItem.h"
#include "ASTimebase.h"
#include "ASTrimViewItem.h"
#include "ASVideoDescription.h"
#include "ASVideoEditorContext.h"
#include "ASVideoEditorFormDelegate.h"
#include "ASVideoPlayerControl.h"
#include "ASVideoSettingCrop.h"
#include "ASVideoSettingEffect.h"
#include "ASVideoSettingRotate.h"
#include "ASVideoSettingSubtitle.h"
#include "ASVideoSettingVolume.h"
#include "ASVideoSettingWaterMark.h"
#include "ASVideoSettingsCut.h"
#include "ASVideoWidget.h"
#include "ASVolumeViewItem.h"
#include "ASWaterMarkView.h"
#include "ASWaterMarkViewItem.h"
#include "ui_ASVideoEditorForm.h"

namespace {

// Tab titles, translated when the tabs are titled.
const char* const kTrimTitle = QT_TRANSLATE_NOOP("ASVideoEditorForm", "Trim");
const char* const kCropTitle = QT_TRANSLATE_NOOP("ASVideoEditorForm", "Crop");
const char* const kRotateTitle = QT_TRANSLATE_NOOP("ASVideoEditorForm", "Rotate");
const char* const kWaterMarkTitle = QT_TRANSLATE_NOOP("ASVideoEditorForm", "WaterMark");
const char* const kEffectsTitle = QT_TRANSLATE_NOOP("ASVideoEditorForm", "Effects");
const char* const kSubtitleTitle = QT_TRANSLATE_NOOP("ASVideoEditorForm", "Subtitle");
const char* const kChapterTitle = QT_TRANSLATE_NOOP("ASVideoEditorForm", "Chapter");
const char* const kVolumeTitle = QT_TRANSLATE_NOOP("ASVideoEditorForm", "Volume");
// Each tab widget stores its untranslated title under this property, so retitleTabs can translate
// it again after a language change.
const char* const kTitleProperty = "quenraTabTitle";

// Shapes that buttonIcon draws when the resource picture cannot be loaded.
enum class Glyph { Play, Pause, Stop, Capture };

// The button picture from the resources, or a drawn one in the program's
// style when the artwork is not linked.
QIcon buttonIcon(const char* resource, Glyph glyph)
{
    // A missing resource gives a null pixmap, which selects the drawn fallback below.
    QPixmap pixmap(QString::fromLatin1(resource));
    if (!pixmap.isNull())
        return QIcon(pixmap);
    // The fallback is drawn on a transparent 48 by 48 canvas; all glyph coordinates below are in
    // that space.
    pixmap = QPixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(49, 49, 49);
    p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(ink);
    switch (glyph) {
    case Glyph::Play: p.drawPolygon(QPolygon({QPoint(16, 10), QPoint(38, 24), QPoint(16, 38)})); break;
    case Glyph::Pause:
        p.drawRoundedRect(QRect(14, 10, 6, 28), 2, 2);
        p.drawRoundedRect(QRect(28, 10, 6, 28), 2, 2);
        break;
    case Glyph::Stop: p.drawRoundedRect(QRect(13, 13, 22, 22), 3, 3); break;
    case Glyph::Capture:
        // The capture glyph is outlined only: with the brush cleared, its body and lens are drawn
        // as strokes.
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRect(6, 14, 36, 24), 4, 4);
        p.drawEllipse(QPoint(24, 26), 7, 7);
        p.drawLine(18, 14, 21, 9);
        p.drawLine(21, 9, 27, 9);
        p.drawLine(27, 9, 30, 14);
        break;
    }
    return QIcon(pixmap);
}

// The input's full path (the source's own file path names only the part
// after a Windows separator).
QString sourcePath(ASDemuxerSource* source)
{
    // Prefers a non-empty URL from the IO source, then the source's own file path, and returns an
    // empty string when there is neither or no source.
    ASIOSource* io = source ? source->ioSource() : nullptr;
    if (io && io->sourceUrl() && *io->sourceUrl())
        return QString::fromLocal8Bit(io->sourceUrl());
    return source && source->sourceFilePath() ? QString::fromLocal8Bit(source->sourceFilePath()) : QString();
}

QString twoDigits(int64_t value)
{
    // Pads 0..9 with a zero, e.g. 5 gives "05"; larger values print in full, so 123 hours show as
    // "123".
    return value <= 9 ? QStringLiteral("0%1").arg(value) : QStringLiteral("%1").arg(value);
}

} // namespace

ASVideoEditorForm::ASVideoEditorForm(QWidget* parent)
    : QWidget(parent), ui(new Ui::ASVideoEditorForm), m_player(nullptr), m_pipeline(new ASEditorPreviewPipeline),
      m_playerDelegate(new ASEditorPlayerDelegate(this))
{
    m_playerDelegate->setPipeline(m_pipeline.get());
    ui->setupUi(this);
    // Removes any tabs from the form file, so the only tabs are the ones setupTabs adds and their
    // indexes follow the order of adding.
    while (ui->tabWidget->count() > 0)
        ui->tabWidget->removeTab(0);
    setWindowFlags(Qt::WindowFlags(5));
    setWindowModality(Qt::ApplicationModal);

    m_original = new ASVideoWidget(ui->previewArea);
    m_original->setObjectName(QStringLiteral("originalSurface"));
    m_output = new ASVideoWidget(ui->previewArea);
    m_output->setObjectName(QStringLiteral("outputSurface"));
    m_player = new ASVideoPlayerControl(this);
    m_player->setDelegate(m_playerDelegate.get());
    // Attach order gives the surface index the delegate tells apart.
    m_original->setPlayerControl(m_player);
    m_output->setPlayerControl(m_player);
    m_cropView = new ASCropView(ui->previewArea);
    m_cropView->setObjectName(QStringLiteral("cropView"));
    m_waterMarkView = new ASWaterMarkView(ui->previewArea);
    m_waterMarkView->setObjectName(QStringLiteral("waterMarkView"));
    // The overlays stay hidden until the Crop or WaterMark tab is current.
    m_cropView->hide();
    m_waterMarkView->hide();
    // Places the surfaces for the preview area's current width; resizeEvent and showEvent do this
    // again.
    layoutSurfaces();

    ui->playButton->setIcon(buttonIcon(":/sources/OtherImg/kaishi@3x.png", Glyph::Play));
    ui->stopButton->setIcon(buttonIcon(":/sources/OtherImg/stop@3x.png", Glyph::Stop));
    ui->captureButton->setIcon(buttonIcon(":/sources/OtherImg/capture@3x.png", Glyph::Capture));

    // Centres the window in the primary screen's available area; the step is skipped when there is
    // no screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.center() - rect().center());
    }
    // Creates the srtPath subfolder in the default work folder; setCachePath does the same for a
    // folder set later.
    QDir().mkpath(QDir(workFolder()).filePath(QStringLiteral("srtPath")));
    connect(ASLanguageMgr::shareInstance(qApp), &ASLanguageMgr::languageHadChanged, this,
            &ASVideoEditorForm::on_language_changed);
    // When the crop view reports a model change, the Crop tab, once built, reloads its fields to
    // match.
    connect(m_cropView, &ASCropView::cropModelChanged, this, [this] {
        if (m_cropItem)
            m_cropItem->reload();
    });
    retitleTabs();
}

ASVideoEditorForm::~ASVideoEditorForm()
{
    // The player is cut loose from the delegate and the source item first, then the pipeline from
    // the context, before the form gives up its references.
    m_player->setDelegate(nullptr);
    m_player->setDataSource(nullptr);
    m_pipeline->setContext(nullptr);
    if (m_context) {
        // The handler captures a raw pointer to this form's pipeline, and the context can outlive
        // the form, so the handler is cleared before release.
        m_context->setRefreshHandler(nullptr);
        m_context->release();
    }
    releaseSource();
}

void ASVideoEditorForm::releaseSource()
{
    if (!m_source)
        return;
    // Gives the host back the skip setting saved in setSourceItem before dropping the reference.
    m_source->setSkipFramesBeforeSeekTarget(m_sourceSkippedBeforeSeekTarget);
    m_source->release();
    m_source = nullptr;
}

ASSliderFrame* ASVideoEditorForm::sliderFrame() const
{
    return ui->sliderFrame;
}

QTabWidget* ASVideoEditorForm::tabWidget() const
{
    return ui->tabWidget;
}

bool ASVideoEditorForm::filtersActive() const
{
    return m_playerDelegate->filtersActive();
}

QString ASVideoEditorForm::workFolder() const
{
    // Uses the cache path when one is set, otherwise the application data folder plus "/editor".
    if (!m_cachePath.isEmpty())
        return m_cachePath;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/editor");
}

QString ASVideoEditorForm::snapshotPath() const
{
    return QDir(workFolder()).filePath(QStringLiteral("context.data"));
}

void ASVideoEditorForm::setCachePath(const QString& folder)
{
    m_cachePath = folder;
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("srtPath")));
    if (m_waterMarkItem)
        m_waterMarkItem->setWorkFolder(folder);
}

QString ASVideoEditorForm::stringForTime(int64_t ticks)
{
    // Negative ticks count as 0; e.g. 3725 seconds of ticks give "01:02:05".
    const int64_t seconds = std::max<int64_t>(0, ticks) / ASTimebase;
    return QStringLiteral("%1:%2:%3").arg(twoDigits(seconds / 3600), twoDigits(seconds / 60 % 60), twoDigits(seconds % 60));
}

void ASVideoEditorForm::setSourceItem(ASDemuxerSource* source, ASVideoEditorContext* context)
{
    // Retaining the new source before releasing the old one keeps it alive if the same pointer is
    // passed again.
    if (source)
        source->retain();
    releaseSource();
    m_source = source;
    if (m_source) {
        // The previews show the first frame at or after a seek's target:
        // the frames before it need not be decoded in full.
        m_sourceSkippedBeforeSeekTarget = m_source->skipsFramesBeforeSeekTarget();
        m_source->setSkipFramesBeforeSeekTarget(true);
    }
    // Same retain-then-release order for the context.
    if (context)
        context->retain();
    if (m_context) {
        m_context->setRefreshHandler(nullptr);
        m_context->release();
    }
    m_context = context;

    ui->sliderFrame->setDelegate(this);
    ui->sliderFrame->setCanEditValue(true);
    // Detaches the player from the old source item before the pipeline switches context and
    // m_sourceItem is replaced, so the player never holds a deleted item.
    m_player->setDataSource(nullptr);
    m_pipeline->setContext(context);
    m_sourceItem.reset(new ASEditorSourceItem(source));
    m_sourceItem->setPipeline(m_pipeline.get());
    m_player->setDataSource(m_sourceItem.get());
    m_playerDelegate->setContext(context);
    if (m_context) {
        // The handler can run on another thread; the QPointer tells it whether the form still
        // exists, and it queues requestRefresh to the form's thread, calling it directly only when
        // it already runs there.
        QPointer<ASVideoEditorForm> self(this);
        ASEditorPreviewPipeline* pipeline = m_pipeline.get();
        m_context->setRefreshHandler([self, pipeline] {
            // Frames edited ahead with the old settings are not shown.
            pipeline->invalidate();
            if (self)
                QMetaObject::invokeMethod(self, &ASVideoEditorForm::requestRefresh,
                                          QThread::currentThread() == self->thread() ? Qt::DirectConnection
                                                                                     : Qt::QueuedConnection);
        });
    }

    // Treated as ticks throughout: it bounds the strip, fills an empty cut model and feeds
    // stringForTime; 0 without a source.
    m_duration = source ? int64_t(source->getFileDuration()) : 0;
    // The picture size keeps its previous value when the source has no video description.
    if (ASVideoDescription* des = source ? source->videoDescription() : nullptr) {
        m_pictureWidth = des->displayWidth();
        m_pictureHeight = des->displayHeight();
        des->release();
    }
    if (m_context) {
        ASVideoSettingsCut* cut = m_context->cutModel();
        // Only a cut model without a total time gets the file duration and is reset, so a trim
        // already in the context survives.
        if (cut->totalTime() <= 0) {
            cut->setTotalTime(m_duration);
            cut->resteToDefault();
        }
    }
    ui->sliderFrame->setMinValue(0);
    ui->sliderFrame->setMaxValue(m_duration);
    ui->sliderFrame->setCutEndValue(m_duration);
    ui->sliderFrame->setknobValue(0);
    viewNeedRefresh();
    showTimes(0);
    const QString path = sourcePath(source);
    // The title is the last path component after separators are normalised, e.g. "dir\clip.mp4"
    // gives "clip.mp4".
    m_title = QDir::fromNativeSeparators(path).section(QLatin1Char('/'), -1);
    setWindowTitle(m_title);
    m_cropView->hide();
    m_waterMarkView->hide();
    // Placed again because the picture size may have changed.
    placeOverlays();
}

void ASVideoEditorForm::jtsetupFilterTab(bool withSubtitles)
{
    // Host mode hides capture and builds every tab except Chapter.
    m_hostMode = true;
    ui->captureButton->hide();
    setupTabs(withSubtitles, false);
}

void ASVideoEditorForm::setupFilterTab()
{
    setupTabs(true, true);
}

void ASVideoEditorForm::setupTabs(bool withSubtitles, bool withChapters)
{
    // Without a context no tab is built and the filters stay off.
    if (!m_context)
        return;
    // The order of adding fixes the tab indexes that setSelectItemWith uses: with every tab,
    // Subtitle is 5, Chapter 6 and Volume 7; without subtitles or chapters, Volume is 5.
    addTrimItem();
    addCropItem();
    addRotateItem();
    addWaterMarkItem();
    addEffectItem();
    addSubtitleItem(withSubtitles);
    if (withChapters)
        addChapterItem();
    addVolumeItem();
    retitleTabs();
    // Taken after the add functions have filled in their defaults, so Cancel returns to those
    // defaults, not to empty models.
    saveSnapshot();
    m_playerDelegate->setFiltersActive(true);
    m_pipeline->setActive(true);
    // Brings overlay visibility and strip editing in line with the current tab now that every item
    // exists.
    on_tabWidget_currentChanged(ui->tabWidget->currentIndex());
    videoNeedRefreshFrame();
}

void ASVideoEditorForm::addTrimItem()
{
    m_trimItem = new ASTrimViewItem(ui->tabWidget);
    m_trimItem->setModel(m_context->cutModel());
    m_trimItem->setProperty(kTitleProperty, QByteArray(kTrimTitle));
    connect(m_trimItem, &ASTrimViewItem::trimChanged, this, &ASVideoEditorForm::viewNeedRefresh);
    ui->tabWidget->addTab(m_trimItem, QString());
}

void ASVideoEditorForm::addCropItem()
{
    // Checked before ensureItemsUpTo can create the item. A new crop, or one without a positive
    // size, gets the full picture size and a pixel ratio from the sample aspect ratio, e.g. 4/3
    // gives 1.333, or 1.0 when either part is 0 or less.
    const bool existed = m_context->cropItem() != nullptr;
    auto* crop = static_cast<ASVideoSettingCrop*>(m_context->ensureItemsUpTo(ASVideoEditorContext::kCropPosition));
    if (!existed || crop->sizeWidth() <= 0 || crop->sizeHeight() <= 0) {
        crop->setSizeWidth(m_pictureWidth);
        crop->setSizeHeight(m_pictureHeight);
        ASVideoDescription* des = m_source ? m_source->videoDescription() : nullptr;
        if (des) {
            const int num = des->sampleAspectRatioNum();
            const int den = des->sampleAspectRatioDen();
            crop->setPixRatio(num > 0 && den > 0 ? float(num) / float(den) : 1.0f);
            des->release();
        }
    }
    m_cropItem = new ASCropViewItem(ui->tabWidget);
    m_cropItem->setModel(crop);
    m_cropItem->setProperty(kTitleProperty, QByteArray(kCropTitle));
    m_cropView->setModel(crop);
    // Changes made in the tab move the rectangle drawn over the original preview.
    auto follow = [this] { m_cropView->reloadFromModel(); };
    connect(m_cropItem, &ASCropViewItem::ratioChanged, this, follow);
    connect(m_cropItem, &ASCropViewItem::cropChanged, this, follow);
    ui->tabWidget->addTab(m_cropItem, QString());
}

void ASVideoEditorForm::addRotateItem()
{
    auto* rotate = static_cast<ASVideoSettingRotate*>(m_context->ensureItemsUpTo(ASVideoEditorContext::kRotatePosition));
    // Unlike crop, the rotate model gets the current picture size every time.
    rotate->setWidth(m_pictureWidth);
    rotate->setHeight(m_pictureHeight);
    m_rotateItem = new ASRotateViewItem(ui->tabWidget);
    m_rotateItem->setModel(rotate);
    m_rotateItem->setProperty(kTitleProperty, QByteArray(kRotateTitle));
    // A rotation change redraws the current frame so the output preview shows it.
    connect(m_rotateItem, &ASRotateViewItem::rotationChanged, this, &ASVideoEditorForm::videoNeedRefreshFrame);
    ui->tabWidget->addTab(m_rotateItem, QString());
}

void ASVideoEditorForm::addWaterMarkItem()
{
    auto* mark =
        static_cast<ASVideoSettingWaterMark*>(m_context->ensureItemsUpTo(ASVideoEditorContext::kWaterMarkPosition));
    // The original frame size is set only once, while it is still unset.
    if (mark->origFrameWidth() <= 0)
        mark->setOrigFrameSize(m_pictureWidth, m_pictureHeight);
    m_waterMarkItem = new ASWaterMarkViewItem(ui->tabWidget);
    m_waterMarkItem->setWorkFolder(workFolder());
    m_waterMarkItem->setPictureSize(QSize(m_pictureWidth, m_pictureHeight));
    m_waterMarkItem->setModel(mark);
    m_waterMarkItem->setProperty(kTitleProperty, QByteArray(kWaterMarkTitle));
    m_waterMarkView->setModel(mark);
    m_waterMarkView->hide();
    connect(m_waterMarkItem, &ASWaterMarkViewItem::overlayChanged, this, [this] {
        m_waterMarkView->reloadFromModel();
        // Keeps the watermark overlay hidden unless it was already visible and the WaterMark tab
        // is current.
        m_waterMarkView->setVisible(m_waterMarkView->isVisible() && ui->tabWidget->currentWidget() == m_waterMarkItem);
    });
    connect(m_waterMarkItem, &ASWaterMarkViewItem::applyToAllRequested, this,
            &ASVideoEditorForm::waterMarkItemApplytoall);
    ui->tabWidget->addTab(m_waterMarkItem, QString());
}

void ASVideoEditorForm::addEffectItem()
{
    auto* effect = static_cast<ASVideoSettingEffect*>(m_context->ensureItemsUpTo(ASVideoEditorContext::kEffectPosition));
    m_effectItem = new ASEffectViewItem(ui->tabWidget);
    m_effectItem->setModel(effect);
    m_effectItem->setProperty(kTitleProperty, QByteArray(kEffectsTitle));
    connect(m_effectItem, &ASEffectViewItem::applyToAllRequested, this, &ASVideoEditorForm::effectItemApplytoall);
    ui->tabWidget->addTab(m_effectItem, QString());
}

void ASVideoEditorForm::addSubtitleItem(bool shown)
{
    // The subtitle model is created even when its tab is left out.
    auto* subtitle =
        static_cast<ASVideoSettingSubtitle*>(m_context->ensureItemsUpTo(ASVideoEditorContext::kSubtitlePosition));
    if (!shown)
        return;
    m_subtitleItem = new ASSubtitleViewItem(ui->tabWidget);
    m_subtitleItem->setModel(subtitle);
    m_subtitleItem->readEmbedSubtitleFrom(m_source);
    m_subtitleItem->setProperty(kTitleProperty, QByteArray(kSubtitleTitle));
    ui->tabWidget->addTab(m_subtitleItem, QString());
}

void ASVideoEditorForm::addChapterItem()
{
    m_chapterItem = new ASChapterViewItem(ui->tabWidget);
    m_chapterItem->setContext(m_context);
    m_chapterItem->setProperty(kTitleProperty, QByteArray(kChapterTitle));
    ui->tabWidget->addTab(m_chapterItem, QString());
}

void ASVideoEditorForm::addVolumeItem()
{
    const bool existed = m_context->volumeItem() != nullptr;
    auto* volume = static_cast<ASVideoSettingVolume*>(m_context->ensureItemsUpTo(ASVideoEditorContext::kVolumePosition));
    // Stores the duration in whole seconds, e.g. 5.7 seconds of ticks give 5; a negative duration
    // gives 0.
    if (!existed || volume->durationValue() == 0)
        volume->setDurationValue(uint64_t(std::max<int64_t>(0, m_duration / ASTimebase)));
    m_volumeItem = new ASVolumeViewItem(ui->tabWidget);
    m_volumeItem->setModel(volume);
    m_volumeItem->setProperty(kTitleProperty, QByteArray(kVolumeTitle));
    ui->tabWidget->addTab(m_volumeItem, QString());
}

void ASVideoEditorForm::saveSnapshot()
{
    QDir().mkpath(workFolder());
    // The path is converted to native separators and the local 8-bit encoding for saveToFile's
    // char pointer.
    m_context->saveToFile(QFile::encodeName(QDir::toNativeSeparators(snapshotPath())).constData());
}

void ASVideoEditorForm::retitleTabs()
{
    for (int i = 0; i < ui->tabWidget->count(); ++i) {
        // Each title is translated in the context that the QT_TRANSLATE_NOOP markers used.
        const QByteArray source = ui->tabWidget->widget(i)->property(kTitleProperty).toByteArray();
        ui->tabWidget->setTabText(i, QCoreApplication::translate("ASVideoEditorForm", source.constData()));
    }
}

void ASVideoEditorForm::on_language_changed()
{
    ui->retranslateUi(this);
    // retranslateUi can reset the title from the form file, so the file name is put back.
    setWindowTitle(m_title.isEmpty() ? windowTitle() : m_title);
    showTimes(m_position);
    retitleTabs();
    if (m_trimItem)
        m_trimItem->retranslateUi();
    if (m_cropItem)
        m_cropItem->retranslateUi();
    if (m_rotateItem)
        m_rotateItem->retranslateUi();
    if (m_waterMarkItem)
        m_waterMarkItem->retranslateUi();
    if (m_effectItem)
        m_effectItem->retranslateUi();
    if (m_subtitleItem)
        m_subtitleItem->retranslateUi();
    if (m_chapterItem)
        m_chapterItem->retranslateUi();
    if (m_volumeItem)
        m_volumeItem->retranslateUi();
}

void ASVideoEditorForm::setLanguage(const QString& language)
{
    ASLanguageMgr::shareInstance(qApp)->setLanguage(ASLanguageMgr::convertStringToLanguage(language));
    // Same title restore as in on_language_changed.
    setWindowTitle(m_title.isEmpty() ? windowTitle() : m_title);
}

void ASVideoEditorForm::setSelectItemWith(int index)
{
    ui->tabWidget->setCurrentIndex(index);
}

void ASVideoEditorForm::on_tabWidget_currentChanged(int)
{
    QWidget* current = ui->tabWidget->currentWidget();
    if (!current)
        return;
    // Only the Trim tab lets the strip's values be edited.
    ui->sliderFrame->setCanEditValue(current == m_trimItem);
    if (current == m_cropItem) {
        m_cropView->reloadFromModel();
        m_cropView->show();
        m_cropView->raise();
        m_waterMarkView->hide();
    } else if (current == m_waterMarkItem) {
        m_cropView->hide();
        m_waterMarkView->reloadFromModel();
        // The watermark overlay is raised but keeps its current visibility.
        m_waterMarkView->raise();
    } else {
        m_cropView->hide();
        m_waterMarkView->hide();
    }
}

void ASVideoEditorForm::layoutSurfaces()
{
    const int w = ui->previewArea->width();
    // The two surfaces split the width with a 10-pixel gap, e.g. width 650 gives half 320 and
    // places the output at x 330.
    const int half = std::max(0, (w - 10) / 2);
    m_original->setGeometry(0, kTopMargin, half, kSurfaceHeight);
    m_output->setGeometry(w - half, kTopMargin, half, kSurfaceHeight);
    ui->originalLabel->setGeometry(0, 0, half, kTopMargin);
    ui->outputLabel->setGeometry(w - half, 0, half, kTopMargin);
    placeOverlays();
}

void ASVideoEditorForm::placeOverlays()
{
    // Until the picture size is known, the overlays stay where they are.
    if (m_pictureWidth <= 0 || m_pictureHeight <= 0)
        return;
    double scale = 1;
    const QRect left = cropFrameWith(m_pictureWidth, m_pictureHeight, &scale, m_original->geometry());
    m_cropView->placeOver(left, scale);
    m_cropView->reloadFromModel();
    const QRect right = cropFrameWith(m_pictureWidth, m_pictureHeight, &scale, m_output->geometry());
    m_waterMarkView->placeOver(right, scale);
    // reloadFromModel may show the watermark view, so its visibility before the reload is kept.
    const bool shown = m_waterMarkView->isVisible();
    m_waterMarkView->reloadFromModel();
    m_waterMarkView->setVisible(shown && m_waterMarkView->isVisible());
}

QRect ASVideoEditorForm::cropFrameWith(int pictureWidth, int pictureHeight, double* scale, const QRect& surface)
{
    double s = 1;
    QRect result = surface;
    // Invalid sizes give the whole surface at scale 1.
    if (pictureWidth > 0 && pictureHeight > 0 && surface.width() > 0 && surface.height() > 0) {
        // Example: a 1920 by 1080 picture in a 320 by 315 surface has r 0.5625, below 315 / 320,
        // so the width fits: scale 320 / 1920 = 0.1667, height 180, centred at y + 67.
        const double r = double(pictureHeight) / pictureWidth;
        // A picture taller in proportion than the surface fills the height and is centred
        // horizontally.
        if (r >= double(surface.height()) / surface.width()) {
            s = double(surface.height()) / pictureHeight;
            const int width = int(surface.height() / r);
            result = QRect(surface.x() + (surface.width() - width) / 2, surface.y(), width, surface.height());
        } else {
            s = double(surface.width()) / pictureWidth;
            const int height = int(surface.width() * r);
            result = QRect(surface.x(), surface.y() + (surface.height() - height) / 2, surface.width(), height);
        }
    }
    if (scale)
        *scale = s;
    return result;
}

void ASVideoEditorForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutSurfaces();
}

void ASVideoEditorForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    layoutSurfaces();
    // Redoes the overlays for the current tab, since the layout and visibility may have changed
    // while the window was hidden.
    on_tabWidget_currentChanged(ui->tabWidget->currentIndex());
}

void ASVideoEditorForm::effectItemApplytoall()
{
    // Does nothing without a delegate or a context.
    if (m_delegate && m_context)
        m_delegate->videoEffectApplyToAll(m_context);
}

void ASVideoEditorForm::waterMarkItemApplytoall()
{
    if (m_delegate && m_context)
        m_delegate->videoWaterMarkApplyToAll(m_context);
}

void ASVideoEditorForm::requestRefresh()
{
    videoNeedRefreshFrame();
}

void ASVideoEditorForm::videoNeedRefreshFrame()
{
    m_player->refresh();
}

void ASVideoEditorForm::viewNeedRefresh()
{
    if (!m_context)
        return;
    const ASVideoSettingsCut* cut = m_context->cutModel();
    ui->sliderFrame->setCutEndValue(cut->endTime());
    ui->sliderFrame->setCutStartValue(cut->startTime());
    ui->sliderFrame->setCutEndValue(cut->endTime());
}

void ASVideoEditorForm::knobValueChanged()
{
    // The knob seeks the player, and the Chapter tab follows the position.
    m_player->seek(ui->sliderFrame->getKnobValue());
    if (m_chapterItem)
        m_chapterItem->setCurrentPosition(ui->sliderFrame->getKnobValue());
}

void ASVideoEditorForm::startKnobValueChanged()
{
    if (!m_context)
        return;
    // The strip's handle writes the cut model directly; the Trim fields then reload, except those
    // being typed in.
    m_context->cutModel()->setStartTime(ui->sliderFrame->getCutStartValue());
    if (m_trimItem)
        m_trimItem->reload();
}

void ASVideoEditorForm::endKnobValueChanged()
{
    if (!m_context)
        return;
    m_context->cutModel()->setEndTime(ui->sliderFrame->getCutEndValue());
    if (m_trimItem)
        m_trimItem->reload();
}

void ASVideoEditorForm::setSliderValue(float position)
{
    // The position is truncated to whole ticks.
    const int64_t ticks = int64_t(position);
    ui->sliderFrame->setknobValue(ticks);
    showTimes(ticks);
    if (m_chapterItem)
        m_chapterItem->setCurrentPosition(ticks);
    updatePlayIcon();
}

void ASVideoEditorForm::showTimes(int64_t position)
{
    m_position = position;
    ui->currentTimeLabel->setText(stringForTime(position));
    ui->totalTimeLabel->setText(QStringLiteral("/ ") + stringForTime(m_duration));
}

void ASVideoEditorForm::updatePlayIcon()
{
    const bool playing = m_player->status() == WendloStatus(3);
    ui->playButton->setIcon(playing ? buttonIcon(":/sources/OtherImg/bo@3x.png", Glyph::Pause)
                                    : buttonIcon(":/sources/OtherImg/kaishi@3x.png", Glyph::Play));
}

void ASVideoEditorForm::playerPlay()
{
    // When the player reports status 2, it is rewound to the start before playing.
    if (m_player->status() == WendloStatus(2))
        m_player->seek(0);
    m_player->play();
    updatePlayIcon();
}

void ASVideoEditorForm::playerPause()
{
    if (m_player->status() == WendloStatus(3))
        m_player->pause(true);
    updatePlayIcon();
}

void ASVideoEditorForm::playerStop()
{
    m_player->stop();
    updatePlayIcon();
}

void ASVideoEditorForm::on_playButton_clicked()
{
    if (m_player->status() == WendloStatus(3))
        playerPause();
    else
        playerPlay();
}

void ASVideoEditorForm::on_stopButton_clicked()
{
    playerStop();
}

void ASVideoEditorForm::on_captureButton_clicked()
{
    if (!m_delegate)
        return;
    m_capturePath = m_delegate->videoCapturePath();
    if (m_capturePath.isEmpty())
        return;
    // The screenshot thread is parented to the form; the path is copied so each capture reports
    // its own path even if m_capturePath changes for a later one.
    auto* thread = new ASScreenShotThread(m_capturePath, m_player, this);
    const QString path = m_capturePath;
    connect(thread, &ASScreenShotThread::screenShotDone, this, [this, path] {
        if (m_delegate)
            m_delegate->videoCaptureFinished(path);
    }, Qt::QueuedConnection);
    // The thread deletes itself once it finishes.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
}

void ASVideoEditorForm::on_cancelButton_clicked()
{
    // The snapshot saved by setupTabs is loaded into a fresh context.
    auto* restored = new ASVideoEditorContext();
    if (!restored->loadFromFile(QFile::encodeName(QDir::toNativeSeparators(snapshotPath())).constData())) {
        // Without a snapshot there is nothing to go back to: keep the edits.
        restored->release();
        close();
        return;
    }
    // The context the form holds is about to be replaced by the host.
    m_playerDelegate->setFiltersActive(false);
    m_pipeline->setActive(false);
    // The restored context goes to the delegate, or is released when no delegate is set.
    if (m_delegate)
        m_delegate->videoCancelEdit(restored);
    else
        restored->release();
    // Closing runs closeEvent, which calls videoSave after a cancel too, on the first close.
    close();
}

void ASVideoEditorForm::on_saveButton_clicked()
{
    close();
}

void ASVideoEditorForm::closeEvent(QCloseEvent* event)
{
    // m_closed makes the stop and videoSave run only once, however many close events arrive.
    if (!m_closed) {
        m_closed = true;
        m_player->stop();
        // The data source is detached before the delegate is told to save.
        m_player->setDataSource(nullptr);
        if (m_delegate)
            m_delegate->videoSave();
    }
    QWidget::closeEvent(event);
}
