/*
 * MKA meta: six audio codecs, AAC first, and an empty video list.
 */
#include "ASFormatMKAMeta.h"

ASFormatMKAMeta::ASFormatMKAMeta(ASFormatID formatID)
    : ASFormatMeta(formatID, "MKA", "mka", "mka",
                   {ASCodecIDAAC, ASCodecIDMP2, ASCodecIDAC3, ASCodecIDADPCMIMAWAV, ASCodecIDVorbis, ASCodecIDMP3},
                   {})
{
}
