/*
 * Fills AMR-NB tables: 32–320 kbps, 8 kHz, mono; no ranges set.
 */
#include "ASCodecAMRNBMeta.h"

ASCodecAMRNBMeta::ASCodecAMRNBMeta(ASCodecID codecID) : ASCodecMeta(codecID, "AMR-NB")
{
    buildAudioBitRatesTo320();
    buildSampleRates({8000});
    buildChannels({{4, "MONO"}});
}
