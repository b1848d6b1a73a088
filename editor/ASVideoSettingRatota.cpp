/*
 * Keeps one item's rotation, in quarter turns, and its horizontal and vertical flips, plus the
 * picture size the rotation needs, all guarded by the m_values lock. Setters change a value under
 * the lock and then tell the filter graph which step type changed. filterArr later turns the
 * values into ordered filter steps: rotation first, then vertical flip, then horizontal flip. The
 * same fields are saved to and restored from a numbered storage section, and the destructor
 * releases whichever steps were built.
 */
#include "ASVideoSettingRatota.h"

#include "ASEditorStorageKeys.h"
#include "ASFlipHFilterParameter.h"
#include "ASFlipVFilterParameter.h"
#include "ASRotateFilterParameter.h"
#include "ASStorage.h"

using namespace ASEditorStorageKeys;

namespace {

const char* const kClassName = "ASVideoSettingRatota";

} // namespace

ASVideoSettingRatota::ASVideoSettingRatota() = default;

ASVideoSettingRatota::~ASVideoSettingRatota()
{
    releaseStep(m_rotateParameter);
    releaseStep(m_flipVParameter);
    releaseStep(m_flipHParameter);
}

void ASVideoSettingRatota::setDegress(int32_t degrees)
{
    {
        ValueLock lock(m_values);
        // Wraps any angle into 0…359 and rounds down to a quarter turn: −90 gives 270, 135 gives
        // 90 and 450 gives 90.
        const int32_t turned = ((degrees % 360) + 360) % 360;
        m_degress = turned / 90 * 90;
    }
    updateGraph(true, ASFilterParameterTypeRotate);
}

int32_t ASVideoSettingRatota::degress() const
{
    return lockedValue(m_degress);
}

void ASVideoSettingRatota::setHFlip(bool flip)
{
    assignAndUpdate(m_hFlip, flip, true, ASFilterParameterTypeFlipH);
}

void ASVideoSettingRatota::setVFlip(bool flip)
{
    assignAndUpdate(m_vFlip, flip, true, ASFilterParameterTypeFlipV);
}

bool ASVideoSettingRatota::hFlip() const
{
    return lockedValue(m_hFlip);
}

bool ASVideoSettingRatota::vFlip() const
{
    return lockedValue(m_vFlip);
}

// Width and height do not update the graph; they only shape the next rotate step that filterArr
// builds.
void ASVideoSettingRatota::setWidth(int32_t width)
{
    ValueLock lock(m_values);
    m_width = width;
}

void ASVideoSettingRatota::setHeight(int32_t height)
{
    ValueLock lock(m_values);
    m_height = height;
}

int32_t ASVideoSettingRatota::width() const
{
    return lockedValue(m_width);
}

int32_t ASVideoSettingRatota::height() const
{
    return lockedValue(m_height);
}

void ASVideoSettingRatota::resetToDefault()
{
    {
        ValueLock lock(m_values);
        m_degress = 0;
        m_hFlip = false;
        m_vFlip = false;
    }
    updateGraph(true, ASFilterParameterTypeFlipV);
}

std::vector<ASFilterParameter*> ASVideoSettingRatota::filterArr()
{
    ValueLock lock(m_values);
    std::vector<ASFilterParameter*> steps;
    if (m_degress != 0) {
        // The rotate step has no setter of its own: a new one per rebuild.
        releaseStep(m_rotateParameter);
        // A quarter or three-quarter turn swaps the sides: 200×100 at 90 degrees gives a 100×200
        // output, while 180 keeps 200×100.
        const bool quarter = m_degress == 90 || m_degress == 270;
        const uint64_t outWidth = uint64_t(quarter ? m_height : m_width);
        const uint64_t outHeight = uint64_t(quarter ? m_width : m_height);
        m_rotateParameter = new ASRotateFilterParameter(uint64_t(m_degress), outWidth, outHeight);
        steps.push_back(m_rotateParameter);
    }
    if (m_vFlip) {
        // Flip steps are built once and reused on later rebuilds; only readFromStorage and the
        // destructor drop them.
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

bool ASVideoSettingRatota::readFromStorage(ASStorage* storage, int index)
{
    // When the section cannot be opened, nothing is changed and false is returned.
    const std::string section = sectionName(kClassName, index);
    if (!storage->startReadSection(section.c_str()))
        return false;
    {
        ValueLock lock(m_values);
        // Missing keys fall back to a 200×100 picture with no rotation and no flips.
        m_width = readInt(storage, "m_width", 200);
        m_height = readInt(storage, "m_height", 100);
        m_degress = readInt(storage, "m_degress", 0);
        m_vFlip = readBool(storage, "m_vFlip", false);
        m_hFlip = readBool(storage, "m_hFlip", false);
        // Built steps are released so that the next filterArr makes fresh ones from the restored
        // values.
        releaseStep(m_rotateParameter);
        releaseStep(m_flipVParameter);
        releaseStep(m_flipHParameter);
    }
    setDelegate(nullptr);
    storage->endReadSection(section.c_str());
    return true;
}

void ASVideoSettingRatota::writeToStorage(ASStorage* storage, int index)
{
    const std::string section = sectionName(kClassName, index);
    // The lock is held across the whole section so that the five values written belong together.
    ValueLock lock(m_values);
    storage->startSection(section.c_str());
    writeInt(storage, "m_width", m_width);
    writeInt(storage, "m_height", m_height);
    writeInt(storage, "m_degress", m_degress);
    writeInt(storage, "m_vFlip", m_vFlip ? 1 : 0);
    writeInt(storage, "m_hFlip", m_hFlip ? 1 : 0);
    storage->endSection(section.c_str());
}
