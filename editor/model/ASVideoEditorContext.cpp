/*
 * Holds the edit of one video: settings items kept at fixed positions, chapters and a cut, and
 * turns them into FFmpeg filter graphs. There are four graphs. The main graph takes every item
 * except volume, rotate and watermark; the rotate and watermark items each get a graph of their
 * own, and volume drives the audio graph. A video frame runs main, then rotate, then watermark,
 * and each graph is rebuilt whenever the frame size or audio format changes. A graph that cannot
 * be built leaves a reason in m_failures, which failureReason reports, and m_videoLock and
 * m_audioLock guard the graphs. The edit is written to and read from storage sections, and whole
 * files are saved through a scratch file.
 */
#include "ASVideoEditorContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryFile>

#include <typeinfo>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/mathematics.h>
}

#include "ASAudioDescription.h"
#include "ASAudioFrame.h"
#include "ASBufferSrcParameter.h"
#include "ASChapterModel.h"
#include "ASFilterGraph.h"
#include "ASLocalFile.h"
#include "ASLocalPath.h"
#include "ASScaleFilterGraph.h"
#include "ASStorage.h"
#include "ASStorageFileIO.h"
#include "ASTimebase.h"
#include "ASVideoDescription.h"
#include "ASVideoFrame.h"
#include "ASVideoSettingCrop.h"
#include "ASVideoSettingEffect.h"
#include "ASVideoSettingRotate.h"
#include "ASVideoSettingSubtitle.h"
#include "ASVideoSettingVolume.h"
#include "ASVideoSettingWaterMark.h"
#include "ASVideoSettingsCut.h"

namespace {

const char* const kClassName = "ASVideoEditorContext";

template <class T>
void releaseAndClear(T*& object)
{
    if (object)
        object->release();
    object = nullptr;
}

// The position decides the item type. Any other position gives null.
ASVideoSettingsItem* newItemOfPosition(int position)
{
    switch (position) {
    case ASVideoEditorContext::kCropPosition:
        return new ASVideoSettingCrop();
    case ASVideoEditorContext::kRotatePosition:
        return new ASVideoSettingRotate();
    case ASVideoEditorContext::kWaterMarkPosition:
        return new ASVideoSettingWaterMark();
    case ASVideoEditorContext::kEffectPosition:
        return new ASVideoSettingEffect();
    case ASVideoEditorContext::kSubtitlePosition:
        return new ASVideoSettingSubtitle();
    case ASVideoEditorContext::kVolumePosition:
        return new ASVideoSettingVolume();
    default:
        return nullptr;
    }
}

// A new graph fed by frames described like `frame`.
ASFilterGraph* newGraphFor(const ASVideoFrame* frame)
{
    // The graph's source is described only by the frame's video description; it has no audio.
    return new ASFilterGraph(new ASBufferSrcParameter(frame->getVideoDes(), nullptr));
}

bool sameSize(const ASFilterGraph* graph, const ASVideoFrame* frame)
{
    // A missing graph never counts as the same size, so callers build one.
    return graph && graph->checkSrcWidthHeight(frame->getVideoDes());
}

// The audio graph's source matches the frame's rate, format and channels.
bool sameAudioFormat(const ASFilterGraph* graph, const ASAudioFrame* frame)
{
    const ASAudioDescription* des = graph->srcParameter()->audioDes();
    return des && *des == *frame->getAudioDes();
}

// A new graph with the same source as `graph`.
ASFilterGraph* newGraphLike(const ASFilterGraph* graph)
{
    const ASBufferSrcParameter* source = graph->srcParameter();
    return new ASFilterGraph(new ASBufferSrcParameter(source->videoDes(), source->audioDes()));
}

QString errorText(int error)
{
    // av_strerror writes at most 64 bytes into the buffer, including the terminator.
    char text[64] = {};
    av_strerror(error, text, sizeof text);
    return QString::fromUtf8(text);
}

// A black picture as `des` describes it; null when it describes none.
ASVideoFrame* blankVideoFrame(const ASVideoDescription& des, int64_t pts)
{
    // A size that is not positive or a negative pixel format describes no picture, so no frame is
    // made.
    if (des.getWidth() <= 0 || des.getHeight() <= 0 || des.format() < 0)
        return nullptr;
    AVFrame* frame = av_frame_alloc();
    frame->width = des.getWidth();
    frame->height = des.getHeight();
    frame->format = des.format();
    frame->sample_aspect_ratio = AVRational{des.sampleAspectRatioNum(), des.sampleAspectRatioDen()};
    frame->pts = pts;
    const AVPixelFormat format = AVPixelFormat(frame->format);
    ptrdiff_t linesizes[4] = {};
    if (av_frame_get_buffer(frame, 0) < 0) {
        av_frame_free(&frame);
        return nullptr;
    }
    for (int plane = 0; plane < 4; ++plane)
        linesizes[plane] = frame->linesize[plane];
    // Black is filled at limited (MPEG) range over the buffer that av_frame_get_buffer allocated.
    av_image_fill_black(frame->data, linesizes, format, AVCOL_RANGE_MPEG, frame->width, frame->height);
    // A time base part that is not positive falls back: num to 1, den to 25.
    const AVRational timeBase{des.timeBaseNum() > 0 ? des.timeBaseNum() : 1, des.timeBaseDen() > 0 ? des.timeBaseDen() : 25};
    return new ASVideoFrame(frame, &timeBase);
}

// Silence as `des` describes it; null when it describes none.
ASAudioFrame* blankAudioFrame(const ASAudioDescription& des)
{
    // 1024 samples of silence are made in the description's rate, format and channel count, with a
    // time base of 1/sample rate.
    constexpr int kSamples = 1024;
    if (des.sampleRate() <= 0 || des.channel() <= 0 || des.format() < 0)
        return nullptr;
    auto* frame = new ASAudioFrame(des.sampleRate(), des.format(), kSamples, des.channel(), 0);
    if (!frame->frame()) {
        frame->release();
        return nullptr;
    }
    frame->doSilence();
    frame->setTimeBase(1, des.sampleRate());
    return frame;
}

} // namespace

