/*
 * The S16LE tables under the name "s16be", set after the base constructor has named it "S16LE".
 */
#include "ASCodecS16BEMeta.h"

ASCodecS16BEMeta::ASCodecS16BEMeta(ASCodecID codecID) : ASCodecS16LEMeta(codecID)
{
    setName("s16be");
}
