/*
 * Turns editing command-line options into an edit applied to each transcoding source. parse moves
 * the editing options and their values into a private Values record and leaves other arguments for
 * the caller. prepare then resolves and checks named files, loads an --edit context and renders a
 * text watermark picture. wrap builds a fresh editor context for each input, applies the cut
 * window and each requested edit, tries them on the input, saves the result at most once, and
 * wraps the source in an editing source. createApplication picks a GUI application only when text
 * must be drawn.
 */
#include "JTCliEditOptions.h"

#include "ASAudioDescription.h"
#include "ASEditMediaCheck.h"
#include "ASEditingSource.h"
#include "ASFFmpegPointers.h"
#include "ASLocalFile.h"
#include "ASLocalPath.h"
#include "ASTimebase.h"
#include "ASTranscodingSource.h"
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

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// Inclusive bounds for a numeric option: both ends are accepted.
struct Range {
    int min;
    int max;
};

// Ranges of the editor's controls.
constexpr Range kBrightness{-100, 100};
constexpr Range kContrast{0, 1000};
constexpr Range kSaturation{0, 300};
constexpr Range kHue{-1000, 1000};
constexpr Range kSharpen{-1500, 1500};
constexpr Range kVignette{0, 157};
constexpr Range kVibrance{-200, 200};
constexpr Range kOpacity{0, 110};
constexpr Range kVolume{0, 199};
constexpr Range kFade{1, 60};
constexpr int kMinCropSide = 50;

// The range as shown in messages, for example kFade gives "1..60".
QString rangeText(const Range& range)
{
    return QStringLiteral("%1..%2").arg(range.min).arg(range.max);
}

// Accepts the trimmed text only if it parses as an int inside the inclusive range. On failure it
// sets problem and leaves out untouched. For example "61" for --fade-in is refused because kFade
// ends at 60, while " 5 " gives 5.
bool parseInt(const QString& option, const QString& text, const Range& range, int* out, QString* problem)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < range.min || value > range.max) {
        *problem = QStringLiteral("%1 takes a whole number in %2, not \"%3\"").arg(option, rangeText(range), text);
        return false;
    }
    *out = value;
    return true;
}

// "A,B,C,D" of four whole numbers of at least 0.
bool parseRect(const QString& option, const QString& names, const QString& text, int out[4], QString* problem)
{
    // Exactly four comma-separated parts are needed, so "10,20,30" or a trailing comma fails. The
    // loop stops at the first part that does not parse or is negative, and out may then already
    // hold the parts before it.
    const QStringList parts = text.split(QLatin1Char(','));
    bool ok = parts.size() == 4;
    for (int k = 0; ok && k < 4; ++k) {
        out[k] = parts.at(k).trimmed().toInt(&ok);
        ok = ok && out[k] >= 0;
    }
    if (!ok)
        *problem = QStringLiteral("%1 takes %2 as four whole numbers of 0 or more, not \"%3\"").arg(option, names, text);
    return ok;
}

// Every file an option names goes through the editing model's one path
// rule, is checked for what the option needs, and is kept as the absolute
// path it resolves to. `message` gets the name and the reason.
bool resolveFile(std::optional<QString>* name, const QString& message,
                        const std::function<QString(const QString&)>& content, QString* problem)
{
    // An option that was never given counts as resolved.
    if (!*name)
        return true;
    QString why;
    const QString path = ASLocalPath::resolve(**name, &why);
    // When the name resolves, the content check supplies the reason; when it does not, the reason
    // from resolving stands. An empty reason means the file is accepted.
    if (!path.isEmpty())
        why = content(path);
    if (!why.isEmpty()) {
        *problem = message.arg(**name, why);
        return false;
    }
    *name = path;
    return true;
}

} // namespace

