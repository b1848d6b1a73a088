/*
 * Drives ASEditingSource, which wraps an opened ASDemuxerSource and runs its frames through the
 * graphs of an ASVideoEditorContext, and checks what comes out against the plain source. The tests
 * cover frame counts and brightness, the merge window taken from the context's cut model, and the
 * output size that a kept crop and a turn give. They also cover the failure reason an unusable
 * edit leaves and which streams may be copied unedited. The context is read live: settings changed
 * after the edited source is built show up in its later answers and frames. One test changes them
 * from another thread while frames pass.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "ASDemuxerSource.h"
#include "ASEditingSource.h"
#include "ASVideoDescription.h"
#include "ASVideoEditorContext.h"
#include "ASVideoSettingCrop.h"
#include "ASVideoSettingEffect.h"
#include "ASVideoSettingRotate.h"
#include "ASVideoSettingSubtitle.h"
#include "ASVideoSettingVolume.h"
#include "ASVideoSettingWaterMark.h"
#include "ASVideoSettingsCut.h"
#include "EditorTestKit.h"
#include "QuenraTestMedia.h"

#include <QImage>

using namespace editortest;

namespace {

Ref<ASDemuxerSource> openFixture(QuenraTestMedia::Fixture fixture)
{
    Ref<ASDemuxerSource> source(new ASDemuxerSource(QuenraTestMedia::path(fixture).c_str()));
    // A nonzero result means the fixture could not be opened; the source is still returned, so the
    // test goes on and fails on its later expectations.
    EXPECT_EQ(source->openIOSource(true), 0);
    return source;
}

// Pulls video until the source reports its end, counting the frames it returns and storing the
// mean luma of the first in firstMean when one is given. Misses are counted over the whole run and
// never reset by a frame, so at most 50 empty returns end the loop and a source that never ends
// cannot hang the test.
int countVideo(ASTranscodingSource* source, double* firstMean = nullptr)
{
    int frames = 0;
    for (int misses = 0; misses < 50 && !source->decodeEnd(ASMediaTypeVideo);) {
        Ref<ASVideoFrame> frame(source->nextVideo());
        if (!frame) {
            ++misses;
            continue;
        }
        if (frames == 0 && firstMean)
            *firstMean = meanLuma(frame.get());
        ++frames;
    }
    return frames;
}

} // namespace

TEST(ASEditingSourceTest, EditsEveryFrameAndKeepsTheFirst)
{
    // Two separate sources of the same fixture are opened: the plain one gives the frame count and
    // the first-frame brightness that the edited one is compared with.
    Ref<ASDemuxerSource> plain = openFixture(QuenraTestMedia::H264AacMp4);
    double plainMean = 0;
    const int expected = countVideo(plain.get(), &plainMean);
    // Requiring more than 60 frames means equal counts below show that every frame went through
    // the edit, not just a few.
    ASSERT_GT(expected, 60);

    Ref<ASVideoEditorContext> context(new ASVideoEditorContext());
    context->ensureItemsUpTo(ASVideoEditorContext::kEffectPosition);
    context->effectItem()->setBrightness(40);
    Ref<ASDemuxerSource> source = openFixture(QuenraTestMedia::H264AacMp4);
    Ref<ASEditingSource> edited(new ASEditingSource(source.get(), context.get()));
    // Nothing has been decoded yet, so no first frame is held.
    EXPECT_EQ(edited->firstVideoFrame(), nullptr);
    double editedMean = 0;
    EXPECT_EQ(countVideo(edited.get(), &editedMean), expected);
    // Brightness 40 must raise the first edited frame's mean luma by more than 20 over the plain
    // one.
    EXPECT_GT(editedMean, plainMean + 20);
    ASSERT_NE(edited->firstVideoFrame(), nullptr);
    // The frame kept as the first is the source's picture before the edit, so its luma matches the
    // plain run within 0.5.
    EXPECT_NEAR(meanLuma(edited->firstVideoFrame()), plainMean, 0.5) << "kept before editing";
}

TEST(ASEditingSourceTest, AudioVolumeAndTheCutWindow)
{
    Ref<ASVideoEditorContext> context(new ASVideoEditorContext());
    context->ensureItemsUpTo(ASVideoEditorContext::kVolumePosition);
    context->volumeItem()->setVolumeValue(50.0f);
    // With a total time set but no start or end, the window is the whole file: start 0 and the
    // source's own duration.
    context->cutModel()->setTotalTime(3000000);
    Ref<ASDemuxerSource> source = openFixture(QuenraTestMedia::H264AacMp4);
    Ref<ASEditingSource> edited(new ASEditingSource(source.get(), context.get()));
    EXPECT_EQ(edited->mergeStartTime(), 0);
    EXPECT_EQ(edited->mergeLength(), int64_t(source->getFileDuration()));
    // These are set after the edited source was built, yet the window follows the context: start
    // 1000000 and length 2500000 - 1000000 = 1500000 microseconds.
    context->cutModel()->setStartTime(1000000);
    context->cutModel()->setEndTime(2500000);
    EXPECT_EQ(edited->mergeStartTime(), 1000000);
    EXPECT_EQ(edited->mergeLength(), 1500000);

    ASSERT_TRUE(edited->seekTo(1000000));
    int frames = 0;
    int64_t firstPts = -1;
    // Twenty audio frames must come within 50 empty returns after the seek.
    for (int misses = 0; misses < 50 && frames < 20;) {
        Ref<ASAudioFrame> frame(edited->nextAudio());
        if (!frame) {
            ++misses;
            continue;
        }
        if (firstPts < 0)
            firstPts = frame->getFramePts();
        ++frames;
    }
    EXPECT_EQ(frames, 20);
    // The seek may land up to 0.1 s before the 1 s start, but the audio is not renumbered from 0
    // at the cut.
    EXPECT_GE(firstPts, 900000) << "audio keeps the source's time after the cut start";
}

TEST(ASEditingSourceTest, KeptEditedSizeIsTheDescription)
{
    Ref<ASVideoEditorContext> context(new ASVideoEditorContext());
    context->setKeepEditedSize(true);
    context->ensureItemsUpTo(ASVideoEditorContext::kRotatePosition);
    ASVideoSettingCrop* crop = context->cropItem();
    // A free-ratio crop of 200x100 out of a 320x240 picture is followed by a quarter turn, which
    // swaps the sides to 100x200. With the edited size kept, both the description and the first
    // frame must report 100x200.
    crop->setSizeWidth(320);
    crop->setSizeHeight(240);
    crop->setCropRatio(ASCrop_RatioFree);
    crop->setFrameWidth(200);
    crop->setFrameHeight(100);
    context->rotateItem()->setDegrees(90);
    Ref<ASDemuxerSource> source = openFixture(QuenraTestMedia::H264AacMp4);
    Ref<ASEditingSource> edited(new ASEditingSource(source.get(), context.get()));
    Ref<ASVideoDescription> des(edited->videoDescription());
    ASSERT_TRUE(des);
    EXPECT_EQ(des->getWidth(), 100);
    EXPECT_EQ(des->getHeight(), 200);
    Ref<ASVideoFrame> frame(edited->nextVideo());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->frame()->width, 100);
    EXPECT_EQ(frame->frame()->height, 200);
}

// One thread changes settings as fast as it can while another passes frames
// through both entry points: nothing crashes and every frame comes out.
TEST(ASEditingSourceTest, SettingsFlippedWhileFramesPass)
{
    // A 16x16 green logo gives the watermark a real picture to load while the other thread toggles
    // it.
    const std::string logo = QuenraTestMedia::scratchPath("stress-logo.png");
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(0, 255, 0));
    ASSERT_TRUE(image.save(QString::fromStdString(logo), "PNG"));

    Ref<ASVideoEditorContext> context(new ASVideoEditorContext());
    context->ensureItemsUpTo(ASVideoEditorContext::kVolumePosition);
    context->waterMarkItem()->setImageWaterMark(ASWaterMarkImage);
    context->waterMarkItem()->setImagePath(QString::fromStdString(logo));
    context->volumeItem()->setDurationValue(30);

    std::atomic<bool> done{false};
    std::atomic<int> videoOut{0};
    std::atomic<int> audioOut{0};
    constexpr int kFrames = 400;
    // The frame thread feeds 400 video and 400 audio frames through the context's two entry
    // points. It counts the outputs that carry picture data or exactly 1024 samples. The raw
    // outputs are released by hand because they are not held in a Ref.
    std::thread frames([&] {
        for (int k = 0; k < kFrames; ++k) {
            if (ASVideoFrame* out = context->graphVideoFrameWith(makeFrame(64, 48, k, 80 + k % 50, k % 40, 10))) {
                videoOut += out->frame() && out->frame()->data[0] ? 1 : 0;
                out->release();
            }
            if (ASAudioFrame* out = context->graphAudioFrameWith(makeAudio(int64_t(k) * 1024, 0.3f))) {
                audioOut += out->frame() && out->frame()->nb_samples == 1024 ? 1 : 0;
                out->release();
            }
        }
        done = true;
    });
    int flips = 0;
    // The main thread keeps changing settings until the frame thread is done and at least 2000
    // changes have been made. Changes therefore go on while frames still pass, and 2000 are made
    // even if the frames finish first.
    while (!done || flips < 2000) {
        const int k = flips++;
        // Eight kinds of change come in turn. The rotation steps through 0, 90, 180 and 270 once
        // per round of eight, and each flag toggles on every other round.
        switch (k % 8) {
        case 0: context->effectItem()->setBrightness(k % 200 - 100); break;
        case 1: context->effectItem()->setSaturation(k % 300); break;
        case 2: context->cropItem()->setCropRatio(k % 4); break;
        case 3: context->cropItem()->setFrameWidth(32 + k % 32); break;
        case 4: context->rotateItem()->setDegrees((k / 8) % 4 * 90); break;
        case 5: context->rotateItem()->setHFlip(k % 16 == 5); break;
        case 6: context->waterMarkItem()->setEnableWaterMark(k % 16 == 6); break;
        default:
            context->volumeItem()->setVolumeValue(float(k % 199));
            context->volumeItem()->setEnableFadeIn(k % 16 == 7);
        }
        if (done && flips >= 2000)
            break;
    }
    frames.join();
    EXPECT_GE(flips, 2000);
    // Every input frame must come out: no settings change in the middle may drop one.
    EXPECT_EQ(videoOut.load(), kFrames);
    EXPECT_EQ(audioOut.load(), kFrames);
}

// An edit that cannot be applied ends both streams of the source with the
// reason, so that a conversion fails instead of writing unedited pictures.
TEST(ASEditingSourceTest, EditThatCannotBeAppliedEndsTheStreamsWithTheReason)
{
    const std::string random = QuenraTestMedia::path(QuenraTestMedia::RandomBytes);
    Ref<ASVideoEditorContext> context(new ASVideoEditorContext());
    context->ensureItemsUpTo(ASVideoEditorContext::kSubtitlePosition);
    context->subtitleItem()->setSubTitlePathWith(QString::fromStdString(random));
    Ref<ASDemuxerSource> source = openFixture(QuenraTestMedia::H264AacMp4);
    Ref<ASEditingSource> edited(new ASEditingSource(source.get(), context.get()));
    // The subtitle is not checked when the edited source is built: the reason is empty and the
    // video has not ended until a frame is asked for.
    EXPECT_EQ(edited->sourceFailureReason(), "");
    EXPECT_FALSE(edited->decodeEnd(ASMediaTypeVideo));
    // Asking for the first frame applies the edit, which fails on the unreadable subtitle. No
    // frame comes, and the reason names the item, the path and the read error.
    EXPECT_EQ(edited->nextVideo(), nullptr);
    const std::string reason = edited->sourceFailureReason();
    EXPECT_EQ(reason.rfind("the subtitle " + random + ": cannot be read (", 0), 0u) << reason;
    // After the failure both streams report their end, the audio too, although only the picture
    // edit failed.
    EXPECT_TRUE(edited->decodeEnd(ASMediaTypeVideo));
    EXPECT_TRUE(edited->decodeEnd(ASMediaTypeAudio));
    EXPECT_EQ(edited->nextAudio(), nullptr);

    // Resetting the subtitle item clears the reason at once, and frames flow again from the same
    // edited source.
    context->subtitleItem()->resetToDefault();
    EXPECT_EQ(edited->sourceFailureReason(), "");
    Ref<ASVideoFrame> frame(edited->nextVideo());
    EXPECT_TRUE(frame) << "fixed: the pictures come again";
}

// A stream may be copied as it is only while no edit changes its frames: the
// volume item's steps change the sound, every other item's the pictures.
TEST(ASEditingSourceTest, OnlyStreamsNoEditTouchesCanBeCopied)
{
    // Each case applies an edit to a fresh context and states whether the video and the audio may
    // still be copied as they are.
    struct Case {
        const char* name;
        std::function<void(ASVideoEditorContext*)> edit;
        bool video;
        bool audio;
    };
    const Case cases[] = {
        { "no edits", [](ASVideoEditorContext*) {}, true, true },
        { "items at their defaults", [](ASVideoEditorContext* c) { c->ensureItemsUpTo(ASVideoEditorContext::kVolumePosition); },
          true, true },
        { "brighter pictures",
          [](ASVideoEditorContext* c) {
              c->ensureItemsUpTo(ASVideoEditorContext::kEffectPosition);
              c->effectItem()->setBrightness(40);
          },
          false, true },
        { "a crop that leaves part out",
          [](ASVideoEditorContext* c) {
              c->ensureItemsUpTo(ASVideoEditorContext::kCropPosition);
              c->cropItem()->setSizeWidth(320);
              c->cropItem()->setSizeHeight(240);
              c->cropItem()->setFrameWidth(160);
          },
          false, true },
        { "quieter sound",
          [](ASVideoEditorContext* c) {
              c->ensureItemsUpTo(ASVideoEditorContext::kVolumePosition);
              c->volumeItem()->setVolumeValue(50.0f);
          },
          true, false },
        { "a cut changes no frame",
          [](ASVideoEditorContext* c) {
              c->cutModel()->setTotalTime(3000000);
              c->cutModel()->setStartTime(1000000);
          },
          true, true },
    };
    // Each case gets a new context and source, so no edit from one case carries into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ASVideoEditorContext> context(new ASVideoEditorContext());
        c.edit(context.get());
        Ref<ASDemuxerSource> source = openFixture(QuenraTestMedia::H264AacMp4);
        Ref<ASEditingSource> edited(new ASEditingSource(source.get(), context.get()));
        EXPECT_EQ(edited->canCopyStream(ASMediaTypeVideo), c.video);
        EXPECT_EQ(edited->canCopyStream(ASMediaTypeAudio), c.audio);
    }
}