// Owns one scale graph, which is reused while its input and target stay the same and released when
// the cache is deleted.
struct ASVideoEditorContext::ScaleBack {
    ASScaleFilterGraph* graph = nullptr;
    ~ScaleBack() { releaseAndClear(graph); }
};

// The cut model is created here and released in the destructor; it is never null.
ASVideoEditorContext::ASVideoEditorContext() : m_cut(new ASVideoSettingsCut()) {}

ASVideoEditorContext::~ASVideoEditorContext()
{
    // Graphs are released first, and each item's delegate is cleared so that it no longer calls
    // back into this context.
    resetGraphs();
    for (ASVideoSettingsItem* item : m_items) {
        item->setDelegate(nullptr);
        item->release();
    }
    for (ASChapterModel* chapter : m_chapters)
        chapter->release();
    m_cut->release();
}

void ASVideoEditorContext::addSettingItem(ASVideoSettingsItem* item)
{
    // Only one item of each dynamic type is kept; a second crop, for example, is ignored.
    if (!item || hasAdded(item))
        return;
    // Both locks are held so that no graph being built on either thread sees the item list change.
    ASCriticalSectionLocker video(m_videoLock);
    ASCriticalSectionLocker audio(m_audioLock);
    item->retain();
    item->setDelegate(this);
    m_items.push_back(item);
}

bool ASVideoEditorContext::hasAdded(const ASVideoSettingsItem* item) const
{
    for (const ASVideoSettingsItem* held : m_items) {
        if (typeid(*held) == typeid(*item))
            return true;
    }
    return false;
}

ASVideoSettingsItem* ASVideoEditorContext::getItemWith(int index) const
{
    if (index < 0 || index >= int(m_items.size()))
        return nullptr;
    return m_items[size_t(index)];
}

int ASVideoEditorContext::numOfItems() const { return int(m_items.size()); }

ASVideoSettingCrop* ASVideoEditorContext::cropItem() const
{
    // Positions are indices into m_items. dynamic_cast gives null when the item at that index is
    // of another type.
    return dynamic_cast<ASVideoSettingCrop*>(getItemWith(kCropPosition));
}

ASVideoSettingRotate* ASVideoEditorContext::rotateItem() const
{
    return dynamic_cast<ASVideoSettingRotate*>(getItemWith(kRotatePosition));
}

ASVideoSettingWaterMark* ASVideoEditorContext::waterMarkItem() const
{
    return dynamic_cast<ASVideoSettingWaterMark*>(getItemWith(kWaterMarkPosition));
}