// Everything parse collected; an unset optional means the option was not given. The rect arrays
// hold the parsed numbers, while crop and markRectText keep the typed text for messages and mark
// that a rectangle was given. loaded is the context read from --edit, owned here and released by
// the destructor.
struct JTCliEditOptions::Values {
    std::optional<QString> crop;
    int cropRect[4] = {0, 0, 0, 0};
    std::optional<int> cropRatio;
    std::optional<int> rotate;
    bool flipH = false;
    bool flipV = false;
    std::optional<int> brightness, contrast, saturation, hue, sharpen, vignette, vibrance;
    bool deinterlace = false;
    std::optional<QString> markText, markFont, markColor, markImage;
    std::optional<QString> markRectText;
    int markRect[4] = {0, 0, 0, 0};
    std::optional<int> markOpacity;
    std::optional<QString> subtitle;
    std::optional<int> subtitleStream;
    std::optional<int> volume, fadeIn, fadeOut;
    std::optional<QString> editFile, saveFile;
    ASVideoEditorContext* loaded = nullptr;

    // True when any option touches the picture. Sound options, --edit and --save-edit are left
    // out, so wrap demands a video stream only when one is needed.
    bool anyVideoEdit() const
    {
        return crop || cropRatio || rotate || flipH || flipV || brightness || contrast || saturation || hue || sharpen
            || vignette || vibrance || deinterlace || markText || markImage || subtitle || subtitleStream;
    }
};

JTCliEditOptions::JTCliEditOptions() : m_values(new Values) {}

JTCliEditOptions::~JTCliEditOptions()
{
    // The --edit context exists only once prepare has created it.
    if (m_values->loaded)
        m_values->loaded->release();
}

