#pragma once

#include "ASFilterParameter.h"

// Core Image effects of the picture-effects page.
enum ASFilterEffectCoreImage : int {
    ASFilterEffectCoreImageColorInvert = 1,
    ASFilterEffectCoreImageColorPosterize = 2,
    ASFilterEffectCoreImageBoxBlur = 3,
    ASFilterEffectCoreImageTemperatureAndTint = 4,
    ASFilterEffectCoreImagePhotoEffectChrome = 5,
    ASFilterEffectCoreImagePhotoEffectFade = 6,
    ASFilterEffectCoreImagePhotoEffectInstant = 7,
    ASFilterEffectCoreImagePhotoEffectMono = 8,
    ASFilterEffectCoreImagePhotoEffectNoir = 9,
    ASFilterEffectCoreImagePhotoEffectProcess = 10,
    ASFilterEffectCoreImagePhotoEffectTonal = 11,
    ASFilterEffectCoreImagePhotoEffectTransfer = 12,
};

// One Core Image effect. FFmpeg has the coreimage filter on Apple systems
// only; elsewhere a graph holding this step fails to configure.
class ASCoreImageParameter : public ASFilterParameter {
public:
    explicit ASCoreImageParameter(ASFilterEffectCoreImage effect);
    void updateParameter(ASFilterEffectCoreImage effect);
    const char* args() const override;

    // The coreimage option text of an effect; "" for unknown values.
    static const char* effectString(ASFilterEffectCoreImage effect);

private:
    ASFilterEffectCoreImage m_effect;
};
