#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

#include "ASCriticalSection.h"
#include "ASFilterParameterType.h"
#include "ASObject.h"
#include "ASStorageObject.h"

class ASAudioDescription;
class ASAudioFrame;
class ASChapterModel;
class ASFilterGraph;
class ASScaleFilterGraph;
class ASVideoDescription;
class ASVideoFrame;
class ASVideoSettingCrop;
class ASVideoSettingEffect;
class ASVideoSettingRotate;
class ASVideoSettingSubtitle;
class ASVideoSettingVolume;
class ASVideoSettingWaterMark;
class ASVideoSettingsCut;
class ASVideoSettingsItem;

// Everything the user edits for one media item: the trim range, the chapter
// marks and up to six settings items at fixed positions (crop, rotate,
// watermark, effects, subtitle, volume), plus the filter graphs that apply
// the items to decoded frames. Create with new, free with release().
//
// Threads: setters run on the GUI thread; the two frame entry points run on
// the player's or the conversion's thread. Every video graph change and
// every video frame pass holds the video lock; audio likewise the audio lock.
class ASVideoEditorContext : public ASObject, public ASStorageObject {
public:
    // Item positions.
    enum ItemPosition {
        kCropPosition = 0,
        kRotatePosition = 1,
        kWaterMarkPosition = 2,
        kEffectPosition = 3,
        kSubtitlePosition = 4,
        kVolumePosition = 5,
        kItemPositions = 6,
    };

    ASVideoEditorContext();
    ~ASVideoEditorContext() override;
    ASVideoEditorContext(const ASVideoEditorContext&) = delete;
    ASVideoEditorContext& operator=(const ASVideoEditorContext&) = delete;

    // Sets the item's delegate and appends it (retained) unless an item of
    // the same kind is already held. Kinds go in position order.
    void addSettingItem(ASVideoSettingsItem* item);
    bool hasAdded(const ASVideoSettingsItem* item) const;
    // Borrowed; null past the end.
    ASVideoSettingsItem* getItemWith(int index) const;
    int numOfItems() const;
    // Typed access to the items by position; borrowed, null when missing.
    ASVideoSettingCrop* cropItem() const;
    ASVideoSettingRotate* rotateItem() const;
    ASVideoSettingWaterMark* waterMarkItem() const;
    ASVideoSettingEffect* effectItem() const;
    ASVideoSettingSubtitle* subtitleItem() const;
    ASVideoSettingVolume* volumeItem() const;
    // Creates and adds the missing items up to and including `position`, so
    // that the kind at `position` exists. Returns that item (borrowed).
    ASVideoSettingsItem* ensureItemsUpTo(int position);

    // Borrowed.
    ASVideoSettingsCut* cutModel() const { return m_cut; }
    int numOfChapter() const;
    // Borrowed; null past the end.
    ASChapterModel* chapterWithIndex(int index) const;
    // Appends `chapter` (retained).
    void addChapter(ASChapterModel* chapter);
    void removeChapterAt(int index);
    // Whole seconds of the trim model's total time.
    int64_t durationValue() const;

    // The editor form's redraw request, called after every successful graph
    // rebuild (on the thread of the rebuild).
    void setRefreshHandler(std::function<void()> handler);

    // By default a picture whose size an edit changed (crop, a quarter turn)
    // is fitted back into the decoded size, as the editor's preview shows it.
    // Off: the edited size is kept, and editedVideoSize() tells it.
    void setKeepEditedSize(bool keep) { m_keepEditedSize = keep; }
    bool keepEditedSize() const { return m_keepEditedSize.load(); }
    // The display size frames of `input` come out with (takes
    // keepEditedSize into account).
    void editedVideoSize(const ASVideoDescription& input, int* width, int* height) const;

    // Takes over `frame` and returns a new frame the caller releases (maybe
    // the same object, maybe null). Runs on the player's or conversion's
    // thread.
    ASVideoFrame* graphVideoFrameWith(ASVideoFrame* frame);
    // Takes over `frame`, returns a new frame (maybe the same, maybe null)
    // with the input's pts. Runs on the player's or conversion's thread.
    ASAudioFrame* graphAudioFrameWith(ASAudioFrame* frame);