ASVideoSettingEffect* ASVideoEditorContext::effectItem() const
{
    return dynamic_cast<ASVideoSettingEffect*>(getItemWith(kEffectPosition));
}

ASVideoSettingSubtitle* ASVideoEditorContext::subtitleItem() const
{
    return dynamic_cast<ASVideoSettingSubtitle*>(getItemWith(kSubtitlePosition));
}

ASVideoSettingVolume* ASVideoEditorContext::volumeItem() const
{
    return dynamic_cast<ASVideoSettingVolume*>(getItemWith(kVolumePosition));
}

ASVideoSettingsItem* ASVideoEditorContext::ensureItemsUpTo(int position)
{
    // Items are created from the current count up to the position, never past kItemPositions.
    // Example: with 2 items, position 4 creates items 2, 3 and 4.
    for (int p = numOfItems(); p <= position && p < kItemPositions; ++p) {
        ASVideoSettingsItem* item = newItemOfPosition(p);
        addSettingItem(item);
        // addSettingItem takes its own reference, so this drops the one from creation. A refused
        // item is freed here.
        item->release();
    }
    return getItemWith(position);
}

int ASVideoEditorContext::numOfChapter() const { return int(m_chapters.size()); }

ASChapterModel* ASVideoEditorContext::chapterWithIndex(int index) const
{
    if (index < 0 || index >= int(m_chapters.size()))
        return nullptr;
    return m_chapters[size_t(index)];
}

void ASVideoEditorContext::addChapter(ASChapterModel* chapter)
{
    if (!chapter)
        return;
    chapter->retain();
    m_chapters.push_back(chapter);
}

void ASVideoEditorContext::removeChapterAt(int index)
{
    if (index < 0 || index >= int(m_chapters.size()))
        return;
    m_chapters[size_t(index)]->release();
    m_chapters.erase(m_chapters.begin() + index);
}

// The cut's total time is divided by ASTimebase.
int64_t ASVideoEditorContext::durationValue() const { return m_cut->totalTime() / ASTimebase; }

void ASVideoEditorContext::setRefreshHandler(std::function<void()> handler)
{
    // Set under the video lock, which the rebuild paths hold when they call refreshForm.
    ASCriticalSectionLocker video(m_videoLock);
    m_refresh = std::move(handler);
}

void ASVideoEditorContext::refreshForm()
{
    if (m_refresh)
        m_refresh();
}

void ASVideoEditorContext::editedVideoSize(const ASVideoDescription& input, int* width, int* height) const
{
    int w = input.getWidth();
    int h = input.getHeight();
    if (keepEditedSize()) {
        // A crop with a known size sets the size. Its width is divided by the pixel ratio and both
        // sides are rounded down to even. Example: width 1000 at ratio 1.5 gives 666, and height
        // 541 gives 540.
        if (ASVideoSettingCrop* crop = cropItem(); crop && crop->sizeWidth() > 0 && crop->sizeHeight() > 0) {
            const float ratio = crop->pixRatio() > 0.0f ? crop->pixRatio() : 1.0f;
            w = int(crop->frameWidth() / ratio) & ~1;
            h = crop->frameHeight() & ~1;
        }
        // A quarter turn, 90 or 270 degrees, swaps width and height.
        if (ASVideoSettingRotate* rotate = rotateItem(); rotate && (rotate->degrees() == 90 || rotate->degrees() == 270))
            std::swap(w, h);
    }
    *width = w;
    *height = h;
}

// --- graph building -------------------------------------------------------

std::vector<ASVideoSettingsItem*> ASVideoEditorContext::itemsOfGraph(int position, bool main) const
{
    std::vector<ASVideoSettingsItem*> items;
    for (int p = 0; p < int(m_items.size()); ++p) {
        // The main graph takes every item except volume, rotate and watermark. Any other graph
        // takes only the item at its own position.
        const bool mainItem = p != kVolumePosition && p != kRotatePosition && p != kWaterMarkPosition;
        if (main ? mainItem : p == position)
            items.push_back(m_items[size_t(p)]);
    }
    return items;
}

