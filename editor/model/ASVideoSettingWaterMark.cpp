/*
 * Holds a watermark's kind, picture paths, text attributes, rectangle and opacity, and turns them
 * into at most one video overlay step. Setters that affect the overlay store their value under the
 * inherited value lock and then, unlocked, ask the delegate to rebuild the video graph; the other
 * setters only store. filterArr clears the last problem, checks the rectangle and the picture
 * through pictureProblem, and updates or creates the one ASOverlayParameter the item keeps. The
 * text kind overlays the picture at textImagePath, and every other kind overlays the one at
 * imagePath. Storage reads and writes every setting value, but not the cached QImage or the
 * overlay step.
 */
#include "ASVideoSettingWaterMark.h"

#include "ASEditMediaCheck.h"
#include "ASEditorStorageKeys.h"
#include "ASFilterPathEscape.h"
#include "ASLocalPath.h"
#include "ASOverlayParameter.h"
#include "ASStorage.h"

using namespace ASEditorStorageKeys;

namespace {

const char* const kClassName = "ASVideoSettingWaterMark";
// Field widths given to readFixedText and writeFixedText: the paths, font and colour use the
// larger one, and the watermark text uses the smaller.
constexpr int kPathField = 4096;
constexpr int kTextField = 512;

} // namespace

ASVideoSettingWaterMark::ASVideoSettingWaterMark() = default;

// The overlay step is released only if filterArr ever created one.
ASVideoSettingWaterMark::~ASVideoSettingWaterMark()
{
    if (m_overlayParameter)
        m_overlayParameter->release();
}

void ASVideoSettingWaterMark::setEnableWaterMark(bool enable)
{
    assignAndUpdate(m_enableWaterMark, enable, true, ASFilterParameterTypeOverlay);
}

void ASVideoSettingWaterMark::setImageWaterMark(int32_t kind)
{
    assignAndUpdate(m_imageWaterMark, kind, true, ASFilterParameterTypeOverlay);
}

// Sets both paths, so setImageRealPath must be called after this to keep a different real path.
// Neither path setter asks for a rebuild.
void ASVideoSettingWaterMark::setImagePath(const QString& path)
{
    ValueLock lock(m_values);
    m_imagePath = path;
    m_imageRealPath = path;
}

void ASVideoSettingWaterMark::setImageRealPath(const QString& path)
{
    ValueLock lock(m_values);
    m_imageRealPath = path;
}

// Kind, enable flag and path change inside one lock scope, so a concurrent filterArr never sees
// the text kind with the old picture. One rebuild follows after the lock is released.
void ASVideoSettingWaterMark::setTextImagePath(const QString& path)
{
    {
        ValueLock lock(m_values);
        m_textImagePath = path;
        m_imageWaterMark = ASWaterMarkText;
        m_enableWaterMark = true;
    }
    updateGraph(true, ASFilterParameterTypeOverlay);
}

void ASVideoSettingWaterMark::setTextString(const QString& text)
{
    ValueLock lock(m_values);
    m_textString = text;
}

void ASVideoSettingWaterMark::setFontStr(const QString& font)
{
    ValueLock lock(m_values);
    m_fontStr = font;
}

void ASVideoSettingWaterMark::setColorStr(const QString& color)
{
    ValueLock lock(m_values);
    m_colorStr = color;
}

void ASVideoSettingWaterMark::setTransparency(int32_t percent)
{
    assignAndUpdate(m_transparency, percent, true, ASFilterParameterTypeOverlay);
}

// All four rectangle fields change under one lock so a rebuild never mixes old and new edges. A
// single video rebuild is requested afterwards.
void ASVideoSettingWaterMark::imageFrameChange(const QRect& rect)
{
    {
        ValueLock lock(m_values);
        m_imagex = rect.x();
        m_imagey = rect.y();
        m_imageWidth = rect.width();
        m_imageHeight = rect.height();
    }
    updateGraph(true, ASFilterParameterTypeOverlay);
}

void ASVideoSettingWaterMark::setOrigFrameSize(int32_t width, int32_t height)
{
    ValueLock lock(m_values);
    m_origFrameWidth = width;
    m_origFrameHeight = height;
}

bool ASVideoSettingWaterMark::enableWaterMark() const
{
    return lockedValue(m_enableWaterMark);
}

int32_t ASVideoSettingWaterMark::imageWaterMark() const
{
    return lockedValue(m_imageWaterMark);
}

QString ASVideoSettingWaterMark::imagePath() const
{
    return lockedValue(m_imagePath);
}

QString ASVideoSettingWaterMark::imageRealPath() const
{
    return lockedValue(m_imageRealPath);
}

