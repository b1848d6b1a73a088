/*
 * The S16LE tables unchanged; only the name becomes "WMA2".
 */
#include "ASCodecWMA2Meta.h"

ASCodecWMA2Meta::ASCodecWMA2Meta(ASCodecID codecID) : ASCodecS16LEMeta(codecID)
{
    setName("WMA2");
}
