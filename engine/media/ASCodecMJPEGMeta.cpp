/*
 * Fills Motion JPEG tables: the first nine master resolutions (up to 1920x1080), two frame rates
 * and three bit rates from 640 kbps.
 */
#include "ASCodecMJPEGMeta.h"

ASCodecMJPEGMeta::ASCodecMJPEGMeta(ASCodecID codecID) : ASCodecMeta(codecID, "MJPEG")
{
    buildMasterResolutions(9);
    buildFrameRates({
        {1, 15, "15 FPS"},
        {1, 20, "20 FPS"},
    });
    buildBitRates({
        {640000, "640 kbps"},
        {1200000, "1.2 mbps"},
        {1500000, "1.5 mbps"},
    });
    setRanges({500000, 1500000});
}