bool JTCliEditOptions::parse(const QStringList& args, QStringList* rest, QString* problem)
{
    Values& v = *m_values;
    using Handler = std::function<bool(const QString& option, const QString& value)>;
    // number and text build the handlers shared by the plain options. Each captures the address of
    // its target field in Values, and the handlers are only used inside parse.
    auto number = [problem](std::optional<int>* target, Range range) -> Handler {
        return [target, range, problem](const QString& option, const QString& value) {
            int parsed = 0;
            if (!parseInt(option, value, range, &parsed, problem))
                return false;
            *target = parsed;
            return true;
        };
    };
    auto text = [](std::optional<QString>* target) -> Handler {
        return [target](const QString&, const QString& value) {
            *target = value;
            return true;
        };
    };
    // Each option that takes a value, with its handler; a handler sets problem before it returns
    // false. Giving an option twice keeps the later value, except --flip, where h and v set
    // separate flags, so --flip h --flip v sets both.
    const std::pair<const char*, Handler> valued[] = {
        {"--crop",
         [&](const QString& option, const QString& value) {
             if (!parseRect(option, QStringLiteral("LEFT,TOP,WIDTH,HEIGHT"), value, v.cropRect, problem))
                 return false;
             // Only the minimum side is checked here; whether the rectangle fits the picture is
             // checked in applyCrop, once the picture size is known.
             if (v.cropRect[2] < kMinCropSide || v.cropRect[3] < kMinCropSide) {
                 *problem = QStringLiteral("--crop WIDTH and HEIGHT must be at least %1").arg(kMinCropSide);
                 return false;
             }
             v.crop = value;
             return true;
         }},
        {"--crop-ratio",
         [&](const QString&, const QString& value) {
             const QStringList names{QStringLiteral("keep"), QStringLiteral("16:9"), QStringLiteral("4:3"),
                                     QStringLiteral("free")};
             // The position in this list is stored as the ratio, so keep is 0 and free is 3, and
             // it reaches the crop model's setCropRatio unchanged.
             const int index = int(names.indexOf(value));
             if (index < 0) {
                 *problem = QStringLiteral("--crop-ratio takes keep, 16:9, 4:3 or free, not \"%1\"").arg(value);
                 return false;
             }
             v.cropRatio = index;
             return true;
         }},
        {"--rotate",
         [&](const QString&, const QString& value) {
             // Only these three exact strings pass, so "090" or " 90" fail, and toInt cannot fail
             // after this check.
             if (value != QLatin1String("90") && value != QLatin1String("180") && value != QLatin1String("270")) {
                 *problem = QStringLiteral("--rotate takes 90, 180 or 270 (degrees clockwise), not \"%1\"").arg(value);
                 return false;
             }
             v.rotate = value.toInt();
             return true;
         }},
        {"--flip",
         [&](const QString&, const QString& value) {
             if (value == QLatin1String("h"))
                 v.flipH = true;
             else if (value == QLatin1String("v"))
                 v.flipV = true;
             else {
                 *problem = QStringLiteral("--flip takes h or v, not \"%1\"").arg(value);
                 return false;
             }
             return true;
         }},
        {"--brightness", number(&v.brightness, kBrightness)},
        {"--contrast", number(&v.contrast, kContrast)},
        {"--saturation", number(&v.saturation, kSaturation)},
        {"--hue", number(&v.hue, kHue)},
        {"--sharpen", number(&v.sharpen, kSharpen)},
        {"--vignette", number(&v.vignette, kVignette)},
        {"--vibrance", number(&v.vibrance, kVibrance)},
        {"--watermark-text",
         [&](const QString&, const QString& value) {
             // Blank text draws a transparent picture: a watermark nobody sees.
             if (value.trimmed().isEmpty()) {
                 *problem = QStringLiteral("--watermark-text needs text that shows, not \"%1\"").arg(value);
                 return false;
             }
             v.markText = value;
             return true;
         }},
        {"--watermark-font", text(&v.markFont)},
        {"--watermark-color", text(&v.markColor)},
        {"--watermark-image", text(&v.markImage)},
        {"--watermark-rect",
         [&](const QString& option, const QString& value) {
             if (!parseRect(option, QStringLiteral("X,Y,WIDTH,HEIGHT"), value, v.markRect, problem))
                 return false;
             if (v.markRect[2] < 1 || v.markRect[3] < 1) {
                 *problem = QStringLiteral("--watermark-rect WIDTH and HEIGHT must be at least 1");
                 return false;
             }
             v.markRectText = value;
             return true;
         }},
        {"--watermark-opacity", number(&v.markOpacity, kOpacity)},
        {"--subtitle", text(&v.subtitle)},
        {"--subtitle-stream", number(&v.subtitleStream, Range{1, 99})},
        {"--volume", number(&v.volume, kVolume)},
        {"--fade-in", number(&v.fadeIn, kFade)},
        {"--fade-out", number(&v.fadeOut, kFade)},
        {"--edit", text(&v.editFile)},
        {"--save-edit", text(&v.saveFile)},
    };
    // Arguments that are not editing options go to rest in their original order. An option with a
    // value always takes the next argument, even one that looks like an option, so "--volume
    // --crop" fails as a bad number.
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--deinterlace")) {
            v.deinterlace = true;
            continue;
        }
        const Handler* handler = nullptr;
        // The whole table is scanned; the names are distinct, so at most one handler matches.
        for (const auto& entry : valued) {
            if (arg == QLatin1String(entry.first))
                handler = &entry.second;
        }
        if (!handler) {
            *rest << arg;
            continue;
        }
        // A valued option given as the last argument has nothing to read.
        if (i + 1 >= args.size()) {
            *problem = arg + QStringLiteral(" needs a value");
            return false;
        }
        // Pre-incrementing i consumes the value, so the loop does not look at it again as an
        // argument.
        if (!(*handler)(arg, args.at(++i)))
            return false;
    }
    // Rules that join options are checked only after every argument is read, so their order on the
    // command line does not matter.
    if (v.markText && v.markImage) {
        *problem = QStringLiteral("--watermark-text and --watermark-image cannot be used together");
        return false;
    }
    if (v.subtitle && v.subtitleStream) {
        *problem = QStringLiteral("--subtitle and --subtitle-stream cannot be used together");
        return false;
    }
    if ((v.markFont || v.markColor) && !v.markText) {
        *problem = QStringLiteral("--watermark-font and --watermark-color go with --watermark-text");
        return false;
    }
    if ((v.markRectText || v.markOpacity) && !v.markText && !v.markImage) {
        *problem = QStringLiteral("--watermark-rect and --watermark-opacity need --watermark-text or --watermark-image");
        return false;
    }
    return true;
}

