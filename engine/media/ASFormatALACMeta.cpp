/*
 * A meta named "FLAC" that carries only the FLAC codec, with no video.
 */
#include "ASFormatALACMeta.h"

ASFormatALACMeta::ASFormatALACMeta(ASFormatID formatID)
    : ASFormatMeta(formatID, "FLAC", "flac", "flac",
                   {ASCodecIDFLAC},
                   {})
{
}