QString ASVideoSettingWaterMark::textImagePath() const
{
    return lockedValue(m_textImagePath);
}

QString ASVideoSettingWaterMark::textString() const
{
    return lockedValue(m_textString);
}

QString ASVideoSettingWaterMark::fontStr() const
{
    return lockedValue(m_fontStr);
}

QString ASVideoSettingWaterMark::colorStr() const
{
    return lockedValue(m_colorStr);
}

int32_t ASVideoSettingWaterMark::transparency() const
{
    return lockedValue(m_transparency);
}

QRect ASVideoSettingWaterMark::imageFrame() const
{
    ValueLock lock(m_values);
    return QRect(m_imagex, m_imagey, m_imageWidth, m_imageHeight);
}

int32_t ASVideoSettingWaterMark::origFrameWidth() const
{
    return lockedValue(m_origFrameWidth);
}

int32_t ASVideoSettingWaterMark::origFrameHeight() const
{
    return lockedValue(m_origFrameHeight);
}

void ASVideoSettingWaterMark::copyMarkVob(const ASVideoSettingWaterMark* other)
{
    if (!other || other == this)
        return;
    // Values are gathered under the other item's lock into a local copy, then written under this
    // item's lock. The two locks are never held together, so two items copying each other at the
    // same time cannot deadlock.
    ASVideoSettingWaterMark copy;
    {
        ValueLock lock(other->m_values);
        copy.m_imagex = other->m_imagex;
        copy.m_imagey = other->m_imagey;
        copy.m_imageWidth = other->m_imageWidth;
        copy.m_imageHeight = other->m_imageHeight;
        copy.m_transparency = other->m_transparency;
        copy.m_imagePath = other->m_imagePath;
        copy.m_imageRealPath = other->m_imageRealPath;
        copy.m_textImagePath = other->m_textImagePath;
        copy.m_textString = other->m_textString;
        copy.m_fontStr = other->m_fontStr;
        copy.m_colorStr = other->m_colorStr;
        copy.m_imageWaterMark = other->m_imageWaterMark;
        copy.m_enableWaterMark = other->m_enableWaterMark;
    }
    // The original frame size, the cached picture and the overlay step of this item stay as they
    // were.
    ValueLock lock(m_values);
    m_imagex = copy.m_imagex;
    m_imagey = copy.m_imagey;
    m_imageWidth = copy.m_imageWidth;
    m_imageHeight = copy.m_imageHeight;
    m_transparency = copy.m_transparency;
    m_imagePath = copy.m_imagePath;
    m_imageRealPath = copy.m_imageRealPath;
    m_textImagePath = copy.m_textImagePath;
    m_textString = copy.m_textString;
    m_fontStr = copy.m_fontStr;
    m_colorStr = copy.m_colorStr;
    m_imageWaterMark = copy.m_imageWaterMark;
    m_enableWaterMark = copy.m_enableWaterMark;
}

QString ASVideoSettingWaterMark::editName() const
{
    ValueLock lock(m_values);
    // The text kind names its rendered picture; the image kind and the none kind both name
    // imagePath.
    if (m_imageWaterMark == ASWaterMarkText)
        return QStringLiteral("the text watermark picture %1").arg(m_textImagePath);
    return QStringLiteral("the watermark picture %1").arg(m_imagePath);
}

// The picture is checked as the overlay will read it: a step that FFmpeg
// cannot fill would leave the frames unmarked without a word.
QString ASVideoSettingWaterMark::pictureProblem(QString* path) const
{
    // Reads members without taking the lock, so the caller must hold it, as filterArr does. The
    // rectangle is checked first, so a 0x300 or oversized rectangle is reported without touching
    // the file system.
    if (m_imageWidth < 1 || m_imageHeight < 1 || m_imageWidth > ASEditMediaCheck::kMaxPictureSide
        || m_imageHeight > ASEditMediaCheck::kMaxPictureSide)
        return QStringLiteral("its rectangle of %1x%2 pixels is not between 1x1 and %3x%3")
            .arg(m_imageWidth).arg(m_imageHeight).arg(ASEditMediaCheck::kMaxPictureSide);
    QString problem;
    *path = ASLocalPath::resolve(m_imageWaterMark == ASWaterMarkText ? m_textImagePath : m_imagePath, &problem);
    return path->isEmpty() ? problem : ASEditMediaCheck::pictureProblem(*path);
}