bool JTCliEditOptions::isEmpty() const
{
    const Values& v = *m_values;
    // True when no editing option of any kind was given, including --edit and --save-edit;
    // --deinterlace counts through anyVideoEdit.
    return !v.anyVideoEdit() && !v.volume && !v.fadeIn && !v.fadeOut && !v.editFile && !v.saveFile;
}

bool JTCliEditOptions::resolveFiles(QString* problem)
{
    Values& v = *m_values;
    // Each file-naming option gets its own content check: for --edit any file that resolves passes
    // here and prepare decides by loading it, while pictures and subtitles go to the media
    // checker. The || chain stops at the first failure.
    const auto nothingMore = [](const QString&) { return QString(); };
    const auto picture = [](const QString& path) { return ASEditMediaCheck::pictureProblem(path); };
    const auto subtitle = [](const QString& path) { return ASEditMediaCheck::subtitleProblem(path, -1); };
    if (!resolveFile(&v.editFile, QStringLiteral("--edit %1 holds no saved editing context (%2)"), nothingMore, problem)
        || !resolveFile(&v.markImage, QStringLiteral("--watermark-image %1: %2"), picture, problem)
        || !resolveFile(&v.subtitle, QStringLiteral("--subtitle %1: %2"), subtitle, problem))
        return false;
    // It is written under a scratch name and renamed into place, never into
    // a device or a FIFO.
    const QByteArray save = QFile::encodeName(v.saveFile.value_or(QString()));
    if (v.saveFile && ASLocalFile::isOtherThanFile(save.constData())) {
        *problem = QStringLiteral("--save-edit %1: %2")
                       .arg(*v.saveFile, QString::fromStdString(ASLocalFile::problem(save.constData())));
        return false;
    }
    return true;
}

bool JTCliEditOptions::prepare(QString* problem)
{
    Values& v = *m_values;
    // Files are resolved first, so editFile and markImage below are already absolute paths.
    if (!resolveFiles(problem))
        return false;
    if (v.editFile) {
        // The context is stored in loaded before it is read, so the destructor releases it even
        // when loading fails.
        v.loaded = new ASVideoEditorContext();
        if (!v.loaded->loadFromFile(QFile::encodeName(*v.editFile).constData())) {
            *problem = QStringLiteral("--edit %1 holds no saved editing context").arg(*v.editFile);
            return false;
        }
    }
    if (v.markText) {
        // A saved context names the text picture, so it goes beside the
        // saved file, as the editor keeps it in its work folder.
        if (v.saveFile) {
            // The path is kept in m_textImage for applyWaterMark. Without --save-edit it lies in a
            // temporary folder that m_workFolder keeps until this object is destroyed.
            m_textImage = QFileInfo(*v.saveFile).absoluteDir().filePath(QStringLiteral("wartermarkText.png"));
        } else {
            m_workFolder.reset(new QTemporaryDir());
            if (!m_workFolder->isValid()) {
                *problem = QStringLiteral("cannot create a folder for the text watermark");
                return false;
            }
            m_textImage = m_workFolder->filePath(QStringLiteral("wartermarkText.png"));
        }
        QString why;
        // The text is drawn once, here, so every input shares the same picture; an invalid result
        // is reported with the renderer's reason.
        if (!ASWaterMarkTextImage::render(*v.markText, v.markFont.value_or(QString()), v.markColor.value_or(QString()),
                                          m_textImage, &why)
                 .isValid()) {
            *problem = QStringLiteral("--watermark-text: ") + why;
            return false;
        }
    }
    return true;
}

