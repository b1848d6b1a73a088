/*
 * Builds the WAV IMA ADPCM description from ASCodecS16LEMeta's tables, renamed.
 */
#include "ASCodecIMAWAVMeta.h"

ASCodecIMAWAVMeta::ASCodecIMAWAVMeta(ASCodecID codecID) : ASCodecS16LEMeta(codecID)
{
    setName("ADPCM-IMQ-WAV");
}
