#include "ASCodecVP8Meta.h"

ASCodecVP8Meta::ASCodecVP8Meta(ASCodecID codecID) : ASCodecMeta(codecID, "VP8")
{
    buildMasterResolutions(11);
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
    buildBitRates({
        {640000, "640 kbps"},
        {1200000, "1.2 mbps"},
        {1500000, "1.5 mbps"},
        {2000000, "2 mbps"},
        {2500000, "2.5 mbps"},
        {3000000, "3 mbps"},
        {4000000, "4 mbps"},
        {5000000, "5 mbps"},
        {8000000, "8 mbps"},
        {12000000, "12 mbps"},
        {20000000, "20 mbps"},
        {30000000, "30 mbps"},
        {100000000, "100 mbps"},
        {300000000, "300 mbps"},
        {500000000, "500 mbps"},
    });
    setRanges({200000, 500000000}, {120, 2048}, {120, 2048});
}