QString ASVideoEditorContext::fillGraph(ASFilterGraph* graph, const std::vector<ASVideoSettingsItem*>& items)
{
    // The graph is emptied, then every item's steps are added in order. Only the first problem an
    // item reports is kept, but later steps are still added.
    graph->clearFilter();
    QString problem;
    for (ASVideoSettingsItem* item : items) {
        for (ASFilterParameter* step : item->filterArr())
            graph->addFilterWithParameter(step);
        if (problem.isEmpty())
            problem = item->stepProblem();
    }
    return problem;
}

// Which of `items` FFmpeg refused in `graph`: each is tried alone on the
// same source, so the message names the edit rather than the chain.
QString ASVideoEditorContext::refusedEdit(const ASFilterGraph* graph, const std::vector<ASVideoSettingsItem*>& items)
{
    // Each item is tried alone in a new graph with the same source. The first one that fails alone
    // is named with its own error. If none fails alone, every item with steps is named, joined by
    // " with ", together with the whole graph's error.
    QStringList names;
    int error = graph->lastError();
    for (ASVideoSettingsItem* item : items) {
        ASFilterGraph* alone = newGraphLike(graph);
        fillGraph(alone, {item});
        if (alone->numberOfFilters() > 0 && !alone->configGraph()) {
            names = QStringList{item->editName()};
            error = alone->lastError();
            alone->release();
            break;
        }
        if (alone->numberOfFilters() > 0)
            names << item->editName();
        alone->release();
    }
    return QStringLiteral("%1 cannot be applied: %2").arg(names.join(QStringLiteral(" with ")), errorText(error));
}

QString ASVideoEditorContext::placementProblem(const ASFilterGraph* graph) const
{
    const ASVideoSettingWaterMark* mark = waterMarkItem();
    const ASVideoDescription* des = graph->srcParameter()->videoDes();
    if (!mark || !des || !mark->enableWaterMark() || mark->imageWaterMark() == ASWaterMarkNone)
        return QString();
    const QRect rect = mark->imageFrame();
    // A watermark counts as misplaced only when its rectangle shares no pixel with the picture.
    if (rect.intersects(QRect(0, 0, des->getWidth(), des->getHeight())))
        return QString();
    return QStringLiteral("%1: its rectangle %2,%3 %4x%5 lies wholly outside the %6x%7 picture")
        .arg(mark->editName())
        .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())
        .arg(des->getWidth()).arg(des->getHeight());
}

bool ASVideoEditorContext::buildGraph(ASFilterGraph* graph, int position, bool main)
{
    const std::vector<ASVideoSettingsItem*> items = itemsOfGraph(position, main);
    // Each graph has one failure slot, and a rebuild overwrites it, so a later successful rebuild
    // clears an older reason.
    QString& failure = m_failures[main ? kMainGraph : graphOf(position)];
    failure = fillGraph(graph, items);
    if (failure.isEmpty() && position == kWaterMarkPosition)
        failure = placementProblem(graph);
    if (failure.isEmpty() && graph->numberOfFilters() > 0 && !graph->configGraph())
        failure = refusedEdit(graph, items);
    if (failure.isEmpty())
        return true;
    // A failed graph is left with no filters, so it passes frames unchanged; the recorded failure
    // is what stops the output.
    graph->clearFilter();
    return false;
}

int ASVideoEditorContext::graphOf(int position)
{
    switch (position) {
    case kRotatePosition:
        return kRotateGraph;
    case kWaterMarkPosition:
        return kWaterMarkGraph;
    case kVolumePosition:
        return kAudioGraph;
    default:
        return kMainGraph;
    }
}

bool ASVideoEditorContext::rebuildVideoGraph(ASFilterGraph* graph, int position, bool main)
{
    ASCriticalSectionLocker video(m_videoLock);
    if (!graph || !buildGraph(graph, position, main))
        return false;
    refreshForm();
    return true;
}

bool ASVideoEditorContext::rebuildMainGraph()
{
    ASCriticalSectionLocker video(m_videoLock);
    // No main graph exists until the first frame arrives, so there is nothing to rebuild yet and
    // the call succeeds.
    if (!m_mainGraph)
        return true;
    return rebuildVideoGraph(m_mainGraph, -1, true);
}

bool ASVideoEditorContext::rebuildAudioGraph()
{
    ASCriticalSectionLocker audio(m_audioLock);
    return m_audioGraph && buildGraph(m_audioGraph, kVolumePosition, false);
}