void JTCliEditOptions::resolveWindow(int64_t* start, int64_t* end) const
{
    // Only a window end the caller left at 0 is filled from the --edit context: the start from its
    // cut start, raised to 0 if negative, and the end from its cut end only when that lies after
    // the start and before the total length. A saved cut that runs to the very end therefore
    // leaves end at 0, meaning the whole remainder.
    const ASVideoEditorContext* loaded = m_values->loaded;
    if (!loaded)
        return;
    if (*start == 0)
        *start = std::max<int64_t>(0, loaded->cutModel()->startTime());
    if (*end == 0 && loaded->cutModel()->endTime() > *start && loaded->cutModel()->endTime() < loaded->cutModel()->totalTime())
        *end = loaded->cutModel()->endTime();
}

bool JTCliEditOptions::applyCrop(ASVideoEditorContext* context, const QString& input, QString* problem) const
{
    const Values& v = *m_values;
    // ensureItemsUpTo hands back the crop item; wrap has already set its size from the input's
    // display size, so the bounds below are display pixels.
    ASVideoSettingCrop* crop = static_cast<ASVideoSettingCrop*>(context->ensureItemsUpTo(ASVideoEditorContext::kCropPosition));
    const int sizeWidth = crop->sizeWidth();
    const int sizeHeight = crop->sizeHeight();
    if (v.crop) {
        const int left = v.cropRect[0];
        const int top = v.cropRect[1];
        const int width = v.cropRect[2];
        const int height = v.cropRect[3];
        // In 64 bits: sides near the int limit must not wrap round and fit.
        if (int64_t(left) + width > sizeWidth || int64_t(top) + height > sizeHeight) {
            *problem = QStringLiteral("--crop %1 does not fit the %2x%3 picture of %4 (LEFT+WIDTH at most %2, "
                                      "TOP+HEIGHT at most %3)")
                           .arg(*v.crop).arg(sizeWidth).arg(sizeHeight).arg(input);
            return false;
        }
        // Without --crop-ratio the ratio is free. The top is computed from the frame height the
        // model kept, not the requested one, since with a ratio the height follows the width.
        // Example with a free ratio: a 1280x720 picture and --crop 0,100,640,360 give a top of
        // 720-100-360 = 260.
        crop->setCropRatio(v.cropRatio.value_or(ASCrop_RatioFree));
        crop->setFrameHeight(height);
        crop->setFrameWidth(width);
        crop->setFrameLeft(left);
        // The model measures the top from the bottom edge.
        crop->setFrameTop(sizeHeight - top - crop->frameHeight());
    } else if (v.cropRatio) {
        // With a ratio alone, the frame size is read back from the model after the ratio is set,
        // and the frame is centred: for a 1280x720 picture with a 960x720 frame, left is 160 and
        // top 0.
        crop->setCropRatio(*v.cropRatio);
        crop->setFrameLeft((sizeWidth - crop->frameWidth()) / 2);
        crop->setFrameTop((sizeHeight - crop->frameHeight()) / 2);
    }
    // Cropping is switched on in both cases.
    crop->setEnableCrop(true);
    return true;
}

void JTCliEditOptions::applyRotate(ASVideoEditorContext* context) const
{
    const Values& v = *m_values;
    // Flips are only ever switched on, so a flip already held in an --edit context stays.
    auto* rotate = static_cast<ASVideoSettingRotate*>(context->ensureItemsUpTo(ASVideoEditorContext::kRotatePosition));
    if (v.rotate)
        rotate->setDegrees(*v.rotate);
    if (v.flipH)
        rotate->setHFlip(true);
    if (v.flipV)
        rotate->setVFlip(true);
}

