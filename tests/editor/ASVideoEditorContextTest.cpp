/*
 * Exercises ASVideoEditorContext, which holds the edit items and runs video and audio frames
 * through filter graphs built from them. Items are created up to a position with ensureItemsUpTo
 * and changed through their setters. The next call to graphVideoFrameWith or graphAudioFrameWith
 * then runs the frame through graphs that reflect the change. Other tests cover writing the
 * context to storage and reading it back, the reasons named for edits that cannot be applied,
 * snapshots that fail part way, copying items between contexts, and the picture rendered for a
 * text watermark.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <atomic>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>

#include "ASChapterModel.h"
#include "ASStorage.h"
#include "ASVideoDescription.h"
#include "ASVideoEditorContext.h"
#include "ASVideoSettingCrop.h"
#include "ASVideoSettingEffect.h"
#include "ASVideoSettingRotate.h"
#include "ASVideoSettingSubtitle.h"
#include "ASVideoSettingVolume.h"
#include "ASVideoSettingWaterMark.h"
#include "ASVideoSettingsCut.h"
#include "ASWaterMarkTextImage.h"
#include "EditorTestKit.h"
#include "QuenraTestMedia.h"
#include "StorageTestFile.h"

using namespace editortest;

namespace {

// Returns a fresh context holding every item up to `position`.
Ref<ASVideoEditorContext> contextUpTo(int position)
{
    Ref<ASVideoEditorContext> context(new ASVideoEditorContext());
    context->ensureItemsUpTo(position);
    return context;
}

// A 32x16 opaque red PNG at `path`.
void writeLogo(const std::string& path)
{
    QImage logo(32, 16, QImage::Format_ARGB32);
    logo.fill(QColor(255, 0, 0));
    // ASSERT in a void helper only returns from the helper; the calling test goes on, and the
    // failure still shows in its result.
    ASSERT_TRUE(logo.save(QString::fromStdString(path), "PNG")) << path;
}

} // namespace

TEST(ASVideoEditorContextTest, DefaultItemsPassFramesUnchanged)
{
    Ref<ASVideoEditorContext> context = contextUpTo(ASVideoEditorContext::kVolumePosition);
    // Three frames go through the same graph. Items at their defaults must keep the 320x240 size
    // and leave every plane byte of each frame unchanged.
    for (int k = 0; k < 3; ++k) {
        Ref<ASVideoFrame> in(makeFrame(320, 240, k, 90, 40, 30));
        const std::vector<uint8_t> before = planes(in.get());
        Ref<ASVideoFrame> out(context->graphVideoFrameWith(in.release()));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->frame()->width, 320);
        EXPECT_EQ(out->frame()->height, 240);
        EXPECT_EQ(planes(out.get()), before);
    }
    // The first frame's width is stored into the crop item.
    EXPECT_EQ(context->cropItem()->sizeWidth(), 320) << "the first frame sizes the crop";
    Ref<ASAudioFrame> audio(context->graphAudioFrameWith(makeAudio(0)));
    ASSERT_TRUE(audio);
    // The first sample comes out at 0.5, unchanged by the default volume.
    EXPECT_FLOAT_EQ(firstSample(audio.get()), 0.5f);
    // A null frame gives a null result.
    EXPECT_EQ(context->graphVideoFrameWith(nullptr), nullptr);
}

TEST(ASVideoEditorContextTest, SetterOnALiveGraphChangesTheNextFrame)
{
    Ref<ASVideoEditorContext> context = contextUpTo(ASVideoEditorContext::kEffectPosition);
    // The first frame builds the graph; the brightness set after it must reach the next frame
    // without a new context.
    Ref<ASVideoFrame> plain(context->graphVideoFrameWith(makeFrame(320, 240, 0, 100)));
    ASSERT_TRUE(plain);
    context->effectItem()->setBrightness(50);
    Ref<ASVideoFrame> bright(context->graphVideoFrameWith(makeFrame(320, 240, 1, 100)));
    ASSERT_TRUE(bright);
    // Brightness 50 must raise the mean luma by more than 40, and videoNeedUpdateGraph must answer
    // true for the eq parameter type.
    EXPECT_GT(meanLuma(bright.get()), meanLuma(plain.get()) + 40);
    EXPECT_TRUE(context->videoNeedUpdateGraph(true, ASFilterParameterTypeEq));
}

TEST(ASVideoEditorContextTest, CropIsFittedBackUnlessTheEditedSizeIsKept)
{
    // The same crop runs twice, once with the edited size dropped and once with it kept.
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "fitted back");
        Ref<ASVideoEditorContext> context = contextUpTo(ASVideoEditorContext::kCropPosition);
        context->setKeepEditedSize(keep);
        ASVideoSettingCrop* crop = context->cropItem();
        crop->setSizeWidth(320);
        crop->setSizeHeight(240);
        crop->setCropRatio(ASCrop_RatioFree);
        crop->setFrameWidth(160);
        crop->setFrameHeight(120);
        crop->setFrameLeft(0);
        crop->setFrameTop(120);  // the upper left quarter
        // The marker lies in the cropped part, so its place in the output shows whether the
        // picture was scaled back up.
        Ref<ASVideoFrame> out(context->graphVideoFrameWith(makeFrame(320, 240, 0, 60, 8, 8)));
        ASSERT_TRUE(out);
        Ref<ASVideoFrame> sample(makeFrame(320, 240, 0));
        ASVideoDescription input(sample->frame(), nullptr);
        int width = 0, height = 0;
        // editedVideoSize works out the output size from an input description alone, and it must
        // agree with the frame the graph made.
        context->editedVideoSize(input, &width, &height);
        // Kept, the output is the 160x120 crop itself; fitted back, it is scaled to the 320x240
        // input.
        EXPECT_EQ(out->frame()->width, keep ? 160 : 320);
        EXPECT_EQ(out->frame()->height, keep ? 120 : 240);
        EXPECT_EQ(width, out->frame()->width);
        EXPECT_EQ(height, out->frame()->height);
        int cx = 0, cy = 0;
        findMarker(out.get(), &cx, &cy);
        // The marker at (8..15, 8..15) doubles its distance from the corner
        // when the quarter is fitted back to the whole picture.
        EXPECT_NEAR(cx, keep ? 12 : 24, 3);
        EXPECT_NEAR(cy, keep ? 12 : 24, 3);
    }
}

TEST(ASVideoEditorContextTest, QuarterTurnMovesTheMarkerClockwise)
{
    Ref<ASVideoEditorContext> context = contextUpTo(ASVideoEditorContext::kRotatePosition);
    // The edited size is kept, so the output takes the turned size 240x320.
    context->setKeepEditedSize(true);
    context->rotateItem()->setDegrees(90);
    Ref<ASVideoFrame> out(context->graphVideoFrameWith(makeFrame(320, 240, 0, 60, 20, 8)));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->frame()->width, 240);
    EXPECT_EQ(out->frame()->height, 320);
    // A clockwise quarter turn of a 320x240 picture sends (x, y) to (239 - y, x). The marker's
    // centre near (24, 12) therefore goes to (227, 24).
    int cx = 0, cy = 0;
    findMarker(out.get(), &cx, &cy);
    // (24, 12) near the top left goes to the top right.
    EXPECT_NEAR(cx, 240 - 1 - 12, 3);
    EXPECT_NEAR(cy, 24, 3);

    // With the horizontal flip added, x 227 mirrors to 239 - 227 = 12.
    context->rotateItem()->setHFlip(true);
    Ref<ASVideoFrame> flipped(context->graphVideoFrameWith(makeFrame(320, 240, 1, 60, 20, 8)));
    ASSERT_TRUE(flipped);
    findMarker(flipped.get(), &cx, &cy);
    EXPECT_NEAR(cx, 12, 3);
}

TEST(ASVideoEditorContextTest, WaterMarkImageWithAwkwardPathsChangesOnlyItsRectangle)
{
    const std::string folder = QuenraTestMedia::scratchPath("marks");
    QDir().mkpath(QString::fromStdString(folder));
    // The names hold a space and the characters that FFmpeg filter strings treat as separators or
    // escapes: comma, semicolon, quote, colon, brackets, equals sign and backslash. The path must
    // still reach the filter intact.
    const char* names[] = {"plain.png", "with space.png", "a,b;c.png", "it's.png", "col:on.png", "br[ack]et=s.png",
                           "back\\slash.png"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name;
        writeLogo(path);
        Ref<ASVideoEditorContext> context = contextUpTo(ASVideoEditorContext::kWaterMarkPosition);
        ASVideoSettingWaterMark* mark = context->waterMarkItem();
        mark->setImageWaterMark(ASWaterMarkImage);
        mark->setImagePath(QString::fromStdString(path));
        // The 32x16 logo is placed at 40,20 in a 64x32 rectangle. With transparency 100, every
        // luma byte inside it must differ from the input.
        mark->imageFrameChange(QRect(40, 20, 64, 32));
        mark->setTransparency(100);
        mark->setEnableWaterMark(true);
        Ref<ASVideoFrame> in(makeFrame(320, 240, 0, 100));
        const std::vector<uint8_t> before = planes(in.get());
        Ref<ASVideoFrame> out(context->graphVideoFrameWith(in.release()));
        ASSERT_TRUE(out);
        const AVFrame* av = out->frame();
        // The output is indexed by its own line size, since its rows may be padded. The copy taken
        // before is indexed as packed 320-byte rows.
        int changedInside = 0, changedOutside = 0;
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 320; ++x) {
                const bool inside = x >= 40 && x < 104 && y >= 20 && y < 52;
                const bool changed = av->data[0][y * av->linesize[0] + x] != before[size_t(y * 320 + x)];
                (inside ? changedInside : changedOutside) += changed ? 1 : 0;
            }
        }
        // Exactly the 64x32 = 2048 pixels of the rectangle change, and none outside it.
        EXPECT_EQ(changedInside, 64 * 32);
        EXPECT_EQ(changedOutside, 0);
        EXPECT_EQ(mark->imagePath().toStdString(), path) << "the stored path stays as chosen";
    }
}

TEST(ASVideoEditorContextTest, VolumeAndFadeInOnTheAudioGraph)
{
    Ref<ASVideoEditorContext> context = contextUpTo(ASVideoEditorContext::kVolumePosition);
    ASVideoSettingVolume* volume = context->volumeItem();
    // Half volume turns the first sample of 0.5 into 0.25.
    volume->setDurationValue(10);
    volume->setVolumeValue(50.0f);
    Ref<ASAudioFrame> half(context->graphAudioFrameWith(makeAudio(4800)));
    ASSERT_TRUE(half);
    EXPECT_NEAR(firstSample(half.get()), 0.25f, 1e-3);
    EXPECT_EQ(half->frame()->pts, 4800) << "the input's pts comes back";

    // Once fade-in is on, a frame at pts 0 comes out silent. One at pts 144000, past the fade,
    // comes out at the full half volume.
    volume->setEnableFadeIn(true);
    Ref<ASAudioFrame> start(context->graphAudioFrameWith(makeAudio(0)));
    ASSERT_TRUE(start);
    EXPECT_NEAR(firstSample(start.get()), 0.0f, 1e-4) << "a fade-in starts silent";
    Ref<ASAudioFrame> later(context->graphAudioFrameWith(makeAudio(48000 * 3)));
    ASSERT_TRUE(later);
    EXPECT_NEAR(firstSample(later.get()), 0.25f, 1e-3) << "after the fade";
}

TEST(ASVideoEditorContextTest, EverySettingReadsBackEqual)
{
    const std::string path = QuenraTestMedia::scratchPath("context.data");
    Ref<ASVideoEditorContext> context = contextUpTo(ASVideoEditorContext::kVolumePosition);
    // Times are in microseconds. 4800 s is 4.8e9, past the 4294967295 a 32-bit count holds, so the
    // end time checks that storage keeps 64 bits.
    context->cutModel()->setTotalTime(int64_t(5000) * 1000000);
    context->cutModel()->setStartTime(10 * 1000000);
    context->cutModel()->setEndTime(int64_t(4800) * 1000000);
    for (int k = 0; k < 2; ++k) {
        Ref<ASChapterModel> chapter(new ASChapterModel());
        chapter->setTitleStr(ASChapterModel::defaultTitle(k + 1));
        // Chapter k gets k as its middle time field, which reads back as timeM() 1 for the second
        // chapter.
        chapter->setTime(0, k, 30);
        context->addChapter(chapter.get());
    }
    ASVideoSettingCrop* crop = context->cropItem();
    crop->setSizeWidth(1920);
    crop->setSizeHeight(1080);
    // With a 4:3 ratio only the width is set. The height is whatever the crop derives, so it is
    // compared with the original's rather than a fixed number.
    crop->setCropRatio(ASCrop_Ratio4_3);
    crop->setFrameWidth(800);
    crop->setFrameLeft(100);
    crop->setFrameTop(50);
    crop->setEnableCrop(true);
    crop->setPixRatio(2.0f);
    context->rotateItem()->setDegrees(270);
    context->rotateItem()->setVFlip(true);
    ASVideoSettingWaterMark* mark = context->waterMarkItem();
    mark->setImagePath(QStringLiteral("/tmp/a logo.png"));
    mark->setTextImagePath(QStringLiteral("/tmp/text.png"));
    mark->setTextString(QStringLiteral("Quenra"));
    mark->setFontStr(QStringLiteral("DejaVu Sans,20,-1,5,400,0,0,0,0,0"));
    mark->setColorStr(QStringLiteral("#ff8000"));
    mark->setTransparency(110);
    mark->imageFrameChange(QRect(1, 2, 300, 40));
    mark->setOrigFrameSize(1920, 1080);
    ASVideoSettingEffect* effect = context->effectItem();
    effect->setContrast(800);
    effect->setBrightness(-20);
    effect->setSaturation(250);
    effect->setHue(-300);
    effect->setSharp(-500);
    effect->setVignette(40);
    effect->setVibrance(-120);
    effect->setCanDeinterlace(true);
    effect->setDeinterlace(true);
    context->subtitleItem()->setSubTitlePathWith(QStringLiteral("/tmp/cues, final.srt"));
    ASVideoSettingVolume* volume = context->volumeItem();
    volume->setDurationValue(4790);
    volume->setVolumeValue(175.0f);
    volume->setFadeInValue(3);
    volume->setFadeOutValue(4);
    volume->setEnableFadeIn(true);
    volume->setEnableFadeOut(true);
    volume->setEnableVolume(true);
    ASSERT_TRUE(context->saveToFile(path.c_str()));

    Ref<ASVideoEditorContext> read(new ASVideoEditorContext());
    ASSERT_TRUE(read->loadFromFile(path.c_str()));
    // Six items are read back: every one up to the volume position.
    EXPECT_EQ(read->numOfItems(), 6);
    EXPECT_EQ(read->cutModel()->startTime(), 10 * 1000000);
    EXPECT_EQ(read->cutModel()->endTime(), int64_t(4800) * 1000000) << "beyond 32 bits of microseconds";
    EXPECT_EQ(read->cutModel()->totalTime(), int64_t(5000) * 1000000);
    ASSERT_EQ(read->numOfChapter(), 2);
    EXPECT_EQ(read->chapterWithIndex(1)->titleStr().toStdString(), "chapter2");
    EXPECT_EQ(read->chapterWithIndex(1)->timeM(), 1);
    const ASVideoSettingCrop* c = read->cropItem();
    EXPECT_EQ(c->frameWidth(), crop->frameWidth());
    EXPECT_EQ(c->frameHeight(), crop->frameHeight());
    EXPECT_EQ(c->frameLeft(), 100);
    EXPECT_EQ(c->frameTop(), 50);
    EXPECT_EQ(c->sizeWidth(), 1920);
    EXPECT_EQ(c->cropRatio(), ASCrop_Ratio4_3);
    EXPECT_TRUE(c->enableCrop());
    EXPECT_FLOAT_EQ(c->pixRatio(), 2.0f);
    EXPECT_EQ(read->rotateItem()->degrees(), 270);
    EXPECT_TRUE(read->rotateItem()->vFlip());
    EXPECT_FALSE(read->rotateItem()->hFlip());
    const ASVideoSettingWaterMark* m = read->waterMarkItem();
    EXPECT_EQ(m->imagePath(), mark->imagePath());
    EXPECT_EQ(m->imageRealPath(), mark->imageRealPath());
    EXPECT_EQ(m->textImagePath(), mark->textImagePath());
    EXPECT_EQ(m->textString(), mark->textString());
    EXPECT_EQ(m->fontStr(), mark->fontStr());
    EXPECT_EQ(m->colorStr(), mark->colorStr());
    EXPECT_EQ(m->transparency(), 110);
    EXPECT_EQ(m->imageFrame(), QRect(1, 2, 300, 40));
    EXPECT_EQ(m->origFrameWidth(), 1920);
    // No call in this test sets the watermark kind, so the text kind here is what the written
    // context held.
    EXPECT_EQ(m->imageWaterMark(), ASWaterMarkText);
    EXPECT_TRUE(m->enableWaterMark());
    const ASVideoSettingEffect* e = read->effectItem();
    EXPECT_EQ(e->contrast(), 800);
    EXPECT_EQ(e->brightness(), -20);
    EXPECT_EQ(e->saturation(), 250);
    EXPECT_EQ(e->hue(), -300);
    EXPECT_EQ(e->sharp(), -500);
    EXPECT_EQ(e->vignette(), 40);
    EXPECT_EQ(e->vibrance(), -120);
    EXPECT_TRUE(e->deinterlace());
    EXPECT_TRUE(e->canDeinterlace());
    EXPECT_EQ(read->subtitleItem()->subTitlePath().toStdString(), "/tmp/cues, final.srt");
    EXPECT_EQ(read->subtitleItem()->externalList().size(), 3);
    const ASVideoSettingVolume* v = read->volumeItem();
    EXPECT_EQ(v->durationValue(), 4790u);
    EXPECT_FLOAT_EQ(v->volumeValue(), 175.0f);
    EXPECT_EQ(v->fadeInValue(), 3);
    EXPECT_EQ(v->fadeOutValue(), 4);
    EXPECT_TRUE(v->enableFadeIn());
    EXPECT_TRUE(v->enableFadeOut());
    EXPECT_TRUE(v->enableVolume());
    // Items read from a file point back, as their delegate, to the context that read them.
    EXPECT_EQ(read->getItemWith(0)->delegate(), read.get());
}

TEST(ASVideoEditorContextTest, SectionsAndMissingParts)
{
    const std::string path = QuenraTestMedia::scratchPath("five.data");
    Ref<ASVideoEditorContext> five = contextUpTo(ASVideoEditorContext::kSubtitlePosition);
    // Written under index 2, with items only up to the subtitle.
    quenratest::writeStorageFile(path, [&](ASStorage* storage) { five->writeToStorage(storage, 2); });
    quenratest::readStorageFile(path, [&](ASStorage* storage) {
        // Section names carry a number. The context's section ends in the index it was written
        // with, and each item's section in its own number: 0 for the cut and 4 for the subtitle.
        EXPECT_TRUE(storage->startReadSection("ASVideoEditorContext_2"));
        EXPECT_TRUE(storage->startReadSection("ASVideoSettingsCut_0"));
        storage->endReadSection("ASVideoSettingsCut_0");
        EXPECT_TRUE(storage->startReadSection("ASVideoSettingSubtitle_4"));
        storage->endReadSection("ASVideoSettingSubtitle_4");
        storage->endReadSection("ASVideoEditorContext_2");
        Ref<ASVideoEditorContext> read(new ASVideoEditorContext());
        // There is no section for index 0, so reading it fails. Index 2 gives the five items
        // written and no volume item, even after the sections were opened and closed above.
        EXPECT_FALSE(read->readFromStorage(storage, 0));
        ASSERT_TRUE(read->readFromStorage(storage, 2));
        EXPECT_EQ(read->numOfItems(), 5);
        EXPECT_EQ(read->volumeItem(), nullptr);
    });
    Ref<ASVideoEditorContext> none(new ASVideoEditorContext());
    // A file that does not exist fails to load.
    EXPECT_FALSE(none->loadFromFile(QuenraTestMedia::scratchPath("absent.data").c_str()));
}

namespace {

// One edit that may fail: its name, its setup, and how its reason starts.
struct FailingEdit {
    const char* name;
    // Sets the edit up on a context that holds every item.
    std::function<void(ASVideoEditorContext*)> apply;
    // How the reason starts; empty: the edit applies.
    std::string reason;
};

// Sets up an enabled image watermark of `path` placed in `rect`.
void imageMark(ASVideoEditorContext* context, const std::string& path, const QRect& rect)
{
    ASVideoSettingWaterMark* mark = context->waterMarkItem();
    mark->setImageWaterMark(ASWaterMarkImage);
    mark->setImagePath(QString::fromStdString(path));
    mark->imageFrameChange(rect);
    mark->setEnableWaterMark(true);
}

std::vector<FailingEdit> failingEdits()
{
    using Q = QuenraTestMedia;
    const std::string folder = Q::scratchPath("failing-edits");
    QDir().mkpath(QString::fromStdString(folder));
    const std::string logo = folder + "/logo.png";
    writeLogo(logo);
    const std::string fifo = folder + "/cues.srt";
    // A FIFO named like a subtitle must be refused by its type; opening a FIFO for reading waits
    // for a writer.
    EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A name far past the 511 bytes a filter string once kept of it.
    std::string deep = folder;
    // Each step adds 61 bytes, so the folder ends a little past 600 bytes; the subtitle copied
    // there must still apply.
    while (deep.size() < 600)
        deep += "/" + std::string(60, 'd');
    QDir().mkpath(QString::fromStdString(deep));
    const std::string longSubtitle = deep + "/cues.srt";
    QFile::copy(QString::fromStdString(Q::path(Q::SubtitleSrt)), QString::fromStdString(longSubtitle));
    const std::string random = Q::path(Q::RandomBytes);
    const std::string oversized = Q::path(Q::OversizedPng);
    return {
        {"subtitle of random bytes",
         [random](ASVideoEditorContext* c) { c->subtitleItem()->setSubTitlePathWith(QString::fromStdString(random)); },
         "the subtitle " + random + ": cannot be read ("},
        {"subtitle that is a FIFO",
         [fifo](ASVideoEditorContext* c) { c->subtitleItem()->setSubTitlePathWith(QString::fromStdString(fifo)); },
         "the subtitle " + fifo + ": is a FIFO, not a regular file"},
        {"subtitle of a long name",
         [longSubtitle](ASVideoEditorContext* c) {
             c->subtitleItem()->setSubTitlePathWith(QString::fromStdString(longSubtitle));
         },
         ""},
        {"30000x30000 watermark", [oversized](ASVideoEditorContext* c) { imageMark(c, oversized, QRect(8, 8, 32, 16)); },
         "the watermark picture " + oversized + ": is 30000x30000 pixels"},
        {"huge watermark rectangle",
         [logo](ASVideoEditorContext* c) { imageMark(c, logo, QRect(0, 0, 100000, 100000)); },
         "the watermark picture " + logo + ": its rectangle of 100000x100000 pixels is not between 1x1 and 16384x16384"},
        {"watermark wholly outside",
         [logo](ASVideoEditorContext* c) { imageMark(c, logo, QRect(400, 300, 32, 16)); },
         "the watermark picture " + logo + ": its rectangle 400,300 32x16 lies wholly outside the 320x240 picture"},
        {"watermark partly inside", [logo](ASVideoEditorContext* c) { imageMark(c, logo, QRect(300, 230, 32, 16)); },
         ""},
        // The crop of a larger picture: FFmpeg refuses it, the effects it
        // would run with are fine.
        {"crop that FFmpeg refuses",
         [](ASVideoEditorContext* c) {
             // Brightness alone would apply. The crop is sized for a 1280x960 picture and does not
             // fit the 320x240 frames, so the reason names the crop.
             c->effectItem()->setBrightness(20);
             ASVideoSettingCrop* crop = c->cropItem();
             crop->setSizeWidth(1280);
             crop->setSizeHeight(960);
             crop->setEnableCrop(true);
         },
         "the crop cannot be applied: "},
    };
}

} // namespace

// An edit that cannot be applied is named with the reason; its graph then
// passes frames unchanged, so the editor's preview goes on, and a fixed
// edit clears the reason. checkEdits finds the same before any frame.
TEST(ASVideoEditorContextTest, EditThatCannotBeAppliedIsNamed)
{
    // Each case runs on a fresh context that holds every item.
    for (const FailingEdit& edit : failingEdits()) {
        SCOPED_TRACE(edit.name);
        Ref<ASVideoEditorContext> context = contextUpTo(ASVideoEditorContext::kVolumePosition);
        edit.apply(context.get());
        Ref<ASVideoFrame> sample(makeFrame(320, 240, 0));
        const ASVideoDescription description(sample->frame(), nullptr);
        // checkEdits judges the edit from a 320x240 description alone and returns the reason. It
        // leaves failureReason empty, and the frame that follows must give the same reason.
        const QString checked = context->checkEdits(&description, nullptr);
        EXPECT_TRUE(context->failureReason().isEmpty()) << "the check leaves no graph behind";

        Ref<ASVideoFrame> in(makeFrame(320, 240, 0, 100, 40, 40));
        const std::vector<uint8_t> before = planes(in.get());
        Ref<ASVideoFrame> out(context->graphVideoFrameWith(in.release()));
        // A frame still comes out even when the edit fails.
        ASSERT_TRUE(out);
        const std::string reason = context->failureReason().toStdString();
        EXPECT_EQ(checked.toStdString(), reason);
        if (edit.reason.empty()) {
            EXPECT_EQ(reason, "");
            continue;
        }
        // The reason starts with the expected text, and the picture passes unchanged.
        EXPECT_EQ(reason.rfind(edit.reason, 0), 0u) << reason;
        EXPECT_EQ(planes(out.get()), before) << "the preview shows the picture unedited";

        // Every kind of failing edit is undone at once, whichever one the case set up. A 320x240
        // crop size matches the frames, and the reason must clear without another frame.
        context->subtitleItem()->resetToDefault();
        context->waterMarkItem()->setEnableWaterMark(false);
        context->cropItem()->setSizeWidth(320);
        context->cropItem()->setSizeHeight(240);
        context->cropItem()->setEnableCrop(true);
        EXPECT_EQ(context->failureReason(), QString()) << "fixed";
    }
}

// A snapshot is written whole or not at all: a file that cannot take every
// byte keeps what it held, and a device is never written into.
TEST(ASVideoEditorContextTest, SnapshotIsWrittenWholeOrNotAtAll)
{
    Ref<ASVideoEditorContext> context = contextUpTo(ASVideoEditorContext::kVolumePosition);
    context->effectItem()->setBrightness(30);
    const std::string folder = QuenraTestMedia::scratchPath("snapshots");
    QDir().mkpath(QString::fromStdString(folder));
    const std::string path = folder + "/context.data";
    ASSERT_TRUE(context->saveToFile(path.c_str()));
    QFile saved(QString::fromStdString(path));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray whole = saved.readAll();
    saved.close();

    // /dev/full refuses every write for lack of space, and a folder cannot be opened as a file, so
    // both saves fail.
    EXPECT_FALSE(context->saveToFile("/dev/full"));
    EXPECT_FALSE(context->saveToFile(folder.c_str()));

    // A disk that fills up part way: files may grow to 4 KiB only.
    context->effectItem()->setBrightness(60);
    // RLIMIT_FSIZE caps how large this process may make a file. Writing past it raises SIGXFSZ,
    // which would end the process, so the signal is ignored and the write fails instead. Both are
    // restored right after the save.
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    // The snapshot is larger than 4096 bytes, so this save fails part way.
    const bool written = context->saveToFile(path.c_str());
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The earlier snapshot, with brightness 30, is still whole.
    EXPECT_EQ(saved.readAll(), whole) << "the old snapshot stays";
    // No partial or temporary file, hidden ones included, is left beside it.
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden), QStringList{"context.data"});
    Ref<ASVideoEditorContext> read(new ASVideoEditorContext());
    ASSERT_TRUE(read->loadFromFile(path.c_str()));
    // Loading the file gives brightness 30, not the 60 of the failed save.
    EXPECT_EQ(read->effectItem()->brightness(), 30);
}

TEST(ASVideoEditorContextTest, CopyEffectAndWaterMarkCreateOrRebuild)
{
    Ref<ASVideoEditorContext> source = contextUpTo(ASVideoEditorContext::kEffectPosition);
    source->effectItem()->setBrightness(30);
    source->waterMarkItem()->setTransparency(70);

    Ref<ASVideoEditorContext> empty(new ASVideoEditorContext());
    // Copying into an empty context creates the items up to the effect, four of them, and points
    // the copy's delegate at the new context.
    empty->copyEffectFrom(source.get());
    ASSERT_EQ(empty->numOfItems(), 4);
    EXPECT_EQ(empty->effectItem()->brightness(), 30);
    EXPECT_EQ(empty->effectItem()->delegate(), empty.get());

    Ref<ASVideoEditorContext> live = contextUpTo(ASVideoEditorContext::kEffectPosition);
    Ref<ASVideoFrame> plain(live->graphVideoFrameWith(makeFrame(64, 64, 0, 100)));
    // On a context whose graph already ran, the copied brightness must reach the next frame.
    live->copyEffectFrom(source.get());
    Ref<ASVideoFrame> bright(live->graphVideoFrameWith(makeFrame(64, 64, 1, 100)));
    ASSERT_TRUE(bright);
    EXPECT_GT(meanLuma(bright.get()), meanLuma(plain.get()) + 20);

    Ref<ASVideoEditorContext> marks(new ASVideoEditorContext());
    // The watermark copy creates only the items up to the watermark, three of them.
    marks->copyWaterMarkFrom(source.get());
    ASSERT_EQ(marks->numOfItems(), 3);
    EXPECT_EQ(marks->waterMarkItem()->transparency(), 70);
}

TEST(ASWaterMarkTextImageTest, TransparentPictureSizedToTheText)
{
    // Rendering text with Qt fonts needs a QGuiApplication.
    ensureGuiApplication();
    const std::string path = QuenraTestMedia::scratchPath("text mark.png");
    QString problem;
    // An empty font string means the default font; `problem` is only read when the render fails.
    const QSize size = ASWaterMarkTextImage::render(QStringLiteral("Quenra"), QString(), QStringLiteral("#ff0000"),
                                                    QString::fromStdString(path), &problem);
    ASSERT_TRUE(size.isValid()) << problem.toStdString();
    QImage image(QString::fromStdString(path));
    ASSERT_EQ(image.size(), size);
    // One short word gives a picture wider than tall and at least the default pixel size high. Its
    // corner is transparent, and more than 20 of its pixels are opaque red from the glyphs.
    EXPECT_GT(size.width(), size.height());
    EXPECT_GE(size.height(), ASWaterMarkTextImage::kDefaultPixelSize);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "transparent background";
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            red += (qAlpha(p) > 200 && qRed(p) > 200 && qGreen(p) < 60) ? 1 : 0;
        }
    }
    EXPECT_GT(red, 20);
    // Longer text at 60 pixels gives a taller picture.
    const QSize bigger = ASWaterMarkTextImage::render(QStringLiteral("Quenra Quenra"), QStringLiteral("DejaVu Sans,60,-1,5,400,0,0,0,0,0"), QString(), QString::fromStdString(path));
    EXPECT_GT(bigger.height(), size.height());
    // Empty text and an unreadable colour name both give an invalid size.
    EXPECT_FALSE(ASWaterMarkTextImage::render(QString(), QString(), QString(), QString::fromStdString(path), &problem).isValid());
    EXPECT_FALSE(ASWaterMarkTextImage::render(QStringLiteral("x"), QString(), QStringLiteral("notacolour"), QString::fromStdString(path), &problem).isValid());
}
