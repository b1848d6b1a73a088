/*
 * The S16LE tables, renamed "Vorbis" once the base constructor has built them.
 */
#include "ASCodecVorbisMeta.h"

ASCodecVorbisMeta::ASCodecVorbisMeta(ASCodecID codecID) : ASCodecS16LEMeta(codecID)
{
    setName("Vorbis");
}
