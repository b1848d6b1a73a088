#include "ASCoreImageParameter.h"

ASCoreImageParameter::ASCoreImageParameter(ASFilterEffectCoreImage effect)
    : ASFilterParameter("coreImage", ASFilterParameterTypeCoreImage), m_effect(effect)
{
}

void ASCoreImageParameter::updateParameter(ASFilterEffectCoreImage effect)
{
    m_effect = effect;
}

const char* ASCoreImageParameter::effectString(ASFilterEffectCoreImage effect)
{
    switch (effect) {
    case ASFilterEffectCoreImageColorInvert:
        return "filter=CIColorInvert@default";
    case ASFilterEffectCoreImageColorPosterize:
        return "filter=CIColorPosterize@default";
    case ASFilterEffectCoreImageBoxBlur:
        return "filter=CIBoxBlur@default";
    case ASFilterEffectCoreImageTemperatureAndTint:
        return "filter=CITemperatureAndTint@default";
    case ASFilterEffectCoreImagePhotoEffectChrome:
        return "filter=CIPhotoEffectChrome@default";
    case ASFilterEffectCoreImagePhotoEffectFade:
        return "filter=CIPhotoEffectFade@default";
    case ASFilterEffectCoreImagePhotoEffectInstant:
        return "filter=CIPhotoEffectInstant@default";
    case ASFilterEffectCoreImagePhotoEffectMono:
        return "filter=CIPhotoEffectMono@default";
    case ASFilterEffectCoreImagePhotoEffectNoir:
        return "filter=CIPhotoEffectNoir@default";
    case ASFilterEffectCoreImagePhotoEffectProcess:
        return "filter=CIPhotoEffectProcess@default";
    case ASFilterEffectCoreImagePhotoEffectTonal:
        return "filter=CIPhotoEffectTonal@default";
    case ASFilterEffectCoreImagePhotoEffectTransfer:
        return "filter=CIPhotoEffectTransfer@default";
    }
    return "";
}

const char* ASCoreImageParameter::args() const
{
    return formatArgs("coreimage=%s", effectString(m_effect));
}
