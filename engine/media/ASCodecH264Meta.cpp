/*
 * Fills H.264 tables: all sixteen master resolutions, eight frame rates and fifteen bit rates;
 * ranges allow 640 kbps–640 Mbps and 120–8192 by 120–5120.
 */
#include "ASCodecH264Meta.h"

ASCodecH264Meta::ASCodecH264Meta(ASCodecID codecID) : ASCodecMeta(codecID, "h264")
{
    buildMasterResolutions(16);
    buildFrameRates({
        {1, 15, "15 FPS"},
        {1, 20, "20 FPS"},
        {1001, 24000, "23.97 FPS"},
        {1, 24, "24 FPS"},
        {1, 25, "25 FPS"},
        {1001, 30000, "29.97 FPS"},
        {1, 30, "30 FPS"},
        {1, 60, "60 FPS"},
    });
    buildWideVideoBitRates();
    setRanges({640000, 640000000}, {120, 8192}, {120, 5120});
}
