/*
 * DV meta: three PCM audio codecs, S16LE first, and ASCodecIDDVVideo video.
 */
#include "ASFormatDVMeta.h"

ASFormatDVMeta::ASFormatDVMeta(ASFormatID formatID)
    : ASFormatMeta(formatID, "DV", "dv", "dv",
                   {ASCodecIDS16LE, ASCodecIDPCMDVD, ASCodecIDS16BE},
                   {ASCodecIDDVVideo})
{
}
