/*
 * Builds the OGG format description by passing its ID, three fixed texts and two codec ID lists
 * (Vorbis and ALAC, then none) to ASFormatMeta.
 */
#include "ASFormatOGGMeta.h"

ASFormatOGGMeta::ASFormatOGGMeta(ASFormatID formatID)
    : ASFormatMeta(formatID, "OGG", "ogg", "ogg",
                   {ASCodecIDVorbis, ASCodecIDALAC},
                   {})
{
}
