/*
 * Numbers the kinds of filter step. deleteFilter and hasAddFilter compare these values, so each
 * kind keeps a distinct value; 10 is left unassigned.
 */
#pragma once

// What a filter step does; the graph looks steps up by it.
enum ASFilterParameterType : int {
    // Values start at 1, so a zero-initialised type matches no kind.
    ASFilterParameterTypeScale = 1,
    ASFilterParameterTypeAFormat = 2,
    ASFilterParameterTypeSubtitle = 3,
    ASFilterParameterTypeRotate = 4,
    ASFilterParameterTypePad = 5,
    ASFilterParameterTypeFlipH = 6,
    ASFilterParameterTypeFlipV = 7,
    ASFilterParameterTypeCrop = 8,
    ASFilterParameterTypeDeinterlace = 9,
    ASFilterParameterTypeEq = 11,
    ASFilterParameterTypeUnsharp = 12,
    ASFilterParameterTypeHue = 13,
    ASFilterParameterTypeVibrance = 14,
    ASFilterParameterTypeVignette = 15,
    ASFilterParameterTypeCoreImage = 16,
    ASFilterParameterTypeOverlay = 17,
    ASFilterParameterTypePan = 18,
    ASFilterParameterTypeVolume = 19,
    ASFilterParameterTypeVolumeDb = 20,
    ASFilterParameterTypeAudioFadeIn = 21,
    ASFilterParameterTypeAudioFadeOut = 22,
};
