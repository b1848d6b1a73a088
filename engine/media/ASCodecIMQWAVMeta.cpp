/*
 * Builds a WAV IMA ADPCM description from ASCodeS16LEMeta's tables, renamed.
 */
#include "ASCodecIMQWAVMeta.h"

ASCodecIMQWAVMeta::ASCodecIMQWAVMeta(ASCodecID codecID) : ASCodeS16LEMeta(codecID)
{
    setName("ADPCM-IMQ-WAV");
}
