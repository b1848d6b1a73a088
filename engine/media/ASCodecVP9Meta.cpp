/*
 * The VP8 resolutions, frame rates and ranges, with only the name changed to "VP9".
 */
#include "ASCodecVP9Meta.h"

ASCodecVP9Meta::ASCodecVP9Meta(ASCodecID codecID) : ASCodecVP8Meta(codecID)
{
    setName("VP9");
}
