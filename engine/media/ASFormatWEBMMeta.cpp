/*
 * Builds the WEBM format description from its ID, three fixed texts, a list of Opus and Vorbis,
 * and a list of VP8 and VP9.
 */
#include "ASFormatWEBMMeta.h"

ASFormatWEBMMeta::ASFormatWEBMMeta(ASFormatID formatID)
    : ASFormatMeta(formatID, "WEBM", "WEBM", "WEBM",
                   {ASCodecIDOpus, ASCodecIDVorbis},
                   {ASCodecIDVP8, ASCodecIDVP9})
{
}
