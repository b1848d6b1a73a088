/*
 * Fills MPEG-2 video tables, which MPEG-1 inherits: the first ten master resolutions (up to
 * 1920x1440), five frame rates from 23.97 to 30 FPS, thirteen bit rates.
 */
#include "ASCodecMPEG2VideoMeta.h"

ASCodecMPEG2VideoMeta::ASCodecMPEG2VideoMeta(ASCodecID codecID) : ASCodecMeta(codecID, "MPEG2Video")
{
    buildMasterResolutions(10);
    buildFrameRates({
        {1001, 24000, "23.97 FPS"},
        {1, 24, "24 FPS"},
        {1, 25, "25 FPS"},
        {1001, 30000, "29.97 FPS"},
        {1, 30, "30 FPS"},
    });
    buildBitRates({
        {348000, "348 kbps"},
        {800000, "800 kbps"},
        {1200000, "1.2 mbps"},
        {1500000, "1.5 mbps"},
        {2000000, "2 mbps"},
        {2500000, "2.5 mbps"},
        {3000000, "3 mbps"},
        {4000000, "4 mbps"},
        {5000000, "5 mbps"},
        {8000000, "8 mbps"},
        {10000000, "10 mbps"},
        {15000000, "15 mbps"},
        {20000000, "20 mbps"},
    });
    // Ranges allow 348 kbps to 80 Mbps, with width and height each from 120 to 2048.
    setRanges({348000, 80000000}, {120, 2048}, {120, 2048});
}
