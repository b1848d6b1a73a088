/*
 * Fills the AC3 tables: 56–640 kbps, three sample rates and eleven channel layouts; setRanges is
 * not called, so the bit-rate range stays {0, 0}.
 */
#include "ASCodecAC3Meta.h"

ASCodecAC3Meta::ASCodecAC3Meta(ASCodecID codecID) : ASCodecMeta(codecID, "AC3")
{
    buildAudioBitRatesTo640();
    buildSampleRates({32000, 44100, 48000});
    buildChannels({
        {4, "MONO"},
        {3, "STEREO"},
        {259, "2_1"},
        {7, "SURROUND"},
        {1539, "2_2"},
        {51, "QUAD"},
        {263, "4Point0"},
        {1543, "5Point0"},
        {55, "5Point0_back"},
        {1551, "5Point1"},
        {63, "5Point1_back"},
    });
}
