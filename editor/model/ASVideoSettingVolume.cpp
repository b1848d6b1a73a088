/*
 * Keeps a sound item's volume percentage and fade settings and turns them into up to three audio
 * filter steps. Setters store a value under the inherited value lock and then, unlocked, ask the
 * delegate to rebuild the audio graph for the matching step type. filterArr reads the same values
 * under that lock and updates, or creates on first use, the step objects the item keeps. Loading
 * from storage drops those objects and the delegate, so the owner must set the delegate again
 * before setters can trigger rebuilds.
 */
#include "ASVideoSettingVolume.h"

#include "ASAudioFadeFilterParameter.h"
#include "ASEditorStorageKeys.h"
#include "ASStorage.h"
#include "ASVolumeParameter.h"

#include <algorithm>

using namespace ASEditorStorageKeys;

namespace {

const char* const kClassName = "ASVideoSettingVolume";

} // namespace

ASVideoSettingVolume::ASVideoSettingVolume() = default;

ASVideoSettingVolume::~ASVideoSettingVolume()
{
    releaseStep(m_volumeParameter);
    releaseStep(m_fadeInParameter);
    releaseStep(m_fadeOutParameter);
}

// No rebuild is asked for here; the fade-out start derived from the duration changes only at the
// next filterArr.
void ASVideoSettingVolume::setDurationValue(uint64_t seconds)
{
    ValueLock lock(m_values);
    m_duration = seconds;
}

uint64_t ASVideoSettingVolume::durationValue() const
{
    return lockedValue(m_duration);
}

void ASVideoSettingVolume::setVolumeValue(float percent)
{
    assignAndUpdate(m_volumeValue, percent, false, ASFilterParameterTypeVolume);
}

float ASVideoSettingVolume::volumeValue() const
{
    return lockedValue(m_volumeValue);
}

void ASVideoSettingVolume::setFadeInValue(int32_t seconds)
{
    assignAndUpdate(m_fadeInValue, seconds, false, ASFilterParameterTypeAudioFadeIn);
}

void ASVideoSettingVolume::setFadeOutValue(int32_t seconds)
{
    assignAndUpdate(m_fadeOutValue, seconds, false, ASFilterParameterTypeAudioFadeOut);
}

int32_t ASVideoSettingVolume::fadeInValue() const
{
    return lockedValue(m_fadeInValue);
}

int32_t ASVideoSettingVolume::fadeOutValue() const
{
    return lockedValue(m_fadeOutValue);
}

void ASVideoSettingVolume::setEnableFadeIn(bool enable)
{
    assignAndUpdate(m_enableFadeIn, enable, false, ASFilterParameterTypeAudioFadeIn);
}

void ASVideoSettingVolume::setEnableFadeOut(bool enable)
{
    assignAndUpdate(m_enableFadeOut, enable, false, ASFilterParameterTypeAudioFadeOut);
}

bool ASVideoSettingVolume::enableFadeIn() const
{
    return lockedValue(m_enableFadeIn);
}

bool ASVideoSettingVolume::enableFadeOut() const
{
    return lockedValue(m_enableFadeOut);
}

void ASVideoSettingVolume::setEnableVolume(bool enable)
{
    assignAndUpdate(m_enableVolume, enable, false, ASFilterParameterTypeVolume);
}

bool ASVideoSettingVolume::enableVolume() const
{
    return lockedValue(m_enableVolume);
}

// Fade lengths, the volume enable flag and the duration stay as they were. The three rebuild
// requests come after the lock scope closes, because the delegate is never called with the value
// lock held.
void ASVideoSettingVolume::resetToDefault()
{
    {
        ValueLock lock(m_values);
        m_volumeValue = 100.0f;
        m_enableFadeIn = false;
        m_enableFadeOut = false;
    }
    updateGraph(false, ASFilterParameterTypeVolume);
    updateGraph(false, ASFilterParameterTypeAudioFadeIn);
    updateGraph(false, ASFilterParameterTypeAudioFadeOut);
}

