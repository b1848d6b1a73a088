/*
 * AAC container meta: AAC audio only, with an empty video list.
 */
#include "ASFormatAACMeta.h"

ASFormatAACMeta::ASFormatAACMeta(ASFormatID formatID)
    : ASFormatMeta(formatID, "AAC", "aac", "aac",
                   {ASCodecIDAAC},
                   {})
{
}