bool ASVideoEditorContext::videoNeedUpdateGraph(bool video, ASFilterParameterType type)
{
    // A change to audio rebuilds the audio graph; the result is always false in that case.
    if (!video) {
        rebuildAudioGraph();
        return false;
    }
    ASCriticalSectionLocker lock(m_videoLock);
    switch (type) {
    case ASFilterParameterTypeDeinterlace:
        // The flag flips on each deinterlace change. mainPass uses it to drop the deinterlacer
        // once it stops giving out pictures.
        m_deinterlaceToggle = !m_deinterlaceToggle;
        return rebuildMainGraph();
    case ASFilterParameterTypeRotate:
    case ASFilterParameterTypeFlipH:
    case ASFilterParameterTypeFlipV:
        return rebuildVideoGraph(m_rotateGraph, kRotatePosition, false);
    case ASFilterParameterTypeOverlay:
        return rebuildVideoGraph(m_waterMarkGraph, kWaterMarkPosition, false);
    default:
        return rebuildMainGraph();
    }
}

// --- frame passes -----------------------------------------------------------

ASVideoFrame* ASVideoEditorContext::runGraph(ASFilterGraph* graph, ASVideoFrame* frame)
{
    // An invalid or empty graph hands the frame back untouched.
    if (!graph->valid() || graph->numberOfFilters() == 0)
        return frame;
    if (!graph->sendFrame(frame)) {
        // A frame the graph refused keeps its picture: pass it on unedited.
        if (frame->frame() && frame->frame()->buf[0])
            return frame;
        frame->release();
        return nullptr;
    }
    // The frame is released once it has been sent. receiveFrame can give null while the graph
    // holds pictures back.
    frame->release();
    return static_cast<ASVideoFrame*>(graph->receiveFrame());
}

ASVideoFrame* ASVideoEditorContext::scaleBack(ScaleBack& cache, ASVideoFrame* frame, const ASVideoDescription& target)
{
    const ASVideoDescription* input = frame->getVideoDes();
    // The scale graph is rebuilt when the input or the target changes. If it cannot be set up, the
    // frame goes on unscaled.
    if (!cache.graph || !cache.graph->checkInputOutput(*input, target)) {
        releaseAndClear(cache.graph);
        cache.graph = new ASScaleFilterGraph(*input, target, false);
        if (!cache.graph->setUpFilters(nullptr)) {
            releaseAndClear(cache.graph);
            return frame;
        }
    }
    if (!cache.graph->sendFrame(frame))
        return frame;
    frame->release();
    return cache.graph->receiveFrame();
}

void ASVideoEditorContext::firstVideoFrame(ASVideoFrame* frame)
{
    // A crop with no size yet takes the display size of the first frame.
    if (ASVideoSettingCrop* crop = cropItem(); crop && (crop->sizeWidth() == 0 || crop->sizeHeight() == 0)) {
        crop->setSizeWidth(frame->getVideoDes()->displayWidth());
        crop->setSizeHeight(frame->getVideoDes()->displayHeight());
    }
    // The main graph is remade from this frame, so its source matches the frame's size.
    releaseAndClear(m_mainGraph);
    m_mainGraph = newGraphFor(frame);
    rebuildVideoGraph(m_mainGraph, -1, true);
}

ASVideoFrame* ASVideoEditorContext::mainPass(ASVideoFrame* frame, bool* dropped)
{
    *dropped = false;
    // With no filters, the frame passes and is not counted as dropped.
    if (m_mainGraph->numberOfFilters() == 0)
        return frame;
    // The input description is copied first, because runGraph releases the frame.
    const ASVideoDescription input(*frame->getVideoDes());
    ASVideoFrame* out = runGraph(m_mainGraph, frame);
    if (!out) {
        // When no picture comes out and deinterlacing is on, the deinterlacer is removed. If what
        // remains will not configure, the graph is emptied.
        if (m_deinterlaceToggle) {
            m_mainGraph->deleteFilter(ASFilterParameterTypeDeinterlace);
            if (m_mainGraph->numberOfFilters() > 0 && !m_mainGraph->configGraph())
                m_mainGraph->clearFilter();
            refreshForm();
        }
        *dropped = true;
        return nullptr;
    }
    const ASVideoDescription* output = out->getVideoDes();
    // Without keepEditedSize the output is scaled back to the input's display size. Example: a
    // 1920x1080 frame cropped to 1280x720 comes out at 1920x1080.
    if (!keepEditedSize() &&
        (output->displayWidth() != input.displayWidth() || output->displayHeight() != input.displayHeight())) {
        if (!m_mainScale)
            m_mainScale = new ScaleBack();
        out = scaleBack(*m_mainScale, out, input);
    }
    return out;
}

