/*
 * Holds seven numeric picture settings and two deinterlace flags and turns them into filter steps.
 * Setters store a value and request a graph update; filterArr later reads the values and builds or
 * refreshes one step object for each setting that is off its default. Step objects live in members
 * across rebuilds, are handed out as raw pointers, and are released in the destructor and on each
 * readFromStorage.
 */
#include "ASVideoSettingEffect.h"

#include "ASDeinterlaceParameter.h"
#include "ASEditorStorageKeys.h"
#include "ASEqParameter.h"
#include "ASHueParameter.h"
#include "ASStorage.h"
#include "ASUnsharpParameter.h"
#include "ASVibranceParameter.h"
#include "ASVignetteParameter.h"

using namespace ASEditorStorageKeys;

namespace {

// Storage section prefix: sections saved under any other name are not found, and readFromStorage
// then returns false.
const char* const kClassName = "ASVideoSettingEffect";

} // namespace

ASVideoSettingEffect::ASVideoSettingEffect() = default;

ASVideoSettingEffect::~ASVideoSettingEffect()
{
    releaseStep(m_vibranceParameter);
    releaseStep(m_vignetteParameter);
    releaseStep(m_unsharpParameter);
    releaseStep(m_hueParameter);
    releaseStep(m_deinterlaceParameter);
    releaseStep(m_eqParameter);
}

// Used by all seven numeric setters, so vibrance, vignette and sharp also report the eq type to
// the graph update rather than a type of their own.
void ASVideoSettingEffect::setValue(int32_t& member, int32_t value)
{
    assignAndUpdate(member, value, true, ASFilterParameterTypeEq);
}

void ASVideoSettingEffect::setContrast(int32_t value) { setValue(m_contrast, value); }
void ASVideoSettingEffect::setBrightness(int32_t value) { setValue(m_brightness, value); }
void ASVideoSettingEffect::setSaturation(int32_t value) { setValue(m_saturation, value); }
void ASVideoSettingEffect::setHue(int32_t value) { setValue(m_hue, value); }
void ASVideoSettingEffect::setSharp(int32_t value) { setValue(m_sharp, value); }
void ASVideoSettingEffect::setVignette(int32_t value) { setValue(m_vignette, value); }
void ASVideoSettingEffect::setVibrance(int32_t value) { setValue(m_vibrance, value); }

// Setting the current value returns with no graph update at all. The lock block closes before
// updateGraph runs, so the update is made without the value lock held.
void ASVideoSettingEffect::setDeinterlace(bool on)
{
    {
        ValueLock lock(m_values);
        if (m_deinterlace == on)
            return;
        m_deinterlace = on;
    }
    updateGraph(true, ASFilterParameterTypeDeinterlace);
}

void ASVideoSettingEffect::setCanDeinterlace(bool can)
{
    assignAndUpdate(m_canDeinterlace, can, true, ASFilterParameterTypeDeinterlace);
}

int32_t ASVideoSettingEffect::contrast() const
{
    return lockedValue(m_contrast);
}

int32_t ASVideoSettingEffect::brightness() const
{
    return lockedValue(m_brightness);
}

int32_t ASVideoSettingEffect::saturation() const
{
    return lockedValue(m_saturation);
}

int32_t ASVideoSettingEffect::hue() const
{
    return lockedValue(m_hue);
}

int32_t ASVideoSettingEffect::sharp() const
{
    return lockedValue(m_sharp);
}

int32_t ASVideoSettingEffect::vignette() const
{
    return lockedValue(m_vignette);
}

int32_t ASVideoSettingEffect::vibrance() const
{
    return lockedValue(m_vibrance);
}

bool ASVideoSettingEffect::deinterlace() const
{
    return lockedValue(m_deinterlace);
}

bool ASVideoSettingEffect::canDeinterlace() const
{
    return lockedValue(m_canDeinterlace);
}

// Leaves canDeinterlace as it is. With every value at its default, filterArr returns no step.
void ASVideoSettingEffect::resetAction()
{
    {
        ValueLock lock(m_values);
        m_contrast = kDefaultContrast;
        m_brightness = kDefaultBrightness;
        m_saturation = kDefaultSaturation;
        m_hue = kDefaultHue;
        m_sharp = kDefaultSharp;
        m_vignette = kDefaultVignette;
        m_vibrance = kDefaultVibrance;
        m_deinterlace = false;
    }
    updateGraph(true, ASFilterParameterTypeEq);
}

// Values are copied out under other's lock, and this object's lock is taken only after that block
// ends, so the two locks are never held together. canDeinterlace and the step objects are not
// copied.
void ASVideoSettingEffect::copyVob(const ASVideoSettingEffect* other)
{
    if (!other || other == this)
        return;
    int32_t values[7];
    bool deinterlace;
    {
        ValueLock lock(other->m_values);
        values[0] = other->m_contrast;
        values[1] = other->m_brightness;
        values[2] = other->m_saturation;
        values[3] = other->m_hue;
        values[4] = other->m_sharp;
        values[5] = other->m_vignette;
        values[6] = other->m_vibrance;
        deinterlace = other->m_deinterlace;
    }
    ValueLock lock(m_values);
    m_contrast = values[0];
    m_brightness = values[1];
    m_saturation = values[2];
    m_hue = values[3];
    m_sharp = values[4];
    m_vignette = values[5];
    m_vibrance = values[6];
    m_deinterlace = deinterlace;
}

