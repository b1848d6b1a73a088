/*
 * M4A meta: AAC or ALAC audio, no video, and a null extension.
 */
#include "ASFormatM4AMeta.h"

ASFormatM4AMeta::ASFormatM4AMeta(ASFormatID formatID)
    : ASFormatMeta(formatID, "M4A", "m4a", nullptr,
                   {ASCodecIDAAC, ASCodecIDALAC},
                   {})
{
}
