/*
 * M4V meta: AAC or ALAC audio, with H.264 as its only video codec.
 */
#include "ASFormatM4VMeta.h"

ASFormatM4VMeta::ASFormatM4VMeta(ASFormatID formatID)
    : ASFormatMeta(formatID, "M4V", "m4v", "m4v",
                   {ASCodecIDAAC, ASCodecIDALAC},
                   {ASCodecIDH264})
{
}
