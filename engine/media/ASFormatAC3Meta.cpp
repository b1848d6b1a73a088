/*
 * AC3 container meta: AC3 audio only, with an empty video list.
 */
#include "ASFormatAC3Meta.h"

ASFormatAC3Meta::ASFormatAC3Meta(ASFormatID formatID)
    : ASFormatMeta(formatID, "AC3", "ac3", "ac3",
                   {ASCodecIDAC3},
                   {})
{
}