ASVideoFrame* ASVideoEditorContext::rotatePass(ASVideoFrame* frame)
{
    ASVideoSettingRotate* rotate = rotateItem();
    if (!rotate)
        return frame;
    // A new frame size rebuilds the rotate graph, and the rotate item is first given that size.
    if (!sameSize(m_rotateGraph, frame)) {
        releaseAndClear(m_rotateGraph);
        rotate->setWidth(frame->getVideoDes()->getWidth());
        rotate->setHeight(frame->getVideoDes()->getHeight());
        m_rotateGraph = newGraphFor(frame);
        buildGraph(m_rotateGraph, kRotatePosition, false);
    }
    if (m_rotateGraph->numberOfFilters() == 0)
        return frame;
    const ASVideoDescription input(*frame->getVideoDes());
    ASVideoFrame* out = runGraph(m_rotateGraph, frame);
    const int degrees = rotate->degrees();
    // Without keepEditedSize, a quarter turn that changed the display height is scaled back to the
    // input size.
    if (out && !keepEditedSize() && (degrees == 90 || degrees == 270) &&
        out->getVideoDes()->displayHeight() != input.displayHeight()) {
        if (!m_rotateScale)
            m_rotateScale = new ScaleBack();
        out = scaleBack(*m_rotateScale, out, input);
    }
    return out;
}

ASVideoFrame* ASVideoEditorContext::waterMarkPass(ASVideoFrame* frame)
{
    // With no watermark item the frame passes; otherwise its graph follows the frame size like the
    // rotate graph.
    if (!waterMarkItem())
        return frame;
    if (!sameSize(m_waterMarkGraph, frame)) {
        releaseAndClear(m_waterMarkGraph);
        m_waterMarkGraph = newGraphFor(frame);
        buildGraph(m_waterMarkGraph, kWaterMarkPosition, false);
    }
    return runGraph(m_waterMarkGraph, frame);
}

ASVideoFrame* ASVideoEditorContext::graphVideoFrameWith(ASVideoFrame* frame)
{
    if (!frame)
        return nullptr;
    // A frame with no AVFrame or no description is released and dropped.
    if (!frame->frame() || !frame->getVideoDes()) {
        frame->release();
        return nullptr;
    }
    ASCriticalSectionLocker video(m_videoLock);
    // The main graph is built on the first frame, and again whenever the size changes.
    if (!m_mainGraph || !sameSize(m_mainGraph, frame))
        firstVideoFrame(frame);
    bool dropped = false;
    // The passes run in order: main, then rotate, then watermark. A null from any pass ends the
    // chain.
    frame = mainPass(frame, &dropped);
    if (!frame)
        return nullptr;
    frame = rotatePass(frame);
    if (!frame)
        return nullptr;
    return waterMarkPass(frame);
}

