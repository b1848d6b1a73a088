/*
 * Checks the FFmpeg filter strings that each filter parameter class produces. kSteps pairs a
 * factory for each step with the name, type and args it must report, and one parameterized test
 * walks the whole table. The other tests cover args regenerated after updateParameter or
 * channel-map changes, copies that stay independent of their original, and long paths that are
 * kept whole.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "ASAFormatParameter.h"
#include "ASAPanParameter.h"
#include "ASAVolumeDbParameter.h"
#include "ASAudioFadeFilterParameter.h"
#include "ASCoreImageParameter.h"
#include "ASCropParameter.h"
#include "ASDeinterlaceParameter.h"
#include "ASEqParameter.h"
#include "ASFlipHFilterParameter.h"
#include "ASFlipVFilterParameter.h"
#include "ASHueParameter.h"
#include "ASOverlayParameter.h"
#include "ASPadParameter.h"
#include "ASRotateFilterParameter.h"
#include "ASScaleParameter.h"
#include "ASSubtitleParameter.h"
#include "ASUnsharpParameter.h"
#include "ASVibranceParameter.h"
#include "ASVignetteParameter.h"
#include "ASVolumeParameter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

namespace {

struct StepCase {
    const char* label;
    std::function<ASFilterParameter*()> make;
    const char* name;
    ASFilterParameterType type;
    const char* args;
};

// Builds a pan step with the given layout and adds the channel maps in order.
ASFilterParameter* pan(int64_t layout, std::initializer_list<const char*> maps)
{
    auto* step = new ASAPanParameter();
    step->SetLayout(layout);
    for (const char* map : maps)
        step->AddChannelMaps(map);
    return step;
}

// The expected strings show how values are placed. Scale appends format with the pixel format
// number, and pad fills black. Crop and overlay take height before width, and eq takes brightness
// before contrast. Rotate writes ow and oh only when both sizes are nonzero, so 1280 with 0 gives
// none. Hue and vibrance keep only their first value. A core image effect of 99 gives coreimage=,
// a null overlay path gives movie='', and both a fade of a non-fade type and a pan without a
// layout give empty args. Otherwise pan joins the layout and the maps with |.
const StepCase kSteps[] = {
    {"scale", [] { return new ASScaleParameter(640, 360, AV_PIX_FMT_YUV420P); }, "scale", ASFilterParameterTypeScale,
     "scale=640:360,format=0"},
    {"crop", [] { return new ASCropParameter(10, 20, 480, 640); }, "crop", ASFilterParameterTypeCrop,
     "crop=640:480:10:20"},
    {"pad", [] { return new ASPadParameter(640, 480, 0, 60); }, "pad", ASFilterParameterTypePad,
     "pad=640:480:0:60:black"},
    {"rotateSized", [] { return new ASRotateFilterParameter(90, 1080, 1920); }, "rotate", ASFilterParameterTypeRotate,
     "rotate=90*PI/180:ow=1080:oh=1920"},
    {"rotatePlain", [] { return new ASRotateFilterParameter(90, 0, 0); }, "rotate", ASFilterParameterTypeRotate,
     "rotate=90*PI/180"},
    {"rotateHalfSized", [] { return new ASRotateFilterParameter(180, 1280, 0); }, "rotate",
     ASFilterParameterTypeRotate, "rotate=180*PI/180"},
    {"hflip", [] { return new ASFlipHFilterParameter(); }, "hflip", ASFilterParameterTypeFlipH, "hflip"},
    {"vflip", [] { return new ASFlipVFilterParameter(); }, "vflip", ASFilterParameterTypeFlipV, "vflip"},
    {"yadif", [] { return new ASDeinterlaceParameter(); }, "yadif", ASFilterParameterTypeDeinterlace, "yadif"},
    {"eq", [] { return new ASEqParameter(0.1f, 1.2f, 1.0f); }, "eq", ASFilterParameterTypeEq,
     "eq=contrast=1.200000:brightness=0.100000:saturation=1.000000"},
    {"hue", [] { return new ASHueParameter(1.5f, 7, 8, 9); }, "hue", ASFilterParameterTypeHue, "hue=s=1.500000"},
    {"vibrance", [] { return new ASVibranceParameter(0.25f, 7, 8, 9); }, "vibrance", ASFilterParameterTypeVibrance,
     "vibrance=intensity=0.250000"},
    {"vignette", [] { return new ASVignetteParameter(0.5f); }, "vignette", ASFilterParameterTypeVignette,
     "vignette=0.500000"},
    {"unsharp", [] { return new ASUnsharpParameter(1.0f, 2, 3, 4, 5, 6); }, "unsharp", ASFilterParameterTypeUnsharp,
     "unsharp=luma_msize_x=5:luma_msize_y=5:luma_amount=1.000000"},
    {"coreImageFirst", [] { return new ASCoreImageParameter(ASFilterEffectCoreImageColorInvert); }, "coreImage",
     ASFilterParameterTypeCoreImage, "coreimage=filter=CIColorInvert@default"},
    {"coreImageLast", [] { return new ASCoreImageParameter(ASFilterEffectCoreImagePhotoEffectTransfer); },
     "coreImage", ASFilterParameterTypeCoreImage, "coreimage=filter=CIPhotoEffectTransfer@default"},
    {"coreImageUnknown", [] { return new ASCoreImageParameter(static_cast<ASFilterEffectCoreImage>(99)); },
     "coreImage", ASFilterParameterTypeCoreImage, "coreimage="},
    {"overlay", [] { return new ASOverlayParameter(10, 20, 48, 64, 0.5f, "/tmp/mark.png"); }, "overlay",
     ASFilterParameterTypeOverlay,
     "movie='/tmp/mark.png',scale= 64: 48,lut=a=val*0.50[watermask]; [in] [watermask] overlay=10:20 [out]"},
    {"overlayNoPath", [] { return new ASOverlayParameter(0, 0, 1, 2, 1.0f, nullptr); }, "overlay",
     ASFilterParameterTypeOverlay,
     "movie='',scale= 2: 1,lut=a=val*1.00[watermask]; [in] [watermask] overlay=0:0 [out]"},
    {"subtitles", [] { return new ASSubtitleParameter("/tmp/a.srt", 2); }, "subtitles",
     ASFilterParameterTypeSubtitle, "subtitles='/tmp/a.srt':si=2"},
    {"volume", [] { return new ASVolumeParameter(100, 150); }, "volume", ASFilterParameterTypeVolume,
     "volume=150/100"},
    {"volumeDb", [] { return new ASAVolumeDbParameter(-6); }, "db_volume", ASFilterParameterTypeVolumeDb,
     "volume=-6dB"},
    {"fadeIn", [] { return new ASAudioFadeFilterParameter(ASFilterParameterTypeAudioFadeIn, 2, 0); }, "afade",
     ASFilterParameterTypeAudioFadeIn, "afade=t=in:ss=0:d=2"},
    {"fadeOut", [] { return new ASAudioFadeFilterParameter(ASFilterParameterTypeAudioFadeOut, 3, 57); }, "afade",
     ASFilterParameterTypeAudioFadeOut, "afade=t=out:st=57:d=3"},
    {"fadeOtherKind", [] { return new ASAudioFadeFilterParameter(ASFilterParameterTypeVolume, 3, 57); }, "afade",
     ASFilterParameterTypeVolume, ""},
    {"aformatStereo", [] { return new ASAFormatParameter(AV_SAMPLE_FMT_S16, 44100, AV_CH_LAYOUT_STEREO); }, "format",
     ASFilterParameterTypeAFormat, "aformat=sample_fmts=s16:channel_layouts=stereo:sample_rates=44100"},
    {"aformatSurround", [] { return new ASAFormatParameter(AV_SAMPLE_FMT_FLTP, 48000, AV_CH_LAYOUT_5POINT1); },
     "format", ASFilterParameterTypeAFormat, "aformat=sample_fmts=fltp:channel_layouts=5.1(side):sample_rates=48000"},
    {"panNoLayout", [] { return pan(0, {"c0=c1"}); }, "pan", ASFilterParameterTypePan, ""},
    {"panStereo", [] { return pan(AV_CH_LAYOUT_STEREO, {"c0=c1", "c1=c0"}); }, "pan", ASFilterParameterTypePan,
     "pan=stereo|c0=c1|c1=c0"},
    {"panMono", [] { return pan(AV_CH_LAYOUT_MONO, {"c0=0.5*c0+0.5*c1"}); }, "pan", ASFilterParameterTypePan,
     "pan=mono|c0=0.5*c0+0.5*c1"},
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.label; }

class FilterStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(FilterStep, NameTypeAndArgs)
{
    ASFilterParameter* step = GetParam().make();
    EXPECT_STREQ(step->name(), GetParam().name);
    EXPECT_EQ(step->type(), GetParam().type);
    EXPECT_STREQ(step->args(), GetParam().args);
    step->release();
}

INSTANTIATE_TEST_SUITE_P(Steps, FilterStep, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(FilterStepUpdate, UpdateParameterChangesArgs)
{
    ASCropParameter crop(0, 0, 10, 10);
    // updateParameter keeps the constructor's x, y, height, width order, so 100 and 200 become
    // crop=200:100.
    crop.updateParameter(4, 6, 100, 200);
    EXPECT_STREQ(crop.args(), "crop=200:100:4:6");

    ASEqParameter eq(0, 1, 1);
    eq.updateParameter(-0.5f, 2.0f, 0.0f);
    EXPECT_STREQ(eq.args(), "eq=contrast=2.000000:brightness=-0.500000:saturation=0.000000");

    ASAudioFadeFilterParameter fade(ASFilterParameterTypeAudioFadeIn, 2, 0);
    EXPECT_STREQ(fade.args(), "afade=t=in:ss=0:d=2");
    // An unknown kind keeps the last string.
    fade.updateParameter(static_cast<ASFilterParameterType>(10), 9, 9);
    EXPECT_STREQ(fade.args(), "afade=t=in:ss=0:d=2");
    // A fade-out update changes the type too and writes st, where fade-in writes ss.
    fade.updateParameter(ASFilterParameterTypeAudioFadeOut, 4, 10);
    EXPECT_EQ(fade.type(), ASFilterParameterTypeAudioFadeOut);
    EXPECT_STREQ(fade.args(), "afade=t=out:st=10:d=4");

    ASAPanParameter panStep;
    panStep.SetLayout(AV_CH_LAYOUT_STEREO);
    panStep.AddChannelMaps("c0=c0");
    // Clearing drops the earlier map, so only c1=c0 follows the layout.
    panStep.ClearChannelMaps();
    panStep.AddChannelMaps("c1=c0");
    EXPECT_STREQ(panStep.args(), "pan=stereo|c1=c0");
}

TEST(FilterStepCopy, CopiesAllValues)
{
    ASOverlayParameter original(1, 2, 3, 4, 0.25f, "a.png");
    ASOverlayParameter copy(original);
    // Changing the original after copying leaves the copy's string as it was.
    original.updateParameter(9, 9, 9, 9, 1.0f, "b.png");
    EXPECT_STREQ(copy.args(), "movie='a.png',scale= 4: 3,lut=a=val*0.25[watermask]; [in] [watermask] overlay=1:2 [out]");
    // The copy starts with a reference count of its own, 1, rather than the original's.
    EXPECT_EQ(copy.retainCount(), 1);
}

// Paths are never cut, so the filter string stays well formed and names
// the file given, however long (a cut one would name another file).
TEST(FilterStepCopy, LongPathsAreKeptWhole)
{
    const std::string path = "/" + std::string(600, 'p') + ".png";
    ASOverlayParameter overlay(0, 0, 10, 10, 1.0f, path.c_str());
    const std::string args = overlay.args();
    // The string must still end with the overlay's " [out]" label.
    EXPECT_EQ(args.rfind(" [out]"), args.size() - 6);
    EXPECT_NE(args.find("movie='" + path + "',"), std::string::npos);
    ASSubtitleParameter subtitle(path.c_str(), 0);
    EXPECT_EQ(std::string(subtitle.args()), "subtitles='" + path + "':si=0");
}

} // namespace
