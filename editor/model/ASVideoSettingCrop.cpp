/*
 * Holds the crop edit for one media item: the source size, a crop rectangle given by origin and
 * size, and an aspect-ratio mode, all read and written under the value lock. The origin and size
 * setters refuse or clamp values that would leave the source, and the size setters reshape the
 * rectangle to the chosen ratio. Only setEnableCrop and setCropRatio ask for a crop graph rebuild.
 * filterArr turns the rectangle into one crop parameter that is kept across calls, and the storage
 * methods persist the fields in a section named by class and index.
 */
#include "ASVideoSettingCrop.h"

#include "ASCropParameter.h"
#include "ASEditorStorageKeys.h"
#include "ASStorage.h"

using namespace ASEditorStorageKeys;

namespace {

const char* const kClassName = "ASVideoSettingCrop";

} // namespace

ASVideoSettingCrop::ASVideoSettingCrop() = default;

ASVideoSettingCrop::~ASVideoSettingCrop()
{
    if (m_cropParameter)
        m_cropParameter->release();
}

void ASVideoSettingCrop::setEnableCrop(bool enable)
{
    assignAndUpdate(m_enableCrop, enable, true, ASFilterParameterTypeCrop);
}

bool ASVideoSettingCrop::enableCrop() const
{
    return lockedValue(m_enableCrop);
}

void ASVideoSettingCrop::setCropRatio(int32_t ratio)
{
    {
        ValueLock lock(m_values);
        m_cropRatio = ratio;
        // Keep trims one side to the source's aspect: source 1920x1080 with a 1000x1000 frame
        // gives height 1080*1000/1920 = 562, so the frame becomes 1000x562.
        if (ratio == ASCrop_RatioKeep && m_sizeWidth > 0 && m_sizeHeight > 0) {
            if (m_sizeHeight < m_sizeWidth)
                m_frameHeight = m_sizeHeight * m_frameWidth / m_sizeWidth;
            else
                m_frameWidth = m_sizeWidth * m_frameHeight / m_sizeHeight;
        } else if (ratio == ASCrop_Ratio16_9) {
            // The side that is too long for 16:9 is shortened. 1000x1000 gives height 562.
            // 1600x600 gives width 600*16/9 = 1066.
            if (m_frameHeight < m_frameWidth * 9 / 16)
                m_frameWidth = m_frameHeight * 16 / 9;
            else
                m_frameHeight = m_frameWidth * 9 / 16;
        } else if (ratio == ASCrop_Ratio4_3) {
            if (m_frameHeight < m_frameWidth * 3 / 4)
                m_frameWidth = m_frameHeight * 4 / 3;
            else
                m_frameHeight = m_frameWidth * 3 / 4;
        }
    }
    updateGraph(true, ASFilterParameterTypeCrop);
}

int32_t ASVideoSettingCrop::cropRatio() const
{
    return lockedValue(m_cropRatio);
}

void ASVideoSettingCrop::setFrameLeft(int32_t left)
{
    ValueLock lock(m_values);
    // A left edge that would push the rectangle past the source width is ignored, not clamped.
    if (left >= 0 && left + m_frameWidth <= m_sizeWidth)
        m_frameLeft = left;
}

void ASVideoSettingCrop::setFrameTop(int32_t top)
{
    ValueLock lock(m_values);
    if (top >= 0 && top + m_frameHeight <= m_sizeHeight)
        m_frameTop = top;
}

// Moves the origin back so that a rectangle of the given size ends at the source's right or bottom
// edge. The caller must hold the value lock.
void ASVideoSettingCrop::clampOrigin(int32_t width, int32_t height)
{
    if (width + m_frameLeft > m_sizeWidth)
        m_frameLeft = m_sizeWidth - width;
    if (height + m_frameTop > m_sizeHeight)
        m_frameTop = m_sizeHeight - height;
}

void ASVideoSettingCrop::setFrameWidth(int32_t width)
{
    ValueLock lock(m_values);
    // A width wider than the source is refused. A source width that is not yet set is also
    // refused, which keeps the Keep branch from dividing by zero.
    if (width > m_sizeWidth || m_sizeWidth <= 0)
        return;
    int32_t height = m_frameHeight;
    // The product is taken in 64 bits. For a 1920x1080 source, width 960 gives height
    // 960*1080/1920 = 540.
    if (m_cropRatio == ASCrop_RatioKeep)
        height = int32_t(int64_t(width) * m_sizeHeight / m_sizeWidth);
    else if (m_cropRatio == ASCrop_Ratio16_9)
        height = width * 9 / 16;
    else if (m_cropRatio == ASCrop_Ratio4_3)
        height = width * 3 / 4;
    // When the derived height is taller than the source, the frame size stays as it was.
    if (height <= m_sizeHeight) {
        m_frameWidth = width;
        m_frameHeight = height;
    }
    clampOrigin(width, height);
}

void ASVideoSettingCrop::setFrameHeight(int32_t height)
{
    ValueLock lock(m_values);
    if (height > m_sizeHeight || m_sizeHeight <= 0)
        return;
    int32_t width = m_frameWidth;
    if (m_cropRatio == ASCrop_RatioKeep)
        width = int32_t(int64_t(height) * m_sizeWidth / m_sizeHeight);
    else if (m_cropRatio == ASCrop_Ratio16_9)
        width = height * 16 / 9;
    else if (m_cropRatio == ASCrop_Ratio4_3)
        width = height * 4 / 3;
    if (width <= m_sizeWidth) {
        m_frameHeight = height;
        m_frameWidth = width;
    }
    clampOrigin(width, height);
}