ASAudioFrame* ASVideoEditorContext::graphAudioFrameWith(ASAudioFrame* frame)
{
    if (!frame)
        return nullptr;
    if (!frame->frame() || !frame->getAudioDes()) {
        frame->release();
        return nullptr;
    }
    ASCriticalSectionLocker audio(m_audioLock);
    AVFrame* av = frame->frame();
    const int64_t pts = av->pts;
    // Without a time base, the stamps are taken to count samples.
    const AVRational timeBase = frame->timeBase() ? *frame->timeBase() : AVRational{1, av->sample_rate};
    // A change of rate, format or channels rebuilds the audio graph from this frame's description.
    if (!m_audioGraph || !sameAudioFormat(m_audioGraph, frame)) {
        releaseAndClear(m_audioGraph);
        m_audioGraph = new ASFilterGraph(new ASBufferSrcParameter(nullptr, frame->getAudioDes()));
        rebuildAudioGraph();
    }
    // With an empty or invalid graph the frame comes back with its pts as given.
    if (m_audioGraph->numberOfFilters() == 0 || !m_audioGraph->valid())
        return frame;
    // The buffer source counts in samples; timed filters (fades) need the
    // pts in that unit whatever the stream's time base.
    if (pts != AV_NOPTS_VALUE && av->sample_rate > 0 && timeBase.num > 0 && timeBase.den > 0)
        av->pts = av_rescale_q(pts, timeBase, AVRational{1, av->sample_rate});
    // A frame the graph refused that still has data is passed on unedited, with its original pts
    // back.
    const bool sent = m_audioGraph->sendFrame(frame);
    if (!sent && frame->frame()->buf[0]) {
        frame->frame()->pts = pts;
        return frame;
    }
    frame->release();
    // The output is given the frame's own time base and pts back. Example: pts 2000 at 1/1000
    // enters a 48000 Hz graph as 96000 and leaves as 2000 at 1/1000.
    ASAudioFrame* out = sent ? static_cast<ASAudioFrame*>(m_audioGraph->receiveFrame()) : nullptr;
    if (out) {
        out->setTimeBase(timeBase.num, timeBase.den);
        out->setFramePts(pts);
    }
    return out;
}

// --- copying ----------------------------------------------------------------

void ASVideoEditorContext::ensureCopyTargets(bool withEffect)
{
    // Items are created up to the effect position, or only up to the watermark position.
    ensureItemsUpTo(withEffect ? kEffectPosition : kWaterMarkPosition);
}

void ASVideoEditorContext::copyEffectFrom(const ASVideoEditorContext* other)
{
    // Nothing happens when the other context is null, is this one, or has no effect item.
    if (!other || other == this || !other->effectItem())
        return;
    // An existing effect is copied under the video lock and the main graph is rebuilt. Otherwise
    // the items are created first, and no graph is rebuilt here.
    if (ASVideoSettingEffect* effect = effectItem()) {
        ASCriticalSectionLocker video(m_videoLock);
        effect->copyVob(other->effectItem());
        rebuildMainGraph();
        return;
    }
    ensureCopyTargets(true);
    if (ASVideoSettingEffect* effect = effectItem())
        effect->copyVob(other->effectItem());
}

void ASVideoEditorContext::copyWaterMarkFrom(const ASVideoEditorContext* other)
{
    if (!other || other == this || !other->waterMarkItem())
        return;
    if (ASVideoSettingWaterMark* mark = waterMarkItem()) {
        ASCriticalSectionLocker video(m_videoLock);
        mark->copyMarkVob(other->waterMarkItem());
        rebuildVideoGraph(m_waterMarkGraph, kWaterMarkPosition, false);
        return;
    }
    ensureCopyTargets(false);
    if (ASVideoSettingWaterMark* mark = waterMarkItem())
        mark->copyMarkVob(other->waterMarkItem());
}

// --- persistence ----------------------------------------------------------

void ASVideoEditorContext::resetGraphs()
{
    // Both locks are held, so neither frame path runs while its graphs are released.
    ASCriticalSectionLocker video(m_videoLock);
    ASCriticalSectionLocker audio(m_audioLock);
    releaseAndClear(m_mainGraph);
    releaseAndClear(m_waterMarkGraph);
    releaseAndClear(m_rotateGraph);
    // Deleting a ScaleBack releases its scale graph.
    delete m_rotateScale;
    m_rotateScale = nullptr;
    delete m_mainScale;
    m_mainScale = nullptr;
    releaseAndClear(m_audioGraph);
    // After a reset, all graphs are gone, the deinterlace flag is off and failureReason is empty.
    m_deinterlaceToggle = false;
    for (QString& failure : m_failures)
        failure.clear();
}

QString ASVideoEditorContext::failureReason() const
{
    ASCriticalSectionLocker video(m_videoLock);
    ASCriticalSectionLocker audio(m_audioLock);
    // The first non-empty reason in graph order is returned.
    for (const QString& failure : m_failures) {
        if (!failure.isEmpty())
            return failure;
    }
    return QString();
}

