/*
 * Keeps a rotation angle, two flip flags and the picture size, and builds rotate and flip steps
 * from them. Setters store under the value lock and request a graph update, except the size
 * setters, which only store. Storage uses the older section name and its own key spellings, which
 * must match between read and write.
 */
#include "ASVideoSettingRotate.h"

#include "ASEditorStorageKeys.h"
#include "ASFlipHFilterParameter.h"
#include "ASFlipVFilterParameter.h"
#include "ASRotateFilterParameter.h"
#include "ASStorage.h"

using namespace ASEditorStorageKeys;

namespace {

// Edit files written before the class got its name carry this section name.
const char* const kClassName = "ASVideoSettingRatota";

} // namespace

ASVideoSettingRotate::ASVideoSettingRotate() = default;

ASVideoSettingRotate::~ASVideoSettingRotate()
{
    releaseStep(m_rotateParameter);
    releaseStep(m_flipVParameter);
    releaseStep(m_flipHParameter);
}

// Normalises any int: -90 gives 270, 450 gives 90, 100 rounds down to 90 and 359 to 270. The graph
// update is requested even when the angle did not change.
void ASVideoSettingRotate::setDegrees(int32_t degrees)
{
    {
        ValueLock lock(m_values);
        const int32_t turned = ((degrees % 360) + 360) % 360;
        m_degrees = turned / 90 * 90;
    }
    updateGraph(true, ASFilterParameterTypeRotate);
}

int32_t ASVideoSettingRotate::degrees() const
{
    return lockedValue(m_degrees);
}

void ASVideoSettingRotate::setHFlip(bool flip)
{
    assignAndUpdate(m_hFlip, flip, true, ASFilterParameterTypeFlipH);
}

void ASVideoSettingRotate::setVFlip(bool flip)
{
    assignAndUpdate(m_vFlip, flip, true, ASFilterParameterTypeFlipV);
}

bool ASVideoSettingRotate::hFlip() const
{
    return lockedValue(m_hFlip);
}

bool ASVideoSettingRotate::vFlip() const
{
    return lockedValue(m_vFlip);
}

// Only stored; the rotate step picks the new size up at the next filterArr.
void ASVideoSettingRotate::setWidth(int32_t width)
{
    ValueLock lock(m_values);
    m_width = width;
}

void ASVideoSettingRotate::setHeight(int32_t height)
{
    ValueLock lock(m_values);
    m_height = height;
}

int32_t ASVideoSettingRotate::width() const
{
    return lockedValue(m_width);
}

int32_t ASVideoSettingRotate::height() const
{
    return lockedValue(m_height);
}

void ASVideoSettingRotate::resetToDefault()
{
    {
        ValueLock lock(m_values);
        m_degrees = 0;
        m_hFlip = false;
        m_vFlip = false;
    }
    updateGraph(true, ASFilterParameterTypeFlipV);
}

std::vector<ASFilterParameter*> ASVideoSettingRotate::filterArr()
{
    ValueLock lock(m_values);
    std::vector<ASFilterParameter*> steps;
    if (m_degrees != 0) {
        // The rotate step has no setter of its own: a new one per rebuild.
        releaseStep(m_rotateParameter);
        // At 90 or 270 the output swaps sides: a 200x100 picture gives a 100x200 rotate step,
        // while 180 keeps 200x100.
        const bool quarter = m_degrees == 90 || m_degrees == 270;
        const uint64_t outWidth = uint64_t(quarter ? m_height : m_width);
        const uint64_t outHeight = uint64_t(quarter ? m_width : m_height);
        m_rotateParameter = new ASRotateFilterParameter(uint64_t(m_degrees), outWidth, outHeight);
        steps.push_back(m_rotateParameter);
    }
    if (m_vFlip) {
        if (!m_flipVParameter)
            m_flipVParameter = new ASFlipVFilterParameter();
        steps.push_back(m_flipVParameter);
    }
    if (m_hFlip) {
        if (!m_flipHParameter)
            m_flipHParameter = new ASFlipHFilterParameter();
        steps.push_back(m_flipHParameter);
    }
    return steps;
}

// Returns false, changing nothing, when the section is missing. The angle is taken as stored,
// without the normalisation of setDegrees. "m_degress" is the stored key spelling and matches
// writeToStorage. Steps are released so the next filterArr rebuilds them.
bool ASVideoSettingRotate::readFromStorage(ASStorage* storage, int index)
{
    const std::string section = sectionName(kClassName, index);
    if (!storage->startReadSection(section.c_str()))
        return false;
    {
        ValueLock lock(m_values);
        m_width = readInt(storage, "m_width", 200);
        m_height = readInt(storage, "m_height", 100);
        m_degrees = readInt(storage, "m_degress", 0);
        m_vFlip = readBool(storage, "m_vFlip", false);
        m_hFlip = readBool(storage, "m_hFlip", false);
        releaseStep(m_rotateParameter);
        releaseStep(m_flipVParameter);
        releaseStep(m_flipHParameter);
    }
    setDelegate(nullptr);
    storage->endReadSection(section.c_str());
    return true;
}

// The size is written along with the angle, so a loaded rotation has the sides it swaps.
void ASVideoSettingRotate::writeToStorage(ASStorage* storage, int index)
{
    const std::string section = sectionName(kClassName, index);
    ValueLock lock(m_values);
    storage->startSection(section.c_str());
    writeInt(storage, "m_width", m_width);
    writeInt(storage, "m_height", m_height);
    writeInt(storage, "m_degress", m_degrees);
    writeInt(storage, "m_vFlip", m_vFlip ? 1 : 0);
    writeInt(storage, "m_hFlip", m_hFlip ? 1 : 0);
    storage->endSection(section.c_str());
}

QString ASVideoSettingRotate::editName() const
{
    return QStringLiteral("the rotation and flips");
}