int32_t ASVideoSettingCrop::frameLeft() const
{
    return lockedValue(m_frameLeft);
}

int32_t ASVideoSettingCrop::frameTop() const
{
    return lockedValue(m_frameTop);
}

int32_t ASVideoSettingCrop::frameWidth() const
{
    return lockedValue(m_frameWidth);
}

int32_t ASVideoSettingCrop::frameHeight() const
{
    return lockedValue(m_frameHeight);
}

// Setting a source side also resets that side of the frame to the full size. The origin is left
// unchanged.
void ASVideoSettingCrop::setSizeWidth(int32_t width)
{
    ValueLock lock(m_values);
    m_sizeWidth = width;
    m_frameWidth = width;
}

void ASVideoSettingCrop::setSizeHeight(int32_t height)
{
    ValueLock lock(m_values);
    m_sizeHeight = height;
    m_frameHeight = height;
}

int32_t ASVideoSettingCrop::sizeWidth() const
{
    return lockedValue(m_sizeWidth);
}

int32_t ASVideoSettingCrop::sizeHeight() const
{
    return lockedValue(m_sizeHeight);
}

void ASVideoSettingCrop::setPixRatio(float ratio)
{
    ValueLock lock(m_values);
    m_pixRatio = ratio;
}

float ASVideoSettingCrop::pixRatio() const
{
    return lockedValue(m_pixRatio);
}

// A ratio that is zero or negative counts as 1. Called with the value lock held.
float ASVideoSettingCrop::effectivePixRatio() const
{
    return m_pixRatio > 0.0f ? m_pixRatio : 1.0f;
}

// Because the ratio is Keep, setFrameWidth(m_sizeWidth) derives the height as m_sizeHeight, so the
// frame covers the whole source.
void ASVideoSettingCrop::resetToDefault()
{
    ValueLock lock(m_values);
    m_frameLeft = 0;
    m_frameTop = 0;
    m_cropRatio = ASCrop_RatioKeep;
    m_frameHeight = m_sizeHeight;
    setFrameWidth(m_sizeWidth);
}

QString ASVideoSettingCrop::origSize() const
{
    ValueLock lock(m_values);
    return QStringLiteral("%1x%2").arg(m_sizeWidth).arg(m_sizeHeight);
}

std::vector<ASFilterParameter*> ASVideoSettingCrop::filterArr()
{
    ValueLock lock(m_values);
    const float ratio = effectivePixRatio();
    // The horizontal values are divided by the pixel ratio. y counts from the bottom: with a
    // source height of 1080, top 100 and height 500, y = 480. Width and height are rounded down to
    // even numbers, so 501 becomes 500.
    const int x = int(m_frameLeft / ratio);
    const int y = m_sizeHeight - m_frameTop - m_frameHeight;
    const int height = m_frameHeight & ~1;
    const int width = int(m_frameWidth / ratio) & ~1;
    // The parameter is created on the first call and updated in place afterwards. The destructor
    // releases it.
    if (m_cropParameter)
        m_cropParameter->updateParameter(x, y, height, width);
    else
        m_cropParameter = new ASCropParameter(x, y, height, width);
    return {m_cropParameter};
}

bool ASVideoSettingCrop::readFromStorage(ASStorage* storage, int index)
{
    const std::string section = sectionName(kClassName, index);
    if (!storage->startReadSection(section.c_str()))
        return false;
    {
        ValueLock lock(m_values);
        m_frameLeft = readInt(storage, "m_frameLeft", 0);
        m_frameTop = readInt(storage, "m_frameTop", 0);
        m_frameWidth = readInt(storage, "m_frameWidth", 0);
        m_frameHeight = readInt(storage, "m_frameHeight", 0);
        m_sizeWidth = readInt(storage, "m_sizeWidth", 0);
        m_sizeHeight = readInt(storage, "m_sizeHeight", 0);
        m_enableCrop = readBool(storage, "m_enableCrop", false);
        // The pixel ratio is stored as an integer, so a saved 1.5 reads back as 1. A stored 0 is
        // treated as 1 by effectivePixRatio.
        m_pixRatio = float(readInt(storage, "m_pixRatio", 0));
        m_cropRatio = readInt(storage, "m_cropRatio", ASCrop_RatioKeep);
        // The cached parameter is dropped, so the next filterArr builds one from the loaded
        // values.
        if (m_cropParameter) {
            m_cropParameter->release();
            m_cropParameter = nullptr;
        }
    }
    // Loading clears the delegate, so the item must be given a delegate again, as addSettingItem
    // does, before edits reach a graph.
    setDelegate(nullptr);
    storage->endReadSection(section.c_str());
    return true;
}

void ASVideoSettingCrop::writeToStorage(ASStorage* storage, int index)
{
    const std::string section = sectionName(kClassName, index);
    ValueLock lock(m_values);
    storage->startSection(section.c_str());
    writeInt(storage, "m_frameLeft", m_frameLeft);
    writeInt(storage, "m_frameTop", m_frameTop);
    writeInt(storage, "m_frameWidth", m_frameWidth);
    writeInt(storage, "m_frameHeight", m_frameHeight);
    writeInt(storage, "m_sizeWidth", m_sizeWidth);
    writeInt(storage, "m_sizeHeight", m_sizeHeight);
    writeInt(storage, "m_enableCrop", m_enableCrop ? 1 : 0);
    writeInt(storage, "m_pixRatio", int64_t(m_pixRatio));
    writeInt(storage, "m_cropRatio", m_cropRatio);
    storage->endSection(section.c_str());
}

QString ASVideoSettingCrop::editName() const
{
    return QStringLiteral("the crop");
}