std::vector<ASFilterParameter*> ASVideoSettingWaterMark::filterArr()
{
    ValueLock lock(m_values);
    // Cleared first so a problem from an earlier rebuild does not outlive the values that caused
    // it.
    setStepProblem(QString());
    // No kind, or a disabled watermark, is a wanted absence rather than a problem, so stepProblem
    // stays empty.
    if (m_imageWaterMark == ASWaterMarkNone || !m_enableWaterMark)
        return {};
    QString source;
    const QString problem = pictureProblem(&source);
    if (!problem.isEmpty()) {
        // The message leads with the edit's name, then the reason, for example "the watermark
        // picture /x/logo.png: " followed by the check's words.
        setStepProblem(editName() + QStringLiteral(": ") + problem);
        return {};
    }
    // The resolved path is turned into the name FFmpeg should open, then escaped for use inside a
    // filter description.
    const QByteArray path = ASFilterPathEscape::escape(ASLocalPath::ffmpegName(source));
    // Percent becomes a fraction: 50 gives 0.5, and the slider's top of 110 gives 1.1.
    const float opacity = m_transparency / 100.0f;
    // The same overlay object is reused across rebuilds, so a graph that was given it keeps
    // referring to one object.
    if (m_overlayParameter)
        m_overlayParameter->updateParameter(m_imagex, m_imagey, m_imageHeight, m_imageWidth, opacity,
                                            path.constData());
    else
        m_overlayParameter =
            new ASOverlayParameter(m_imagex, m_imagey, m_imageHeight, m_imageWidth, opacity, path.constData());
    return {m_overlayParameter};
}

bool ASVideoSettingWaterMark::readFromStorage(ASStorage* storage, int index)
{
    const std::string section = sectionName(kClassName, index);
    if (!storage->startReadSection(section.c_str()))
        return false;
    {
        ValueLock lock(m_values);
        // Missing keys fall back to the same values as the member initializers.
        m_imagex = readInt(storage, "m_imagex", 100);
        m_imagey = readInt(storage, "m_imagey", 200);
        m_imageWidth = readInt(storage, "m_imageWidth", 1380);
        m_imageHeight = readInt(storage, "m_imageHeight", 300);
        m_origFrameWidth = readInt(storage, "m_origFrameWidth", 0);
        m_origFrameHeight = readInt(storage, "m_origFrameHeight", 0);
        m_transparency = readInt(storage, "m_transparency", 50);
        m_imageWaterMark = readInt(storage, "m_imageWaterMark", ASWaterMarkNone);
        m_enableWaterMark = readBool(storage, "m_enableWaterMark", false);
        m_imageRealPath = readFixedText(storage, "m_imageRealPath", kPathField, QString());
        m_imagePath = readFixedText(storage, "m_imagePath", kPathField, QString());
        m_fontStr = readFixedText(storage, "m_fontStr", kPathField, QString());
        m_colorStr = readFixedText(storage, "m_colorStr", kPathField, QString());
        m_textImagePath = readFixedText(storage, "m_textImagePath", kPathField, QString());
        m_textString = readFixedText(storage, "m_textString", kTextField, QStringLiteral("Sample Text"));
        // The overlay made for the old values is released so the next filterArr creates one from
        // the loaded values. The delegate is cleared after this scope, so the owner must set it
        // again before setters can trigger rebuilds.
        if (m_overlayParameter) {
            m_overlayParameter->release();
            m_overlayParameter = nullptr;
        }
    }
    setDelegate(nullptr);
    storage->endReadSection(section.c_str());
    return true;
}

void ASVideoSettingWaterMark::writeToStorage(ASStorage* storage, int index)
{
    const std::string section = sectionName(kClassName, index);
    // Holding the lock for the whole section keeps the written fields from one consistent state.
    ValueLock lock(m_values);
    storage->startSection(section.c_str());
    writeInt(storage, "m_imagex", m_imagex);
    writeInt(storage, "m_imagey", m_imagey);
    writeInt(storage, "m_imageWidth", m_imageWidth);
    writeInt(storage, "m_imageHeight", m_imageHeight);
    writeInt(storage, "m_origFrameWidth", m_origFrameWidth);
    writeInt(storage, "m_origFrameHeight", m_origFrameHeight);
    writeInt(storage, "m_transparency", m_transparency);
    writeInt(storage, "m_imageWaterMark", m_imageWaterMark);
    writeInt(storage, "m_enableWaterMark", m_enableWaterMark ? 1 : 0);
    writeFixedText(storage, "m_imageRealPath", m_imageRealPath, kPathField);
    writeFixedText(storage, "m_imagePath", m_imagePath, kPathField);
    writeFixedText(storage, "m_fontStr", m_fontStr, kPathField);
    writeFixedText(storage, "m_colorStr", m_colorStr, kPathField);
    writeFixedText(storage, "m_textImagePath", m_textImagePath, kPathField);
    writeFixedText(storage, "m_textString", m_textString, kTextField);
    storage->endSection(section.c_str());
}
