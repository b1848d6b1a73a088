#include "ASCodecMP2Meta.h"

ASCodecMP2Meta::ASCodecMP2Meta(ASCodecID codecID) : ASCodecMeta(codecID, "MP2")
{
    buildAudioBitRates({32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320});
    buildSampleRates({16000, 22050, 24000, 32000, 44100, 48000});
    buildChannels({{4, "MONO"}, {3, "STEREO"}});
    setRanges({32000, 320000});
}