bool JTCliEditOptions::applyWaterMark(ASVideoEditorContext* context, QString* problem) const
{
    const Values& v = *m_values;
    auto* mark = static_cast<ASVideoSettingWaterMark*>(context->ensureItemsUpTo(ASVideoEditorContext::kWaterMarkPosition));
    // The picture is the rendered text image or the resolved --watermark-image. Its natural size
    // gives the default rectangle, and an empty size means the file cannot be read.
    const QString picture = v.markText ? m_textImage : *v.markImage;
    const QSize natural = QImageReader(picture).size();
    if (natural.isEmpty()) {
        *problem = QStringLiteral("the watermark picture %1 cannot be read").arg(picture);
        return false;
    }
    if (v.markText) {
        mark->setFontStr(v.markFont.value_or(QString()));
        mark->setColorStr(v.markColor.value_or(QStringLiteral("#000000")));
        mark->setTextImagePath(m_textImage);
        mark->setTextString(*v.markText);
    } else {
        // In the image branch the mark is switched off before its kind and path are set; both
        // branches switch it on at the end.
        mark->setEnableWaterMark(false);
        mark->setImageWaterMark(ASWaterMarkImage);
        mark->setImagePath(*v.markImage);
    }
    // Default placement is at 16,16 in the picture's own size: a 200x50 picture gets 16,16,200,50.
    QRect rect(16, 16, natural.width(), natural.height());
    if (v.markRectText)
        rect = QRect(v.markRect[0], v.markRect[1], v.markRect[2], v.markRect[3]);
    mark->imageFrameChange(rect);
    if (v.markOpacity)
        mark->setTransparency(*v.markOpacity);
    mark->setEnableWaterMark(true);
    return true;
}

void JTCliEditOptions::applyEffects(ASVideoEditorContext* context) const
{
    const Values& v = *m_values;
    // Only values that were given are set, so every other effect keeps what the context already
    // holds, whether default or loaded from --edit.
    auto* effect = static_cast<ASVideoSettingEffect*>(context->ensureItemsUpTo(ASVideoEditorContext::kEffectPosition));
    if (v.brightness)
        effect->setBrightness(*v.brightness);
    if (v.contrast)
        effect->setContrast(*v.contrast);
    if (v.saturation)
        effect->setSaturation(*v.saturation);
    if (v.hue)
        effect->setHue(*v.hue);
    if (v.sharpen)
        effect->setSharp(*v.sharpen);
    if (v.vignette)
        effect->setVignette(*v.vignette);
    if (v.vibrance)
        effect->setVibrance(*v.vibrance);
    if (v.deinterlace) {
        // Deinterlacing is first allowed and then switched on.
        effect->setCanDeinterlace(true);
        effect->setDeinterlace(true);
    }
}

bool JTCliEditOptions::applySubtitle(ASVideoEditorContext* context, const QString& input, QString* problem) const
{
    const Values& v = *m_values;
    auto* subtitle = static_cast<ASVideoSettingSubtitle*>(context->ensureItemsUpTo(ASVideoEditorContext::kSubtitlePosition));
    // An external file is used as is; parse already refuses it together with a stream number.
    if (v.subtitle) {
        subtitle->setSubTitlePathWith(*v.subtitle);
        return true;
    }
    // The stream number is checked against the input's count. An input that does not resolve
    // counts as -1 streams, so every number is refused and the message shows 0. For example, a
    // file with 2 streams accepts 1 or 2 and refuses 3.
    const QString media = ASLocalPath::resolve(input, nullptr);
    const int streams = media.isEmpty() ? -1 : ASEditMediaCheck::subtitleStreams(media);
    if (*v.subtitleStream > streams) {
        *problem = QStringLiteral("--subtitle-stream %1: %2 has %3 subtitle stream(s), numbered from 1")
                       .arg(*v.subtitleStream).arg(input).arg(std::max(streams, 0));
        return false;
    }
    subtitle->setMediaFilePath(media);
    subtitle->setEmbeddedSubTitleIdx(*v.subtitleStream);
    return true;
}