// Each step is added only when its value is off the default. Existing step objects are refreshed
// in place; the returned vector borrows them while this object keeps them.
std::vector<ASFilterParameter*> ASVideoSettingEffect::filterArr()
{
    ValueLock lock(m_values);
    std::vector<ASFilterParameter*> steps;
    if (m_vibrance != kDefaultVibrance) {
        // Percent to fraction: vibrance 50 gives intensity 0.5.
        const float intensity = m_vibrance / 100.0f;
        // The vibrance step has no setter of its own: a new one per rebuild.
        releaseStep(m_vibranceParameter);
        m_vibranceParameter = new ASVibranceParameter(intensity, 1.0f, 1.0f, 1.0f);
        steps.push_back(m_vibranceParameter);
    }
    if (m_vignette != kDefaultVignette) {
        const float angle = m_vignette / 100.0f;
        if (m_vignetteParameter)
            m_vignetteParameter->updateParameter(angle);
        else
            m_vignetteParameter = new ASVignetteParameter(angle);
        steps.push_back(m_vignetteParameter);
    }
    if (m_sharp != kDefaultSharp) {
        // Per mille to factor: sharp 1500 gives amount 1.5, while the default 1000 would give 1.0
        // and no step.
        const float amount = m_sharp / 1000.0f;
        if (m_unsharpParameter)
            m_unsharpParameter->updateParameter(amount);
        else
            m_unsharpParameter = new ASUnsharpParameter(amount, 5.0f, 5.0f, 5.0f, 5.0f, 0.0f);
        steps.push_back(m_unsharpParameter);
    }
    if (m_hue != kDefaultHue) {
        // The hue value is passed as the hue step's saturation: hue 150 gives 1.5.
        const float saturation = m_hue / 100.0f;
        if (m_hueParameter)
            m_hueParameter->updateParameter(saturation);
        else
            m_hueParameter = new ASHueParameter(saturation, 0.0f, 0.0f, 0.0f);
        steps.push_back(m_hueParameter);
    }
    // Needs both flags; once made, the step object stays allocated while it is left out.
    if (m_deinterlace && m_canDeinterlace) {
        if (!m_deinterlaceParameter)
            m_deinterlaceParameter = new ASDeinterlaceParameter();
        steps.push_back(m_deinterlaceParameter);
    }
    // One eq step carries all three values, so changing any one brings in the other two: contrast
    // 1200 with the rest at default gives brightness 0.0, contrast 1.2 and saturation 1.0.
    if (m_contrast != kDefaultContrast || m_brightness != kDefaultBrightness || m_saturation != kDefaultSaturation) {
        const float brightness = m_brightness / 100.0f;
        const float contrast = m_contrast / 1000.0f;
        const float saturation = m_saturation / 100.0f;
        if (m_eqParameter)
            m_eqParameter->updateParameter(brightness, contrast, saturation);
        else
            m_eqParameter = new ASEqParameter(brightness, contrast, saturation);
        steps.push_back(m_eqParameter);
    }
    return steps;
}

// Returns false, changing nothing, when the section is missing. The third argument of each read is
// that member's default. Steps are released so the next filterArr builds them from the loaded
// values; no graph update is made here.
bool ASVideoSettingEffect::readFromStorage(ASStorage* storage, int index)
{
    const std::string section = sectionName(kClassName, index);
    if (!storage->startReadSection(section.c_str()))
        return false;
    {
        ValueLock lock(m_values);
        m_contrast = readInt(storage, "m_contrast", kDefaultContrast);
        m_brightness = readInt(storage, "m_brightness", kDefaultBrightness);
        m_saturation = readInt(storage, "m_saturation", kDefaultSaturation);
        m_hue = readInt(storage, "m_hue", kDefaultHue);
        m_sharp = readInt(storage, "m_sharp", kDefaultSharp);
        m_vignette = readInt(storage, "m_vignette", kDefaultVignette);
        m_vibrance = readInt(storage, "m_vibrance", kDefaultVibrance);
        m_deinterlace = readBool(storage, "m_deinterlace", false);
        m_canDeinterlace = readBool(storage, "m_canDeinterlace", false);
        releaseStep(m_vibranceParameter);
        releaseStep(m_vignetteParameter);
        releaseStep(m_unsharpParameter);
        releaseStep(m_hueParameter);
        releaseStep(m_deinterlaceParameter);
        releaseStep(m_eqParameter);
    }
    setDelegate(nullptr);
    storage->endReadSection(section.c_str());
    return true;
}

// The flags are written as 0 or 1 and read back with readBool; each key must stay identical to the
// one in readFromStorage.
void ASVideoSettingEffect::writeToStorage(ASStorage* storage, int index)
{
    const std::string section = sectionName(kClassName, index);
    ValueLock lock(m_values);
    storage->startSection(section.c_str());
    writeInt(storage, "m_contrast", m_contrast);
    writeInt(storage, "m_brightness", m_brightness);
    writeInt(storage, "m_saturation", m_saturation);
    writeInt(storage, "m_hue", m_hue);
    writeInt(storage, "m_sharp", m_sharp);
    writeInt(storage, "m_vignette", m_vignette);
    writeInt(storage, "m_vibrance", m_vibrance);
    writeInt(storage, "m_deinterlace", m_deinterlace ? 1 : 0);
    writeInt(storage, "m_canDeinterlace", m_canDeinterlace ? 1 : 0);
    storage->endSection(section.c_str());
}

QString ASVideoSettingEffect::editName() const
{
    return QStringLiteral("the picture effects");
}
