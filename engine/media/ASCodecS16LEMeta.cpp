/*
 * Builds the 16-bit PCM tables that its derived codecs reuse: 32 to 320 kbps, ten rates from 8 to
 * 96 kHz, mono and stereo.
 */
#include "ASCodecS16LEMeta.h"

ASCodecS16LEMeta::ASCodecS16LEMeta(ASCodecID codecID) : ASCodecMeta(codecID, "S16LE")
{
    buildAudioBitRatesTo320();
    buildSampleRates({8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 96000});
    buildMonoStereoChannels();
    setRanges({32000, 320000});
}
