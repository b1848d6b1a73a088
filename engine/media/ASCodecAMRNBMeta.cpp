#include "ASCodecAMRNBMeta.h"

ASCodecAMRNBMeta::ASCodecAMRNBMeta(ASCodecID codecID) : ASCodecMeta(codecID, "AMR-NB")
{
    buildAudioBitRates({32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320});
    buildSampleRates({8000});
    buildChannels({{4, "MONO"}});
}
