/*
 * The S16LE tables unchanged; only the name becomes "WMA1".
 */
#include "ASCodecWMA1Meta.h"

ASCodecWMA1Meta::ASCodecWMA1Meta(ASCodecID codecID) : ASCodecS16LEMeta(codecID)
{
    setName("WMA1");
}
