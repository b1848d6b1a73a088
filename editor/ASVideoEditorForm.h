#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

#include "ASSliderFrameDelegate.h"

namespace Ui {
class ASVideoEditorForm;
}

class ASCropView;
class ASCropViewItem;
class ASChapterViewItem;
class ASDemuxerSource;
class ASEditorPlayerDelegate;
class ASEditorPreviewPipeline;
class ASEditorSourceItem;
class ASEffectViewItem;
class ASRotateViewItem;
class ASSliderFrame;
class ASSubtitleViewItem;
class ASTrimViewItem;
class ASVideoEditorContext;
class ASVideoEditorFormDelegate;
class ASVideoPlayerControl;
class ASVideoWidget;
class ASVolumeViewItem;
class ASWaterMarkView;
class ASWaterMarkViewItem;
class QTabWidget;

// The modal editor window: the media item twice (left the original, right
// the output through the editing context), the timeline strip with trim
// handles and one tab per settings kind. The host hands it a demuxer source
// and a context, chooses the tabs and hears back through an
// ASVideoEditorFormDelegate. GUI thread.
class ASVideoEditorForm : public QWidget, public ASSliderFrameDelegate {
    Q_OBJECT
public:
    // Height of each preview surface, and the margin above them.
    static constexpr int kSurfaceHeight = 315;
    static constexpr int kTopMargin = 30;

    explicit ASVideoEditorForm(QWidget* parent = nullptr);
    ~ASVideoEditorForm() override;

    // Not owned.
    void setDelegate(ASVideoEditorFormDelegate* delegate) { m_delegate = delegate; }
    // Plays `source` (retained while the form lives) and edits `context`
    // (retained while the form lives; the host keeps ownership).
    void setSourceItem(ASDemuxerSource* source, ASVideoEditorContext* context);
    // The host's tabs: Trim, Crop, Rotate, WaterMark, Effects, Subtitle
    // (only with `withSubtitles`; the model is added either way), Volume.
    // Saves the snapshot that Cancel restores and activates the filters.
    void jtsetupFilterTab(bool withSubtitles);
    // Every tab, with Chapter before Volume.
    void setupFilterTab();

    void setSelectItemWith(int index);
    // A display name of ASLanguageMgr::supportLanguage().
    void setLanguage(const QString& language);
    // Work folder of the snapshot, the text watermark and the subtitles
    // folder; created when missing.
    void setCachePath(const QString& folder);
    QString workFolder() const;
    QString snapshotPath() const;

    void effectItemApplytoall();
    void waterMarkItemApplytoall();
    // Redraws the current frame (the output preview picks up the edit).
    void videoNeedRefreshFrame();
    // Moves the strip's trim handles to the trim model.
    void viewNeedRefresh();

    // The picture's rectangle inside `surface` (parent coordinates) and the
    // display scale (surface pixels per picture pixel) in *scale.
    static QRect cropFrameWith(int pictureWidth, int pictureHeight, double* scale, const QRect& surface);

    // ASSliderFrameDelegate
    void knobValueChanged() override;
    void startKnobValueChanged() override;
    void endKnobValueChanged() override;

    // Parts, for the host and tests (borrowed).
    ASVideoPlayerControl* playerControl() const { return m_player; }
    ASVideoWidget* originalSurface() const { return m_original; }
    ASVideoWidget* outputSurface() const { return m_output; }
    ASCropView* cropView() const { return m_cropView; }
    ASWaterMarkView* waterMarkView() const { return m_waterMarkView; }
    ASSliderFrame* sliderFrame() const;
    QTabWidget* tabWidget() const;
    ASVideoEditorContext* context() const { return m_context; }
    bool filtersActive() const;
    ASTrimViewItem* trimItem() const { return m_trimItem; }
    ASCropViewItem* cropItem() const { return m_cropItem; }
    ASRotateViewItem* rotateItem() const { return m_rotateItem; }
    ASWaterMarkViewItem* waterMarkItem() const { return m_waterMarkItem; }
    ASEffectViewItem* effectItem() const { return m_effectItem; }
    ASSubtitleViewItem* subtitleItem() const { return m_subtitleItem; }
    ASVolumeViewItem* volumeItem() const { return m_volumeItem; }

    static QString stringForTime(int64_t ticks);

    // Re-applies every translated text (the language manager's signal).
    void on_language_changed();

public slots:
    void playerPlay();
    void playerPause();
    void playerStop();
    void setSliderValue(float position);

private slots:
    void on_playButton_clicked();
    void on_stopButton_clicked();
    void on_captureButton_clicked();
    void on_cancelButton_clicked();
    void on_saveButton_clicked();
    void on_tabWidget_currentChanged(int index);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Gives the source back to the host as it came.
    void releaseSource();
    void setupTabs(bool withSubtitles, bool withChapters);
    void addTrimItem();
    void addCropItem();
    void addRotateItem();
    void addWaterMarkItem();
    void addEffectItem();
    void addSubtitleItem(bool shown);
    void addChapterItem();
    void addVolumeItem();
    void layoutSurfaces();
    void placeOverlays();
    void retitleTabs();
    void updatePlayIcon();
    void showTimes(int64_t position);
    void saveSnapshot();
    void requestRefresh();

    std::unique_ptr<Ui::ASVideoEditorForm> ui;
    ASVideoWidget* m_original;
    ASVideoWidget* m_output;
    ASVideoPlayerControl* m_player;
    std::unique_ptr<ASEditorPreviewPipeline> m_pipeline;
    std::unique_ptr<ASEditorPlayerDelegate> m_playerDelegate;
    ASCropView* m_cropView;
    ASWaterMarkView* m_waterMarkView;
    ASVideoEditorContext* m_context = nullptr;
    ASDemuxerSource* m_source = nullptr;
    // The host's setting, given back with the source.
    bool m_sourceSkippedBeforeSeekTarget = false;
    std::unique_ptr<ASEditorSourceItem> m_sourceItem;
    ASVideoEditorFormDelegate* m_delegate = nullptr;
    QString m_capturePath;
    QString m_cachePath;
    QString m_title;
    bool m_hostMode = false;
    bool m_closed = false;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    int64_t m_duration = 0;
    int64_t m_position = 0;
    ASTrimViewItem* m_trimItem = nullptr;
    ASCropViewItem* m_cropItem = nullptr;
    ASRotateViewItem* m_rotateItem = nullptr;
    ASWaterMarkViewItem* m_waterMarkItem = nullptr;
    ASEffectViewItem* m_effectItem = nullptr;
    ASSubtitleViewItem* m_subtitleItem = nullptr;
    ASChapterViewItem* m_chapterItem = nullptr;
    ASVolumeViewItem* m_volumeItem = nullptr;
};