QString ASVideoEditorContext::checkEdits(const ASVideoDescription* video, const ASAudioDescription* audio)
{
    // A deinterlacer holds its first picture back: the passes after the
    // main one see only a picture that comes out.
    constexpr int kBlankPictures = 3;
    // Up to three black pictures, stamped 0, 1 and 2, go through every pass. The loop stops when
    // one comes out or a failure is recorded.
    for (int k = 0; video && k < kBlankPictures && failureReason().isEmpty(); ++k) {
        ASVideoFrame* out = graphVideoFrameWith(blankVideoFrame(*video, k));
        if (out) {
            out->release();
            break;
        }
    }
    if (audio) {
        // One silent frame goes through the audio graph.
        if (ASAudioFrame* out = graphAudioFrameWith(blankAudioFrame(*audio)))
            out->release();
    }
    const QString reason = failureReason();
    // The graphs are reset afterwards, so the check leaves no graphs or failures behind; only its
    // reason is returned.
    resetGraphs();
    return reason;
}

bool ASVideoEditorContext::readFromStorage(ASStorage* storage, int index)
{
    const std::string section = sectionName(kClassName, index);
    if (!storage->startReadSection(section.c_str()))
        return false;
    // The graphs are reset before the locks are taken, because resetGraphs takes both locks
    // itself.
    resetGraphs();
    ASCriticalSectionLocker video(m_videoLock);
    ASCriticalSectionLocker audio(m_audioLock);
    m_cut->readFromStorage(storage, 0);
    for (ASChapterModel* chapter : m_chapters)
        chapter->release();
    m_chapters.clear();
    readEach(storage, m_chapters);
    for (ASVideoSettingsItem* item : m_items) {
        item->setDelegate(nullptr);
        item->release();
    }
    m_items.clear();
    // Every position is tried in turn. An item whose read fails is not added, so the items after
    // it sit at lower indices.
    for (int p = 0; p < kItemPositions; ++p) {
        ASVideoSettingsItem* item = newItemOfPosition(p);
        // addSettingItem takes its own reference, so an item that was not added is freed here.
        if (item->readFromStorage(storage, p))
            addSettingItem(item);
        item->release();
    }
    storage->endReadSection(section.c_str());
    return true;
}

void ASVideoEditorContext::writeToStorage(ASStorage* storage, int index)
{
    const std::string section = sectionName(kClassName, index);
    storage->startSection(section.c_str());
    m_cut->writeToStorage(storage, 0);
    writeEach(storage, m_chapters);
    writeEach(storage, m_items);
    storage->endSection(section.c_str());
}

// The file is written whole under a scratch name, and only then takes the
// place of the old one: a full disk leaves the old file, not a cut one that
// no longer reads as an edit. A device or FIFO of that name is not written
// into.
bool ASVideoEditorContext::saveToFile(const char* path)
{
    // A device or FIFO with that name is refused before anything is written.
    if (ASLocalFile::isOtherThanFile(path))
        return false;
    const QString target = QFile::decodeName(path);
    // The scratch file goes in the target's folder, named from the ".edit-XXXXXX" pattern.
    // QTemporaryFile removes it when it is destroyed.
    QTemporaryFile scratch(QFileInfo(target).absoluteDir().filePath(QStringLiteral(".edit-XXXXXX")));
    if (!scratch.open())
        return false;
    // The scratch file is closed so the storage can write it by name, then reopened to read the
    // result back.
    scratch.close();
    const QByteArray scratchName = QFile::encodeName(scratch.fileName());
    auto* io = new ASStorageFileIO(scratchName.constData(), true);
    ASStorage* storage = new ASStorage(io);
    writeToStorage(storage, 0);
    storage->endWrite();
    storage->release();
    // The write failure is read only after the storage has finished writing and has been released.
    const bool written = !io->writeFailed();
    io->release();
    if (!written || !scratch.open())
        return false;
    QSaveFile out(target);
    // QSaveFile replaces the target only on commit. A short write or a failed commit leaves the
    // old file in place.
    return out.open(QIODevice::WriteOnly) && out.write(scratch.readAll()) == scratch.size() && out.commit();
}

bool ASVideoEditorContext::loadFromFile(const char* path)
{
    // Edit files follow the rule of every file an edit names.
    if (ASLocalPath::resolve(QFile::decodeName(path), nullptr).isEmpty())
        return false;
    ASStorageIO* io = new ASStorageFileIO(path, false);
    ASStorage* storage = new ASStorage(io);
    io->release();
    // The read fails when the file has no section for index 0.
    const bool read = readFromStorage(storage, 0);
    storage->release();
    return read;
}
