/*
 * Fills MP3 tables: nineteen bit rates from 32 to 640 kbps, nine sample rates up to 48 kHz, mono
 * or stereo.
 */
#include "ASCodecMP3Meta.h"

ASCodecMP3Meta::ASCodecMP3Meta(ASCodecID codecID) : ASCodecMeta(codecID, "mp3")
{
    buildAudioBitRates({32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640});
    buildSampleRates({8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000});
    buildMonoStereoChannels();
    setRanges({32000, 640000});
}
