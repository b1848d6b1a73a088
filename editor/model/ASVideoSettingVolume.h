#pragma once

#include <cstdint>

#include "ASVideoSettingsItem.h"

class ASAudioFadeFilterParameter;
class ASVolumeParameter;

// Volume in percent and fades. Steps in order: volume (type 19) when not
// 100 %, fade-out (22) and fade-in (21) when enabled. A fade set to n lasts
// n + 1 seconds; the fade-out ends at the item's duration.
class ASVideoSettingVolume : public ASVideoSettingsItem {
public:
    ASVideoSettingVolume();
    ~ASVideoSettingVolume() override;

    // Seconds of sound the fades refer to (no update).
    void setDurationValue(uint64_t seconds);
    uint64_t durationValue() const;
    // Each updates the audio graph.
    void setVolumeValue(float percent);
    float volumeValue() const;
    void setFadeInValue(int32_t seconds);
    void setFadeOutValue(int32_t seconds);
    int32_t fadeInValue() const;
    int32_t fadeOutValue() const;
    void setEnableFadeIn(bool enable);
    void setEnableFadeOut(bool enable);
    bool enableFadeIn() const;
    bool enableFadeOut() const;
    void setEnableVolume(bool enable);
    bool enableVolume() const;
    // Volume 100 %, both fades off.
    void resetToDefault();

    std::vector<ASFilterParameter*> filterArr() override;
    QString editName() const override;

    bool readFromStorage(ASStorage* storage, int index) override;
    void writeToStorage(ASStorage* storage, int index) override;

private:
    uint64_t m_duration = 0;
    float m_volumeValue = 100.0f;
    int32_t m_fadeInValue = 1;
    int32_t m_fadeOutValue = 1;
    bool m_enableFadeIn = false;
    bool m_enableFadeOut = false;
    bool m_enableVolume = false;
    ASVolumeParameter* m_volumeParameter = nullptr;
    ASAudioFadeFilterParameter* m_fadeInParameter = nullptr;
    ASAudioFadeFilterParameter* m_fadeOutParameter = nullptr;
};
