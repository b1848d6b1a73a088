/*
 * MP3 meta: MP3 audio only, with an empty video list.
 */
#include "ASFormatMP3Meta.h"

ASFormatMP3Meta::ASFormatMP3Meta(ASFormatID formatID)
    : ASFormatMeta(formatID, "MP3", "mp3", "mp3",
                   {ASCodecIDMP3},
                   {})
{
}
