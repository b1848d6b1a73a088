/*
 * Fills AMR-WB tables: 32–320 kbps, 16 kHz, mono; no ranges set.
 */
#include "ASCodecAMRWBMeta.h"

ASCodecAMRWBMeta::ASCodecAMRWBMeta(ASCodecID codecID) : ASCodecMeta(codecID, "AMR-WB")
{
    buildAudioBitRatesTo320();
    buildSampleRates({16000});
    buildChannels({{4, "MONO"}});
}
