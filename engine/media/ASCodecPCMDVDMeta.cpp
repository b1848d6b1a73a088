/*
 * Fills the DVD PCM tables: bit rates 192 to 320 kbps, 48 or 96 kHz, and four channel layouts.
 */
#include "ASCodecPCMDVDMeta.h"

ASCodecPCMDVDMeta::ASCodecPCMDVDMeta(ASCodecID codecID) : ASCodecMeta(codecID, "PCM-DVD")
{
    buildAudioBitRates({192, 224, 256, 320});
    buildSampleRates({48000, 96000});
    buildChannels({
        {4, "MONO"},
        {3, "STEREO"},
        {1551, "5POINT1"},
        {1599, "7Point1"},
    });
    setRanges({192000, 320000});
}
