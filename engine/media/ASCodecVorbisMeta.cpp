#include "ASCodecVorbisMeta.h"

ASCodecVorbisMeta::ASCodecVorbisMeta(ASCodecID codecID) : ASCodeS16LEMeta(codecID)
{
    setName("Vorbis");
}
