/*
 * Builds the Microsoft ADPCM description from the S16LE tables, renamed ADPCM-MS.
 */
#include "ASCodecADPCMMSMeta.h"

ASCodecADPCMMSMeta::ASCodecADPCMMSMeta(ASCodecID codecID) : ASCodecS16LEMeta(codecID)
{
    setName("ADPCM-MS");
}
