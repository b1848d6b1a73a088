/*
 * Fills the Opus tables: six bit rates, 48 kHz only, mono or stereo.
 */
#include "ASCodeOpusMeta.h"

ASCodeOpusMeta::ASCodeOpusMeta(ASCodecID codecID) : ASCodecMeta(codecID, "Opus")
{
    buildAudioBitRates({128, 160, 192, 224, 256, 320});
    buildSampleRates({48000});
    buildChannels({{4, "MONO"}, {3, "STEREO"}});
    setRanges({128000, 320000});
}