    // Rebuilds the graph that uses steps of `type` (video false: the audio
    // graph). True when a video graph was rebuilt and configured.
    bool videoNeedUpdateGraph(bool video, ASFilterParameterType type);

    // Why an edit cannot be applied, in words for the user that name it
    // ("the subtitle /x/cues.srt: does not exist", "the crop cannot be
    // applied: ..."); empty while every edit applies. Each graph build sets
    // or clears the reason of its graph; a graph that failed passes frames
    // unchanged, so the editor's preview goes on while a conversion fails
    // with this reason. Any thread.
    QString failureReason() const;
    // Runs blank frames as `video` and `audio` describe them (either may be
    // null) through every graph, as the first frames of a conversion go,
    // then drops the graphs again: the failureReason() of that run, so that
    // an edit that cannot be applied is refused before anything is
    // converted. Not while frames pass.
    QString checkEdits(const ASVideoDescription* video, const ASAudioDescription* audio);

    // Copy the effect / watermark values of `other`, creating the items when
    // this context lacks them.
    void copyEffectFrom(const ASVideoEditorContext* other);
    void copyWaterMarkFrom(const ASVideoEditorContext* other);

    // Section "ASVideoEditorContext_<index>"; false when it is absent.
    bool readFromStorage(ASStorage* storage, int index) override;
    void writeToStorage(ASStorage* storage, int index) override;
    // The editor's snapshot file: the context at index 0. False when the
    // file cannot be written completely (the old file then stays as it
    // was), or is no local regular file (ASLocalPath) or holds no context.
    bool saveToFile(const char* path);
    bool loadFromFile(const char* path);

private:
    struct ScaleBack;

    // The graphs, each with the reason its last build failed.
    enum GraphKind { kMainGraph, kRotateGraph, kWaterMarkGraph, kAudioGraph, kGraphKinds };

    bool rebuildAudioGraph();
    bool rebuildVideoGraph(ASFilterGraph* graph, int position, bool main);
    bool rebuildMainGraph();
    // Fills and configures the graph of the item at `position` (main: of
    // the crop, effect and subtitle items) and keeps the reason it failed.
    // A graph that failed is left without steps. Under the graph's lock.
    bool buildGraph(ASFilterGraph* graph, int position, bool main);
    std::vector<ASVideoSettingsItem*> itemsOfGraph(int position, bool main) const;
    static int graphOf(int position);
    // The items' steps in order; the first item's stepProblem().
    static QString fillGraph(ASFilterGraph* graph, const std::vector<ASVideoSettingsItem*>& items);
    static QString refusedEdit(const ASFilterGraph* graph, const std::vector<ASVideoSettingsItem*>& items);
    // A watermark that would land wholly outside the graph's pictures.
    QString placementProblem(const ASFilterGraph* graph) const;
    ASVideoFrame* runGraph(ASFilterGraph* graph, ASVideoFrame* frame);
    ASVideoFrame* mainPass(ASVideoFrame* frame, bool* dropped);
    ASVideoFrame* rotatePass(ASVideoFrame* frame);
    ASVideoFrame* waterMarkPass(ASVideoFrame* frame);
    ASVideoFrame* scaleBack(ScaleBack& cache, ASVideoFrame* frame, const ASVideoDescription& target);
    void firstVideoFrame(ASVideoFrame* frame);
    void resetGraphs();
    void refreshForm();
    void ensureCopyTargets(bool withEffect);

    ASVideoSettingsCut* m_cut;
    std::vector<ASChapterModel*> m_chapters;
    std::vector<ASVideoSettingsItem*> m_items;
    mutable ASCriticalSection m_videoLock;
    mutable ASCriticalSection m_audioLock;
    ASFilterGraph* m_mainGraph = nullptr;
    ASFilterGraph* m_waterMarkGraph = nullptr;
    ASFilterGraph* m_rotateGraph = nullptr;
    ScaleBack* m_rotateScale = nullptr;
    ScaleBack* m_mainScale = nullptr;
    ASFilterGraph* m_audioGraph = nullptr;
    bool m_deinterlaceToggle = false;
    // Under the video lock, the audio graph's under the audio lock.
    QString m_failures[kGraphKinds];
    std::atomic<bool> m_keepEditedSize{false};
    std::function<void()> m_refresh;
};
