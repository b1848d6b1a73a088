#include "ASCodecWMA2Meta.h"

ASCodecWMA2Meta::ASCodecWMA2Meta(ASCodecID codecID) : ASCodeS16LEMeta(codecID)
{
    setName("WMA2");
}