std::vector<ASFilterParameter*> ASVideoSettingVolume::filterArr()
{
    ValueLock lock(m_values);
    std::vector<ASFilterParameter*> steps;
    // At exactly 100 % no volume step is made. Otherwise the percent is truncated and given as a
    // ratio over 100, so 50.7 gives ASVolumeParameter(100, 50).
    if (m_volumeValue != 100.0f) {
        const int numerator = int(m_volumeValue);
        if (m_volumeParameter)
            m_volumeParameter->updateParameter(100, numerator);
        else
            m_volumeParameter = new ASVolumeParameter(100, numerator);
        steps.push_back(m_volumeParameter);
    }
    // The fade-out comes before the fade-in in the result. Duration 10 with value 3 gives length 4
    // and start 6, covering seconds 6 to 10.
    if (m_enableFadeOut) {
        const int length = m_fadeOutValue + 1;
        // A fade longer than the sound starts at its beginning.
        const int start = int(std::max<int64_t>(0, int64_t(m_duration) - m_fadeOutValue - 1));
        if (m_fadeOutParameter)
            m_fadeOutParameter->updateParameter(ASFilterParameterTypeAudioFadeOut, length, start);
        else
            m_fadeOutParameter = new ASAudioFadeFilterParameter(ASFilterParameterTypeAudioFadeOut, length, start);
        steps.push_back(m_fadeOutParameter);
    }
    if (m_enableFadeIn) {
        // The fade-in always starts at 0; value 1 gives a two-second step.
        const int length = m_fadeInValue + 1;
        if (m_fadeInParameter)
            m_fadeInParameter->updateParameter(ASFilterParameterTypeAudioFadeIn, length, 0);
        else
            m_fadeInParameter = new ASAudioFadeFilterParameter(ASFilterParameterTypeAudioFadeIn, length, 0);
        steps.push_back(m_fadeInParameter);
    }
    return steps;
}

bool ASVideoSettingVolume::readFromStorage(ASStorage* storage, int index)
{
    const std::string section = sectionName(kClassName, index);
    if (!storage->startReadSection(section.c_str()))
        return false;
    {
        ValueLock lock(m_values);
        // A negative stored duration becomes 0 before the unsigned conversion. Missing keys fall
        // back to the member initializers' values.
        m_duration = uint64_t(std::max<int32_t>(0, readInt(storage, "m_duration", 0)));
        m_volumeValue = float(readInt(storage, "m_volumeValue", 100));
        m_fadeInValue = readInt(storage, "m_fadeInValue", 1);
        m_fadeOutValue = readInt(storage, "m_fadeOutValue", 1);
        m_enableFadeIn = readBool(storage, "m_enableFadeIn", false);
        m_enableFadeOut = readBool(storage, "m_enableFadeOut", false);
        m_enableVolume = readBool(storage, "m_enableVolume", false);
        // Steps made for the old values are dropped so the next filterArr builds fresh ones from
        // the loaded values.
        releaseStep(m_volumeParameter);
        releaseStep(m_fadeInParameter);
        releaseStep(m_fadeOutParameter);
    }
    setDelegate(nullptr);
    storage->endReadSection(section.c_str());
    return true;
}

void ASVideoSettingVolume::writeToStorage(ASStorage* storage, int index)
{
    const std::string section = sectionName(kClassName, index);
    // The lock covers the whole section so the written values come from one consistent state even
    // if a setter runs meanwhile.
    ValueLock lock(m_values);
    storage->startSection(section.c_str());
    writeInt(storage, "m_duration", int64_t(m_duration));
    writeInt(storage, "m_volumeValue", int64_t(m_volumeValue));
    writeInt(storage, "m_fadeInValue", m_fadeInValue);
    writeInt(storage, "m_fadeOutValue", m_fadeOutValue);
    writeInt(storage, "m_enableFadeIn", m_enableFadeIn ? 1 : 0);
    writeInt(storage, "m_enableFadeOut", m_enableFadeOut ? 1 : 0);
    writeInt(storage, "m_enableVolume", m_enableVolume ? 1 : 0);
    storage->endSection(section.c_str());
}

QString ASVideoSettingVolume::editName() const
{
    return QStringLiteral("the volume and fades");
}