void JTCliEditOptions::applyVolume(ASVideoEditorContext* context, int64_t lengthSeconds) const
{
    const Values& v = *m_values;
    auto* volume = static_cast<ASVideoSettingVolume*>(context->ensureItemsUpTo(ASVideoEditorContext::kVolumePosition));
    // The cut length in whole seconds, raised to 0 if negative, goes to the volume model.
    volume->setDurationValue(uint64_t(std::max<int64_t>(0, lengthSeconds)));
    if (v.volume) {
        volume->setEnableVolume(true);
        volume->setVolumeValue(float(*v.volume));
    }
    // A fade set to n lasts n + 1 seconds.
    if (v.fadeIn) {
        // So --fade-in 5 stores 4, which lasts 5 seconds.
        volume->setFadeInValue(*v.fadeIn - 1);
        volume->setEnableFadeIn(true);
    }
    if (v.fadeOut) {
        volume->setFadeOutValue(*v.fadeOut - 1);
        volume->setEnableFadeOut(true);
    }
}

ASTranscodingSource* JTCliEditOptions::wrap(ASTranscodingSource* source, const QString& input, int64_t start,
                                            int64_t end, QString* problem) const
{
    const Values& v = *m_values;
    // Each call builds its own context, so inputs do not share edits. The --edit file is read
    // again here, relying on prepare having loaded it once.
    ASVideoEditorContext* context = new ASVideoEditorContext();
    if (v.loaded) {
        const QByteArray file = QFile::encodeName(*v.editFile);
        context->loadFromFile(file.constData());
    }
    context->setKeepEditedSize(true);
    // start, end and duration share the source's timebase units; an end of 0 means the full
    // duration.
    const int64_t duration = int64_t(source->getFileDuration());
    ASVideoSettingsCut* cut = context->cutModel();
    cut->setTotalTime(duration);
    cut->setStartTime(start);
    cut->setEndTime(end > 0 ? end : duration);

    const ASReleased<ASVideoDescription> des(source->videoDescription());
    const int displayWidth = des ? des->displayWidth() : 0;
    const int displayHeight = des ? des->displayHeight() : 0;
    // The ratio of display width to stored width, or 1 without a description or a width: a
    // 720-wide frame shown 960 wide gives 1.333.
    const float pixRatio = des && des->getWidth() > 0 ? float(displayWidth) / float(des->getWidth()) : 1.0f;
    bool ok = true;
    // After a failure, every later step is skipped because each one tests ok, and the context is
    // released at the bottom.
    if (v.anyVideoEdit() && (!source->hasVideoStream() || displayWidth <= 0)) {
        *problem = QStringLiteral("%1 has no picture to edit").arg(input);
        ok = false;
    }
    // The crop item is also made when a loaded context already has one. Its size is filled from
    // the display size only when the context holds none, so a size from --edit stays.
    if (ok && (v.anyVideoEdit() || context->cropItem())) {
        auto* crop = static_cast<ASVideoSettingCrop*>(context->ensureItemsUpTo(ASVideoEditorContext::kCropPosition));
        if (crop->sizeWidth() <= 0 || crop->sizeHeight() <= 0) {
            crop->setSizeWidth(displayWidth);
            crop->setSizeHeight(displayHeight);
            crop->setPixRatio(pixRatio);
        }
    }
    if (ok && (v.crop || v.cropRatio))
        ok = applyCrop(context, input, problem);
    if (ok && (v.rotate || v.flipH || v.flipV))
        applyRotate(context);
    if (ok && (v.markText || v.markImage))
        ok = applyWaterMark(context, problem);
    if (ok && (v.brightness || v.contrast || v.saturation || v.hue || v.sharpen || v.vignette || v.vibrance || v.deinterlace))
        applyEffects(context);
    if (ok && (v.subtitle || v.subtitleStream))
        ok = applySubtitle(context, input, problem);
    // Volume is also applied when the loaded context has a volume item, so its duration is reset
    // to this input's cut length in seconds.
    if (ok && (v.volume || v.fadeIn || v.fadeOut || context->volumeItem()))
        applyVolume(context, ((end > 0 ? end : duration) - start) / ASTimebase);
    if (ok) {
        // Every edit, from the options or the --edit file, is tried on blank
        // frames of this input before anything is converted.
        const ASReleased<ASAudioDescription> audio(source->audioDescription());
        *problem = context->checkEdits(source->hasVideoStream() ? des.get() : nullptr, audio.get());
        ok = problem->isEmpty();
    }
    // Only the first input that passes the checks is saved. m_saved is set before writing, so a
    // failed write is not tried again on later inputs.
    if (ok && v.saveFile && !m_saved) {
        m_saved = true;
        if (!context->saveToFile(QFile::encodeName(*v.saveFile).constData())) {
            *problem = QStringLiteral("cannot write --save-edit %1").arg(*v.saveFile);
            ok = false;
        }
    }
    // On failure the context is released and no source is made.
    if (!ok) {
        context->release();
        return nullptr;
    }
    // On success the editing source is built from the context before the local reference is
    // released.
    ASTranscodingSource* edited = new ASEditingSource(source, context);
    context->release();
    return edited;
}

