/*
 * MPG meta: MP2, AC3 or PCM-DVD audio, with MPEG-1 or MPEG-2 video.
 */
#include "ASFormatMPGMeta.h"

ASFormatMPGMeta::ASFormatMPGMeta(ASFormatID formatID)
    : ASFormatMeta(formatID, "MPG", "mpg", "mpg",
                   {ASCodecIDMP2, ASCodecIDAC3, ASCodecIDPCMDVD},
                   {ASCodecIDMPEG1Video, ASCodecIDMPEG2Video})
{
}
