#pragma once

#include <cstdint>

#include "ASVideoSettingsItem.h"

class ASDeinterlaceParameter;
class ASEqParameter;
class ASHueParameter;
class ASUnsharpParameter;
class ASVibranceParameter;
class ASVignetteParameter;

// Picture effects. Defaults give no step at all. Units: contrast and sharp
// per mille (1000 = unchanged), brightness, saturation, hue, vignette and
// vibrance percent. Steps in order: vibrance, vignette, unsharp, hue,
// deinterlace, eq.
class ASVideoSettingEffect : public ASVideoSettingsItem {
public:
    static constexpr int32_t kDefaultContrast = 1000;
    static constexpr int32_t kDefaultBrightness = 0;
    static constexpr int32_t kDefaultSaturation = 100;
    static constexpr int32_t kDefaultHue = 100;
    static constexpr int32_t kDefaultSharp = 1000;
    static constexpr int32_t kDefaultVignette = 0;
    static constexpr int32_t kDefaultVibrance = 0;

    ASVideoSettingEffect();
    ~ASVideoSettingEffect() override;

    // Each updates the graph with type 11.
    void setContrast(int32_t value);
    void setBrightness(int32_t value);
    void setSaturation(int32_t value);
    void setHue(int32_t value);
    void setSharp(int32_t value);
    void setVignette(int32_t value);
    void setVibrance(int32_t value);
    // Type 9, only when the value changes.
    void setDeinterlace(bool on);
    // Gate of the deinterlace step; type 9.
    void setCanDeinterlace(bool can);

    int32_t contrast() const;
    int32_t brightness() const;
    int32_t saturation() const;
    int32_t hue() const;
    int32_t sharp() const;
    int32_t vignette() const;
    int32_t vibrance() const;
    bool deinterlace() const;
    bool canDeinterlace() const;

    // Every default (deinterlace off); type 11.
    void resetAction();
    // Copies the values of `other` without a graph update.
    void copyVob(const ASVideoSettingEffect* other);

    std::vector<ASFilterParameter*> filterArr() override;
    QString editName() const override;

    bool readFromStorage(ASStorage* storage, int index) override;
    void writeToStorage(ASStorage* storage, int index) override;

private:
    void setValue(int32_t& member, int32_t value);

    int32_t m_contrast = kDefaultContrast;
    int32_t m_brightness = kDefaultBrightness;
    int32_t m_saturation = kDefaultSaturation;
    int32_t m_hue = kDefaultHue;
    int32_t m_sharp = kDefaultSharp;
    int32_t m_vignette = kDefaultVignette;
    int32_t m_vibrance = kDefaultVibrance;
    bool m_deinterlace = false;
    bool m_canDeinterlace = false;
    ASVibranceParameter* m_vibranceParameter = nullptr;
    ASVignetteParameter* m_vignetteParameter = nullptr;
    ASUnsharpParameter* m_unsharpParameter = nullptr;
    ASHueParameter* m_hueParameter = nullptr;
    ASDeinterlaceParameter* m_deinterlaceParameter = nullptr;
    ASEqParameter* m_eqParameter = nullptr;
};
