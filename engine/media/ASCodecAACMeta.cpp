/*
 * Fills the AAC tables: sixteen bit rates from 56 to 640 kbps, twelve sample rates and eight
 * channel layouts from mono to 7.1.
 */
#include "ASCodecAACMeta.h"

ASCodecAACMeta::ASCodecAACMeta(ASCodecID codecID) : ASCodecMeta(codecID, "aac")
{
    buildAudioBitRatesTo640();
    buildSampleRates({8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000});
    buildChannels({
        {4, "MONO"},
        {3, "STEREO"},
        {7, "SURROUND"},
        {263, "4Point0"},
        {55, "5Point0_BACK"},
        {63, "5Point1_BACK"},
        {255, "7Point1_WIDE_BACK"},
        {1599, "7Point1"},
    });
    // Width and height ranges take setRanges' default arguments.
    setRanges({32000, 640000});
}
