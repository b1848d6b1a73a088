/*
 * Checks how each video setting item (crop, rotate, effect, volume, subtitle, watermark) turns its
 * values into filter argument strings. Each test builds one item, calls its setters and compares
 * the strings that argsOf reads from the item's steps, in step order. The crop tests also check
 * the frame geometry rules: ratio locking, refused sizes, clamped origins and a top edge measured
 * from the bottom. The subtitle and watermark tests check that a missing file gives no step, and
 * that stepProblem then explains why.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <string>
#include <vector>

#include "ASFilterParameter.h"
#include "ASVideoEditorContext.h"
#include "ASVideoSettingCrop.h"
#include "ASVideoSettingEffect.h"
#include "ASVideoSettingRotate.h"
#include "ASVideoSettingSubtitle.h"
#include "ASVideoSettingVolume.h"
#include "ASVideoSettingWaterMark.h"
#include "QuenraTestMedia.h"
#include "QuenraTestRef.h"

using quenratest::Ref;

namespace {

// Keeps the order of filterArr, so comparing whole vectors also checks the order of the steps; an
// item with no active step gives an empty vector.
std::vector<std::string> argsOf(ASVideoSettingsItem* item)
{
    std::vector<std::string> args;
    for (ASFilterParameter* step : item->filterArr())
        args.push_back(step->args());
    return args;
}

// The sizes set here are the picture size, which origSize reports and which bounds every frame
// setter below.
Ref<ASVideoSettingCrop> cropOf(int width, int height)
{
    Ref<ASVideoSettingCrop> crop(new ASVideoSettingCrop());
    crop->setSizeWidth(width);
    crop->setSizeHeight(height);
    return crop;
}

} // namespace

// At 16:9 a width of 1280 gives 1280*9/16 = 720. A width of 2000 is wider than the 1920 picture,
// so the setter is refused and the frame stays 1280x720 rather than being clamped.
TEST(ASVideoSettingCropTest, WidthFollowsTheRatioAndStaysInsideThePicture)
{
    Ref<ASVideoSettingCrop> crop = cropOf(1920, 1080);
    crop->setCropRatio(ASCrop_Ratio16_9);
    crop->setFrameWidth(1280);
    EXPECT_EQ(crop->frameWidth(), 1280);
    EXPECT_EQ(crop->frameHeight(), 720);
    crop->setFrameWidth(2000);
    EXPECT_EQ(crop->frameWidth(), 1280);
    EXPECT_EQ(crop->frameHeight(), 720);
    EXPECT_EQ(crop->origSize().toStdString(), "1920x1080");
}

TEST(ASVideoSettingCropTest, GeometryRules)
{
    struct Case {
        const char* name;
        int ratio;
        int width;    // setFrameWidth, or 0
        int height;   // setFrameHeight, or 0
        int expectW;
        int expectH;
    };
    // Keep ratio on 1920x1080 is 16:9, so 960 gives 540. Setting the ratio alone reshapes the full
    // frame: in the last row 4:3 first gives 1440x1080, the largest 4:3 inside the picture. A
    // width of 1900 would need a height of 1425, more than 1080, so it is refused. In the free row
    // the height keeps its default of the full 1080.
    const Case cases[] = {
        {"keep ratio by width", ASCrop_RatioKeep, 960, 0, 960, 540},
        {"keep ratio by height", ASCrop_RatioKeep, 0, 540, 960, 540},
        {"4:3 by width", ASCrop_Ratio4_3, 800, 0, 800, 600},
        {"4:3 by height", ASCrop_Ratio4_3, 0, 600, 800, 600},
        {"16:9 by height", ASCrop_Ratio16_9, 0, 360, 640, 360},
        {"free keeps the other side", ASCrop_RatioFree, 500, 0, 500, 1080},
        {"4:3 taller than the picture is refused", ASCrop_Ratio4_3, 1900, 0, 1440, 1080},
    };
    for (const Case& c : cases) {
        // Names the failing row in gtest's output, since all rows share one test.
        SCOPED_TRACE(c.name);
        Ref<ASVideoSettingCrop> crop = cropOf(1920, 1080);
        crop->setCropRatio(c.ratio);
        // A zero side is left unset, so only the other setter drives the ratio.
        if (c.width)
            crop->setFrameWidth(c.width);
        if (c.height)
            crop->setFrameHeight(c.height);
        EXPECT_EQ(crop->frameWidth(), c.expectW);
        EXPECT_EQ(crop->frameHeight(), c.expectH);
    }
}

// The step's y is 480 - 30 - 100 = 350: the top is given from the top, but the step measures it
// from the bottom.
TEST(ASVideoSettingCropTest, OriginIsClampedAndTheStepMeasuresTopFromTheBottom)
{
    Ref<ASVideoSettingCrop> crop = cropOf(640, 480);
    crop->setCropRatio(ASCrop_RatioFree);
    crop->setFrameWidth(200);
    crop->setFrameHeight(100);
    crop->setFrameLeft(500);  // 500 + 200 > 640: refused
    EXPECT_EQ(crop->frameLeft(), 0);
    crop->setFrameLeft(40);
    crop->setFrameTop(30);
    EXPECT_EQ(argsOf(crop.get()), std::vector<std::string>{"crop=200:100:40:350"});

    // Growing past the right edge pulls the frame back inside.
    crop->setFrameLeft(400);
    crop->setFrameWidth(300);
    // 400 + 300 = 700 is past 640, so the left edge is moved to 640 - 300 = 340.
    EXPECT_EQ(crop->frameLeft(), 340);

    // An anamorphic picture: the step works in stored pixels, even sizes.
    Ref<ASVideoSettingCrop> wide = cropOf(853, 480);
    // A stored width of 853 / (853/720) is 720; the height is not scaled, so the step asks for
    // 720x480.
    wide->setPixRatio(853.0f / 720.0f);
    EXPECT_EQ(argsOf(wide.get()), std::vector<std::string>{"crop=720:480:0:0"});

    // The reset frame is the whole 640x480 picture at the origin.
    crop->resetToDefault();
    EXPECT_EQ(argsOf(crop.get()), std::vector<std::string>{"crop=640:480:0:0"});
}

// A quarter turn swaps the output sizes (90 degrees gives ow=1080:oh=1920) while 180 keeps them.
// The flips follow the rotation, vflip before hflip. A negative angle is kept as its positive
// equivalent, so -90 reads 270.
TEST(ASVideoSettingRotateTest, StepsInOrderWithSwappedSizeForQuarterTurns)
{
    Ref<ASVideoSettingRotate> rotate(new ASVideoSettingRotate());
    rotate->setWidth(1920);
    rotate->setHeight(1080);
    EXPECT_TRUE(argsOf(rotate.get()).empty());
    rotate->setDegrees(90);
    rotate->setHFlip(true);
    rotate->setVFlip(true);
    EXPECT_EQ(argsOf(rotate.get()),
              (std::vector<std::string>{"rotate=90*PI/180:ow=1080:oh=1920", "vflip", "hflip"}));
    rotate->setDegrees(180);
    EXPECT_EQ(argsOf(rotate.get()).front(), "rotate=180*PI/180:ow=1920:oh=1080");
    rotate->setDegrees(-90);
    EXPECT_EQ(rotate->degrees(), 270);
    rotate->resetToDefault();
    EXPECT_TRUE(argsOf(rotate.get()).empty());
}

TEST(ASVideoSettingEffectTest, DefaultsGiveNoStepAndEachValueItsStepInOrder)
{
    Ref<ASVideoSettingEffect> effect(new ASVideoSettingEffect());
    EXPECT_TRUE(argsOf(effect.get()).empty());
    effect->setDeinterlace(true);
    EXPECT_TRUE(argsOf(effect.get()).empty()) << "deinterlace needs the gate";
    effect->setCanDeinterlace(true);
    effect->setBrightness(50);
    effect->setHue(150);
    effect->setSharp(1500);
    effect->setVignette(50);
    effect->setVibrance(20);
    EXPECT_EQ(argsOf(effect.get()),
              (std::vector<std::string>{"vibrance=intensity=0.200000", "vignette=0.500000",
                                        "unsharp=luma_msize_x=5:luma_msize_y=5:luma_amount=1.500000",
                                        "hue=s=1.500000", "yadif",
                                        "eq=contrast=1.000000:brightness=0.500000:saturation=1.000000"}));
    Ref<ASVideoSettingEffect> copy(new ASVideoSettingEffect());
    // copyVob carries the values over, including the deinterlace flag.
    copy->copyVob(effect.get());
    EXPECT_EQ(copy->sharp(), 1500);
    EXPECT_TRUE(copy->deinterlace());
    effect->resetAction();
    EXPECT_TRUE(argsOf(effect.get()).empty());
}

// 150 is written as 150/100. Fade values gain one second: a fade-out of 2 gives d=3, starting at
// 60 - 3 = 57, and a fade-in of 1 gives d=2 from 0. The volume step comes first, then fade-out,
// then fade-in.
TEST(ASVideoSettingVolumeTest, VolumeAndFadesOnASixtySecondItem)
{
    Ref<ASVideoSettingVolume> volume(new ASVideoSettingVolume());
    EXPECT_TRUE(argsOf(volume.get()).empty());
    volume->setDurationValue(60);
    volume->setVolumeValue(150.0f);
    volume->setFadeOutValue(2);
    volume->setEnableFadeOut(true);
    volume->setFadeInValue(1);
    volume->setEnableFadeIn(true);
    EXPECT_EQ(argsOf(volume.get()),
              (std::vector<std::string>{"volume=150/100", "afade=t=out:st=57:d=3", "afade=t=in:ss=0:d=2"}));
    volume->resetToDefault();
    EXPECT_TRUE(argsOf(volume.get()).empty());
}

// With no path there is neither a step nor a problem. A missing file gives no step but a message
// naming it. "None" makes the setter return false and clears the message.
TEST(ASVideoSettingSubtitleTest, OnlyAnExistingFileGivesAStep)
{
    Ref<ASVideoSettingSubtitle> subtitle(new ASVideoSettingSubtitle());
    EXPECT_TRUE(argsOf(subtitle.get()).empty());
    EXPECT_EQ(subtitle->stepProblem(), "");
    subtitle->setSubTitlePathWith(QStringLiteral("/nonexistent/folder/cues.srt"));
    EXPECT_TRUE(argsOf(subtitle.get()).empty());
    EXPECT_EQ(subtitle->stepProblem(), "the subtitle /nonexistent/folder/cues.srt: does not exist");
    EXPECT_FALSE(subtitle->setSubTitlePathWith(QStringLiteral("None")));
    EXPECT_TRUE(argsOf(subtitle.get()).empty());
    EXPECT_EQ(subtitle->stepProblem(), "") << "no subtitle chosen is no problem";

    // Given to FFmpeg as a local file, whatever the name holds.
    const std::string srt = QuenraTestMedia::path(QuenraTestMedia::SubtitleSrt);
    subtitle->setSubTitlePathWith(QString::fromStdString(srt));
    ASSERT_EQ(argsOf(subtitle.get()).size(), 1u);
    // The path is given as a file: URL with the colon escaped, and the step starts with it.
    EXPECT_EQ(argsOf(subtitle.get()).front().find("subtitles='file\\:/"), 0u) << argsOf(subtitle.get()).front();

    // An embedded track names the media file itself.
    subtitle->setMediaFilePath(QString::fromStdString(QuenraTestMedia::path(QuenraTestMedia::MkvTwoAudioSubtitle)));
    subtitle->setEmbeddedSubTitleIdx(1);
    ASSERT_EQ(argsOf(subtitle.get()).size(), 1u);
    // Embedded index 1 yields si=0, one lower; index 0 means no embedded track and gives no step.
    EXPECT_NE(argsOf(subtitle.get()).front().find(":si=0"), std::string::npos);
    subtitle->setEmbeddedSubTitleIdx(0);
    EXPECT_TRUE(argsOf(subtitle.get()).empty());
}

// Writes two small white PNGs so the paths point at real files. A step appears only once a kind,
// an existing picture and the enable flag are all set. The frame 10,20 64x32 gives the scale and
// the overlay position, and transparency 80 gives an alpha factor of 0.80. Setting a text picture
// switches the kind to text.
TEST(ASVideoSettingWaterMarkTest, StepOnlyWhileAKindIsChosenAndEnabled)
{
    const std::string folder = QuenraTestMedia::scratchPath("marks");
    QDir().mkpath(QString::fromStdString(folder));
    for (const char* name : {"logo.png", "text.png"}) {
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::white);
        ASSERT_TRUE(picture.save(QString::fromStdString(folder + "/" + name), "PNG"));
    }
    Ref<ASVideoSettingWaterMark> mark(new ASVideoSettingWaterMark());
    EXPECT_TRUE(argsOf(mark.get()).empty());
    mark->setImageWaterMark(ASWaterMarkImage);
    mark->setImagePath(QString::fromStdString(folder + "/logo.png"));
    EXPECT_TRUE(argsOf(mark.get()).empty()) << "not enabled";
    mark->setEnableWaterMark(true);
    mark->imageFrameChange(QRect(10, 20, 64, 32));
    mark->setTransparency(80);
    // Given to FFmpeg as a local file.
    EXPECT_EQ(argsOf(mark.get()), std::vector<std::string>{"movie='file\\:" + folder + "/logo.png',scale= 64: 32,"
                                                           "lut=a=val*0.80[watermask]; [in] [watermask] overlay=10:20 [out]"});
    EXPECT_EQ(mark->stepProblem(), "");
    mark->setTextImagePath(QString::fromStdString(folder + "/text.png"));
    EXPECT_EQ(mark->imageWaterMark(), ASWaterMarkText);
    EXPECT_NE(argsOf(mark.get()).front().find("movie='file\\:" + folder + "/text.png'"), std::string::npos);
    // A picture that is not there gives no step, and says so.
    mark->setTextImagePath(QStringLiteral("/nonexistent/text.png"));
    EXPECT_TRUE(argsOf(mark.get()).empty());
    EXPECT_EQ(mark->stepProblem(), "the text watermark picture /nonexistent/text.png: does not exist");
}