QString JTCliEditOptions::usage()
{
    // Help text whose ranges repeat the Range constants and kMinCropSide above; both must change
    // together.
    return QStringLiteral(
        "\n"
        "Editing options (as the editor window applies them; values outside a range are errors):\n"
        "  --crop L,T,W,H          keep the rectangle at LEFT,TOP (from the top left corner) of\n"
        "                          WIDTH x HEIGHT display pixels (each side at least 50)\n"
        "  --crop-ratio R          keep|16:9|4:3|free: with --crop the height follows the width\n"
        "                          in that ratio; alone, the largest centred rectangle of R\n"
        "  --rotate D              90|180|270 degrees clockwise\n"
        "  --flip h|v              mirror left-right (h) or upside down (v); may be repeated\n"
        "  --brightness N          -100..100 (0 unchanged)\n"
        "  --contrast N            0..1000 per mille (1000 unchanged)\n"
        "  --saturation N          0..300 percent (100 unchanged)\n"
        "  --hue N                 -1000..1000, colour intensity in percent (100 unchanged)\n"
        "  --sharpen N             -1500..1500 per mille, negative blurs (1000 unchanged)\n"
        "  --vignette N            0..157, lens angle in hundredths of a radian\n"
        "  --vibrance N            -200..200 percent\n"
        "  --deinterlace           deinterlace the picture\n"
        "  --watermark-text TEXT   draw TEXT over the picture; with --watermark-font F (a family\n"
        "                          or a Qt font description) and --watermark-color C (#rrggbb or a\n"
        "                          colour name, default black)\n"
        "  --watermark-image FILE  overlay a PNG or JPEG picture\n"
        "  --watermark-rect X,Y,W,H  where the watermark goes, in output pixels (default: at 16,16\n"
        "                          in the picture's own size)\n"
        "  --watermark-opacity N   0..110 percent (default 50)\n"
        "  --subtitle FILE         burn in an external .srt, .ass or .ssa subtitle\n"
        "  --subtitle-stream N     burn in the input's own subtitle stream N (from 1)\n"
        "  --volume PERCENT        0..199 (100 unchanged)\n"
        "  --fade-in SECONDS       1..60, fade the sound in at the start of the output\n"
        "  --fade-out SECONDS      1..60, fade the sound out at the end of the output\n"
        "  --edit FILE             apply an editing context saved by the editor (\"context.data\")\n"
        "                          or by --save-edit; other editing options change it further,\n"
        "                          and its trim range is used when --start/--end are not given\n"
        "  --save-edit FILE        write the editing context the options built (for the first\n"
        "                          input) to FILE; a text watermark is drawn into\n"
        "                          \"wartermarkText.png\" beside it\n");
}

QCoreApplication* JTCliEditOptions::createApplication(int& argc, char** argv)
{
    // The raw arguments are scanned before Qt sees them. Only --watermark-text needs a GUI
    // application, to draw text in prepare, and then the offscreen platform is chosen unless the
    // environment already names one, so no display is needed. Every other run gets a plain core
    // application.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--watermark-text") == 0) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            return new QGuiApplication(argc, argv);
        }
    }
    return new QCoreApplication(argc, argv);
}
