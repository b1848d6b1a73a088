#include "ASCodecAMRWBMeta.h"

ASCodecAMRWBMeta::ASCodecAMRWBMeta(ASCodecID codecID) : ASCodecMeta(codecID, "AMR-WB")
{
    buildAudioBitRates({32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320});
    buildSampleRates({16000});
    buildChannels({{4, "MONO"}});
}
