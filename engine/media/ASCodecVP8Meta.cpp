/*
 * Builds the VP8 tables (the first 11 master resolutions, ten frame rates and the wide video bit
 * rates) that VP9 reuses.
 */
#include "ASCodecVP8Meta.h"

ASCodecVP8Meta::ASCodecVP8Meta(ASCodecID codecID) : ASCodecMeta(codecID, "VP8")
{
    buildMasterResolutions(11);
    // Each pair is a frame duration in seconds, first/second, so {1000, 23970} gives 1000/23970 s
    // per frame, which is 23.97 FPS.
    buildFrameRates({
        {1, 10, "10 FPS"},
        {1, 12, "12 FPS"},
        {1, 15, "15 FPS"},
        {1, 20, "20 FPS"},
        {1000, 23970, "23.97 FPS"},
        {1, 24, "24 FPS"},
        {1, 25, "25 FPS"},
        {1000, 29970, "29.97 FPS"},
        {1, 30, "30 FPS"},
        {1, 60, "60 FPS"},
    });
    buildWideVideoBitRates();
    // Typed-in bit rates are clamped to 200000 to 500000000, and widths and heights to 120 to
    // 2048.
    setRanges({200000, 500000000}, {120, 2048}, {120, 2048});
}
