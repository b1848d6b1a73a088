/*
 * Fills MP2 tables: 32–320 kbps, six sample rates from 16 kHz, mono or stereo.
 */
#include "ASCodecMP2Meta.h"

ASCodecMP2Meta::ASCodecMP2Meta(ASCodecID codecID) : ASCodecMeta(codecID, "MP2")
{
    buildAudioBitRatesTo320();
    buildSampleRates({16000, 22050, 24000, 32000, 44100, 48000});
    buildMonoStereoChannels();
    setRanges({32000, 320000});
}
