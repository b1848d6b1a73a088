/*
 * Fills the DV video tables with five fixed picture sizes, four frame rates and six bit rates from
 * 2.5 to 15 Mbps.
 */
#include "ASCodecDVVideoMeta.h"

ASCodecDVVideoMeta::ASCodecDVVideoMeta(ASCodecID codecID) : ASCodecMeta(codecID, "DVVideo")
{
    // These sizes are not a prefix of the master table, so they are listed here directly.
    buildResolutions({
        {720, 480, "720x480"},
        {720, 576, "720x576"},
        {960, 720, "960x720"},
        {1440, 1080, "1440x1080"},
        {1280, 1080, "1280x1080"},
    });
    buildFrameRates({
        {1, 25, "25 FPS"},
        {1001, 30000, "29.97 FPS"},
        {1, 50, "50 FPS"},
        {1001, 60000, "59.94 FPS"},
    });
    buildBitRates({
        {2500000, "2.5 mbps"},
        {5000000, "5 mbps"},
        {8000000, "8 mbps"},
        {10000000, "10 mbps"},
        {12000000, "12 mbps"},
        {15000000, "15 mbps"},
    });
    // The bit-rate range runs exactly from the first to the last listed rate.
    setRanges({2500000, 15000000});
}
