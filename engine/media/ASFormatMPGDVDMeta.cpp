/*
 * DVD meta: MP2 or AC3 audio with MPEG-2 video; all three texts are "dvd".
 */
#include "ASFormatMPGDVDMeta.h"

ASFormatMPGDVDMeta::ASFormatMPGDVDMeta(ASFormatID formatID)
    : ASFormatMeta(formatID, "dvd", "dvd", "dvd",
                   {ASCodecIDMP2, ASCodecIDAC3},
                   {ASCodecIDMPEG2Video})
{
}
