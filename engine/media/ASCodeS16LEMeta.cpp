/*
 * Fills the 16-bit little-endian PCM tables, which the ALAC and IMA ADPCM descriptions built on
 * this class inherit unchanged.
 */
#include "ASCodeS16LEMeta.h"

ASCodeS16LEMeta::ASCodeS16LEMeta(ASCodecID codecID) : ASCodecMeta(codecID, "S16LE")
{
    buildAudioBitRates({32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320});
    buildSampleRates({8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 96000});
    buildChannels({{4, "MONO"}, {3, "STEREO"}});
    setRanges({32000, 320000});
}
