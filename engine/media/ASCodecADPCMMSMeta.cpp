#include "ASCodecADPCMMSMeta.h"

ASCodecADPCMMSMeta::ASCodecADPCMMSMeta(ASCodecID codecID) : ASCodeS16LEMeta(codecID)
{
    setName("ADPCM-MS");
}
