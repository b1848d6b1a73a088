/*
 * Builds the Opus option tables: six audio bit rates from 128 to 320 kbps, 48 kHz only, mono and
 * stereo.
 */
#include "ASCodecOpusMeta.h"

ASCodecOpusMeta::ASCodecOpusMeta(ASCodecID codecID) : ASCodecMeta(codecID, "Opus")
{
    buildAudioBitRates({128, 160, 192, 224, 256, 320});
    buildSampleRates({48000});
    buildMonoStereoChannels();
    setRanges({128000, 320000});
}
