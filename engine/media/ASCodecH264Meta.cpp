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
    setRanges({640000, 640000000}, {120, 8192}, {120, 5120});
}
